// Where --report and --refine look for the accuracy module when the
// program's own folder cannot be known (no /proc: the program is run with no
// symbolic link readable): only in the install's absolute library folder,
// never in a folder relative to the current one, where a library planted
// there would run.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/program_runner.h"

namespace {

namespace fs = std::filesystem;

// Standard error without the sanitizers' own lines ("==PID==..."): their
// runtime, too, finds no program name to read.
std::string withoutSanitizerLines(const std::string& errors)
{
    std::string kept;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("==", 0) != 0)
            kept += line + "\n";
    return kept;
}

// One library planted at a time: in the current folder, and in
// ../lib/gaussco1, where an install's lies beside ../bin.
TEST(AccuracyModuleLocation, UnknownProgramFolderLoadsNothingFromTheCurrentFolder)
{
    const bool installed = fs::exists(fs::path(GAUSSCO1_INSTALLED_MODULE_DIR) / "libgaussco1_accuracy.so");
    for (const char* planted : {"work/libgaussco1_accuracy.so", "lib/gaussco1/libgaussco1_accuracy.so"}) {
        TempDir dir;
        const fs::path work = dir.path() / "work";
        fs::create_directories((dir.path() / planted).parent_path());
        fs::create_directories(work);
        fs::copy_file(PLANTED_MODULE, dir.path() / planted);
        dir.write("work/sys.txt", "2\n2 1 3\n1 3 5\n");
        for (const char* option : {"--report", "--refine"}) {
            ProgramOptions options;
            options.wrapper = WITHOUT_READLINK;
            options.args = {option, "sys.txt"};
            options.errorFile = (dir.path() / "stderr.out").string();
            options.closeStdin = true;
            const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, work, "", options);
            const std::string errors = withoutSanitizerLines(dir.read("stderr.out"));
            EXPECT_EQ(errors.find("planted"), std::string::npos) << planted << " " << option;
            if (installed) {
                // The installed module does the work, as it would for the installed program.
                EXPECT_EQ(run.exitStatus, 0) << planted << " " << option << errors;
                continue;
            }
            EXPECT_EQ(run.exitStatus, 1) << planted << " " << option;
            EXPECT_EQ(run.screen, "") << planted << " " << option;
            EXPECT_EQ(errors,
                      std::string("gaussco1: не могу загрузить модуль точности: папка программы неизвестна, а в ")
                          + GAUSSCO1_INSTALLED_MODULE_DIR + " нет libgaussco1_accuracy.so\n")
                << planted << " " << option;
        }
        // Without either option nothing is loaded, and the system is solved.
        ProgramOptions plain;
        plain.wrapper = WITHOUT_READLINK;
        plain.args = {"sys.txt"};
        plain.closeStdin = true;
        const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, work, "", plain);
        EXPECT_EQ(run.exitStatus, 0) << planted;
        EXPECT_EQ(run.screen, "0.8\n1.4\n") << planted;
    }
}

}  // namespace
