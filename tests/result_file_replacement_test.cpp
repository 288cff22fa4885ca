// The file of -o and the menu's "result.txt" written whole: the file found
// under the name stays as it was until the new text is complete, and for
// good when a signal ends the run or the writing fails, with nothing left
// beside it; what the replacement keeps of the file it replaces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/case_name.h"
#include "tests/example_system.h"
#include "tests/program_runner.h"
#include "tests/screens.h"

namespace fs = std::filesystem;
using namespace screens;

namespace {

// x_i = b for i = 1..n.
std::string diagonalSystem(int n, const std::string& b)
{
    std::string text = std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            text += i == j ? "1 " : "0 ";
        text += b + "\n";
    }
    return text;
}

std::vector<std::string> namesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The names of files left under a temporary name, hidden, anywhere in dir.
std::vector<std::string> hiddenNamesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
        if (entry.path().filename().string().starts_with("."))
            names.push_back(entry.path().lexically_relative(dir).string());
    return names;
}

const std::string kExampleResult = resultFile({{"2", "1", "3"}, {"1", "3", "5"}}, {"0.8", "1.4"});

struct KillCase {
    const char* name;
    const char* signal;
    bool oldFile;  // out.txt is there before the run
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledBeforeTheResultIsWritten : public testing::TestWithParam<KillCase> {};

// Standard output goes into a pipe of one page that is read no further than
// its first byte: the solution, 300 lines of 15 bytes, more than that pipe
// holds, stops the program in its write, after the result file was opened
// and before it is written. The byte read says that the program has come so
// far, and the signal comes then; the run ends by it, whatever the
// machine's load.
TEST_P(KilledBeforeTheResultIsWritten, LeavesTheOldFileAndNothingElse)
{
    const KillCase& c = GetParam();
    TempDir dir;
    dir.write("sys.txt", diagonalSystem(300, "1e308"));
    std::vector<std::string> names = {"pipe", "stderr.out", "sys.txt"};
    if (c.oldFile) {
        dir.write("out.txt", "old");
        names.push_back("out.txt");
        std::sort(names.begin(), names.end());
    }
    // The pipe is made here and held open for the run, so that the size set
    // on it is the size the program meets (a pipe holds 64 KiB by default).
    const std::string pipe = (dir.path() / "pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int held = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);
    ASSERT_GE(fcntl(held, F_SETPIPE_SZ, 4096), 4096);
    ASSERT_LT(fcntl(held, F_GETPIPE_SZ), 4500);
    ProgramOptions options;
    options.args = {"-f", "text", "-o", "out.txt", "sys.txt"};
    options.errorFile = (dir.path() / "stderr.out").string();
    options.closeStdin = true;
    // Descriptor 4 keeps the runner's pipe open until the program ends.
    options.shellPrefix =
        std::string("exec 3<>pipe 4>&1 >pipe;") + " (dd bs=1 count=1 <&3 >/dev/null 2>&1; kill -" + c.signal + " $$) &";
    const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "", options);
    close(held);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, -1);  // ended by the signal
    EXPECT_EQ(namesIn(dir.path()), names);
    if (c.oldFile) {
        EXPECT_EQ(dir.read("out.txt"), "old");
    }
}

const KillCase kKillCases[] = {
    {"Interrupted", "INT", true},
    {"Terminated", "TERM", true},
    {"HungUp", "HUP", true},
    {"TerminatedWithoutAnOldFile", "TERM", false},
};

INSTANTIATE_TEST_SUITE_P(Signals, KilledBeforeTheResultIsWritten, testing::ValuesIn(kKillCases), CaseName());

// A write that fails on a regular file, here past the limit of a file's
// size (SIGXFSZ ignored, so that the write fails as on a full disk), is
// reported as it is, and leaves the old file as it was and nothing beside it.
TEST(ResultFileNotWritten, CommandLineKeepsTheOldFile)
{
    for (const bool old_file : {true, false}) {
        TempDir dir;
        dir.write("sys.txt", diagonalSystem(10, "1"));
        std::vector<std::string> names = {"stderr.out", "sys.txt"};
        if (old_file) {
            dir.write("out.txt", "old");
            names.insert(names.begin(), "out.txt");
        }
        ProgramOptions options;
        options.args = {"-o", "out.txt", "sys.txt"};
        options.errorFile = (dir.path() / "stderr.out").string();
        options.closeStdin = true;
        options.shellPrefix = "trap '' XFSZ; ulimit -f 1;";  // 512 bytes; the result takes 1.6 KB
        const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "", options);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 3) << old_file;
        EXPECT_EQ(dir.read("stderr.out"), "gaussco1: не могу записать файл \"out.txt\": File too large\n") << old_file;
        EXPECT_EQ(namesIn(dir.path()), names) << old_file;
        if (old_file) {
            EXPECT_EQ(dir.read("out.txt"), "old");
        }
    }
}

// A name that names no file makes no file beside it either.
TEST(ResultFileNotCreated, EmptyName)
{
    TempDir dir;
    dir.write("sys.txt", kExampleSystem);
    ProgramOptions options;
    options.args = {"-o", "", "sys.txt"};
    options.errorFile = (dir.path() / "stderr.out").string();
    options.closeStdin = true;
    const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "", options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(dir.read("stderr.out"), "gaussco1: не могу создать файл \"\": No such file or directory\n");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"stderr.out", "sys.txt"}));
}

TEST(ResultFileNotWritten, MenuKeepsTheOldFile)
{
    TempDir dir;
    dir.write("sys.txt", kExampleSystem);
    dir.write("result.txt", "old");
    ProgramOptions options;
    options.shellPrefix = "trap '' XFSZ; ulimit -f 0;";
    const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "1sys.txt\nk2k\x1b", options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(run.screen.ends_with(cannotWrite + menu)) << run.screen;
    EXPECT_EQ(dir.read("result.txt"), "old");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"result.txt", "sys.txt"}));
}

// What stays of the file replaced: its permission bits, the symlink that
// named it, the other names of a hard link (written in place); a new file
// gets the umask's bits, as one created by the name.
struct KeptCase {
    const char* name;
    std::string shell;                        // run before the program, in its directory
    const char* output;                       // the name given to -o
    std::vector<std::string> withTheResult;   // the names that read as the result afterwards
    std::optional<fs::perms> mode = {};       // of output afterwards
    std::optional<std::string> symlink = {};  // output is still a symlink to it afterwards
    bool permissionsApply = false;            // run so that file permissions hold even for root
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class ReplacementKeeps : public testing::TestWithParam<KeptCase> {};

TEST_P(ReplacementKeeps, WhatTheFileWas)
{
    const KeptCase& c = GetParam();
    TempDir dir;
    dir.write("sys.txt", kExampleSystem);
    ProgramOptions options;
    options.args = {"-o", c.output, "sys.txt"};
    options.closeStdin = true;
    options.shellPrefix = "umask 022; " + c.shell;
    options.permissionsApply = c.permissionsApply;
    const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "", options);
    fs::permissions(dir.path(), fs::perms::owner_all);  // so that it can be removed
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.screen, "0.8\n1.4\n");
    for (const std::string& name : c.withTheResult)
        EXPECT_EQ(dir.read(name), kExampleResult) << name;
    EXPECT_EQ(hiddenNamesIn(dir.path()), std::vector<std::string>{});
    if (c.mode) {
        EXPECT_EQ(fs::status(dir.path() / c.output).permissions(), *c.mode);
    }
    if (c.symlink) {
        ASSERT_TRUE(fs::is_symlink(dir.path() / c.output));
        EXPECT_EQ(fs::read_symlink(dir.path() / c.output), *c.symlink);
    }
}

const KeptCase kKeptCases[] = {
    {.name = "PermissionBits",
     .shell = "echo old > out.txt; chmod 604 out.txt;",
     .output = "out.txt",
     .withTheResult = {"out.txt"},
     .mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read},
    {.name = "NewFileTakesTheUmask",
     .shell = "umask 027;",
     .output = "out.txt",
     .withTheResult = {"out.txt"},
     .mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
    {.name = "Symlink",
     .shell = "echo old > out.txt; ln -s out.txt link.txt;",
     .output = "link.txt",
     .withTheResult = {"out.txt"},
     .symlink = "out.txt"},
    {.name = "SymlinkToANewName",
     .shell = "mkdir d; ln -s d/new.txt link.txt;",
     .output = "link.txt",
     .withTheResult = {"d/new.txt"},
     .symlink = "d/new.txt"},
    {.name = "SymlinkToASymlinkInAFolder",
     .shell = "mkdir d; echo old > d/out.txt; ln -s out.txt d/inner; ln -s d/inner link.txt;",
     .output = "link.txt",
     .withTheResult = {"d/out.txt"},
     .symlink = "d/inner"},
    // No file can be made in the folder: written in place, as before.
    {.name = "InAFolderThatCannotBeWritten",
     .shell = "echo old > out.txt; chmod 666 out.txt; chmod 555 .;",
     .output = "out.txt",
     .withTheResult = {"out.txt"},
     .permissionsApply = true},
    {.name = "HardLink",
     .shell = "echo old > out.txt; ln out.txt other.txt;",
     .output = "out.txt",
     .withTheResult = {"out.txt", "other.txt"}},
};

INSTANTIATE_TEST_SUITE_P(Replacement, ReplacementKeeps, testing::ValuesIn(kKeptCases), CaseName());

}  // namespace
