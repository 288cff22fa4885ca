// Data files that the readers once took wrongly, from outside: the built
// program's command line with its message, status and an empty standard
// output, and the menu's screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/case_name.h"
#include "tests/program_runner.h"
#include "tests/screen_rows.h"
#include "tests/screens.h"

namespace {

using namespace screens;

struct CommandLineCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> args;
    std::string errors;            // the whole of standard error
    std::string shellPrefix = "";  // run before the program
    std::string input = "";        // standard input
    std::uintmax_t holesTo = 0;    // the files made this long with holes
};

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

const CommandLineCase kCommandLineCases[] = {
    {"ControlBytesAreEscaped",
     {{"x.txt", std::string("1\n1 a\0b\x1b 2\n", 12)}},
     {"x.txt"},
     "x.txt:2:3: не число: \"a\\0b\\x1b\"\n"},
    {"Utf16FileIsNamed",
     {{"u.txt",
       std::string("\xFF\xFE"
                   "1\0\n\0"
                   "2\0 \0"
                   "4\0\n\0",
                   14)}},
     {"u.txt"},
     "u.txt:1:1: файл в кодировке UTF-16: сохраните его в UTF-8 или CP866\n"},
    {"Utf16FileWithoutMark",
     {{"u.txt",
       std::string("1\0\n\0"
                   "2\0 \0"
                   "4\0\n\0",
                   12)}},
     {"u.txt"},
     "u.txt:1:1: файл в кодировке UTF-16: сохраните его в UTF-8 или CP866\n"},
    // an endless first word is refused at once
    {"EndlessFirstWord",
     {},
     {"/dev/zero"},
     "/dev/zero:1:1: число уравнений должно быть целым от 1 до 32766, а не \"" +
         [] {
             std::string shown;
             for (int k = 0; k < 40; k++)
                 shown += "\\0";
             return shown;
         }()
         + "...\"\n"},
    // A count far beyond what the file can hold is refused as the reading of
    // its numbers ends, before the 8.6 GB of the matrix are asked for (under
    // a limit that refuses them).
    {"HugeCountInATinyFile",
     {{"big.txt", "32766\n1 2 3\n"}},
     {"big.txt"},
     "big.txt:3:1: файл кончается после 3 из 1073643522 чисел\n",
     "ulimit -v 1048576;"},
    {"HugeCountInATinyFileOfBadNumbers",
     {{"big.txt", "32766\n1 2,5 3\n"}},
     {"big.txt"},
     "big.txt:2:3: не число: \"2,5\" (десятичный разделитель - точка)\n",
     "ulimit -v 1048576;"},
    // Where the size cannot bound the count, the matrix grows with the
    // numbers read: a pipe that ends early, and a file of 100 GB of holes,
    // need no memory for the 8.6 GB that their count asks for.
    {"HugeCountOnAPipe",
     {},
     {"-"},
     "-:3:1: файл кончается после 2 из 1073643522 чисел\n",
     "ulimit -v 1048576;",
     "32766\n1 2\n"},
    {"HugeCountOnAPipeWithAWholeRow",
     {},
     {"-"},
     "-:3:1: не число: \"x\"\n",
     "ulimit -v 1048576;",
     "32766\n" + repeated("1 ", 32767 + 5) + "\nx\n"},
    {"HugeCountInAFileOfHoles",
     {{"holes.txt", "32766\n"}},
     {"holes.txt"},
     "holes.txt:2:1: не число: \"" + repeated("\\0", 40) + "...\"\n",
     "ulimit -v 1048576;",
     "",
     std::uintmax_t(100) << 30},
    // a read that fails (reading this file at offset 0 does) is no end of the file
    {"ReadError", {}, {"/proc/self/mem"}, "gaussco1: не могу прочитать файл \"/proc/self/mem\": Input/output error\n"},
};

class DataFileCommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(DataFileCommandLine, RefusedWithItsMessage)
{
    const CommandLineCase& c = GetParam();
    TempDir dir;
    for (const auto& [name, bytes] : c.files) {
        dir.write(name, bytes);
        if (c.holesTo != 0)
            std::filesystem::resize_file(dir.path() / name, c.holesTo);
    }
    ProgramOptions options;
    options.args = c.args;
    options.errorFile = (dir.path() / "stderr.out").string();
    options.closeStdin = c.input.empty();
    options.timeoutSeconds = 30;
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's shadow memory takes more address space than any
    // limit leaves; the refusal comes before the matrix is asked for anyway.
#else
    options.shellPrefix = c.shellPrefix;
#endif
    const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), c.input, options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.screen, "");
    EXPECT_EQ(dir.read("stderr.out"), c.errors);
}

INSTANTIATE_TEST_SUITE_P(Files, DataFileCommandLine, testing::ValuesIn(kCommandLineCases), CaseName());

// A system that the file holds but the memory does not: the matrix refused
// (the library's own line must not come too), or the numbers of a chunk
// refused inside the threads that read them; either way one line, placed
// after the count.
struct MemoryCase {
    const char* name;
    int limitKib;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class DataFileMemoryRunsOut : public testing::TestWithParam<MemoryCase> {};

TEST_P(DataFileMemoryRunsOut, SaysSoOnce)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    if (!runWrapper().empty())
        GTEST_SKIP() << "the wrapper needs more address space than the limit allows";
    const int n = 1500;  // 18 MB of matrix, in a file of 4.5 MB
    std::string text = std::to_string(n) + "\n";
    for (int k = 0; k < n * (n + 1); k++)
        text += "0 ";
    TempDir dir;
    dir.write("big.txt", text);
    ProgramOptions options;
    options.args = {"-j", "2", "big.txt"};
    options.errorFile = (dir.path() / "stderr.out").string();
    options.closeStdin = true;
    options.timeoutSeconds = 60;
    options.shellPrefix = "ulimit -v " + std::to_string(GetParam().limitKib) + ";";
    const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "", options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.screen, "");
    EXPECT_EQ(dir.read("stderr.out"), "big.txt:1:5: не хватает памяти для системы из 1500 уравнений\n");
}

const MemoryCase kMemoryCases[] = {
    {"ForTheMatrix", 20000},
    {"ForTheNumbersOfAChunk", 40000},
};

INSTANTIATE_TEST_SUITE_P(Limits, DataFileMemoryRunsOut, testing::ValuesIn(kMemoryCases), CaseName());

// Many threads asked for under a limit on the address space: the program
// starts as many as leave room for the data, before reading it, so that
// OpenMP never ends it for want of a thread ("libgomp: Thread creation
// failed"). Each run gives the answer of an unlimited run, or the memory line
// (the command line) or the menu's own memory message, and its menu goes on.
std::string diagonalSystem(int n)
{
    std::string text = std::to_string(n) + "\n";
    for (int i = 0; i < n; i++) {
        for (int j = 0; j <= n; j++)
            text += (i == j ? std::to_string(n) : std::to_string((i * 7 + j * 3) % 10)) + ' ';
        text += '\n';
    }
    return text;
}

TEST(ThreadsUnderALimit, AnswerOrMemoryLineNeverOpenMpsEnd)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    if (!runWrapper().empty())
        GTEST_SKIP() << "the wrapper needs more address space than the limit allows";
    const int n = 1500;  // 18 MB of matrix
    TempDir dir;
    dir.write("sys.txt", diagonalSystem(n));
    const std::string memory_line = "sys.txt:1:5: не хватает памяти для системы из 1500 уравнений\n";
    const auto run = [&](const char* kib, std::vector<std::string> args, const std::string& input) {
        ProgramOptions options;
        options.args = std::move(args);
        options.errorFile = (dir.path() / "stderr.out").string();
        options.closeStdin = input.empty();
        options.timeoutSeconds = 60;
        if (kib != nullptr)
            options.shellPrefix = std::string("ulimit -v ") + kib + ";";
        return runProgram(GAUSSCO1_PROGRAM, dir.path(), input, options);
    };
    const std::vector<std::string> args = {"-j", "15", "sys.txt"};
    const std::string keys = "1sys.txt\nk2k\x1b";
    const ProgramRun unlimited = run(nullptr, args, "");
    const ProgramRun unlimited_menu = run(nullptr, {}, keys);
    ASSERT_EQ(unlimited.exitStatus, 0);
    int answered = 0;
    int refused = 0;
    for (const char* kib : {"40000", "80000", "120000", "400000"}) {
        const ProgramRun limited = run(kib, args, "");
        ASSERT_FALSE(limited.timedOut) << kib;
        if (limited.exitStatus == 1) {
            EXPECT_EQ(limited.screen, "") << kib;
            EXPECT_EQ(dir.read("stderr.out"), memory_line) << kib;
            refused++;
        } else {
            EXPECT_EQ(limited.exitStatus, 0) << kib << dir.read("stderr.out");
            EXPECT_EQ(limited.screen, unlimited.screen) << kib;
            answered++;
        }
        const ProgramRun menu = run(kib, {}, keys);
        ASSERT_FALSE(menu.timedOut) << kib;
        EXPECT_EQ(menu.exitStatus, 0) << kib << dir.read("stderr.out");
        EXPECT_EQ(dir.read("stderr.out"), "") << kib;
        if (menu.screen != unlimited_menu.screen) {
            EXPECT_NE(menu.screen.find("Не хватает памяти"), std::string::npos) << kib;
        }
    }
    EXPECT_GT(answered, 0);
    EXPECT_GT(refused, 0);
}

struct MenuCase {
    const char* name;
    std::string file;    // sys.txt
    std::string screen;  // after the menu
    std::string input = "1sys.txt\nk2k\x1b";
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

const std::string kShown = row({"2.000000", "1.000000", "3.000000"}) + row({"1.000000", "3.000000", "5.000000"});
const std::string kSolved = solveHeadings + kShown + solutionHeading + row({"0.800000"}) + row({"1.400000"}) + menu;

const MenuCase kMenuCases[] = {
    // as Notepad saves a file
    {"ByteOrderMarkIsSkipped",
     "\xEF\xBB\xBF"
     "2\r\n2 1 3\r\n1 3 5\r\n",
     prompt + kShown + menu + kSolved},
    {"ReadError", "", prompt + "Не могу прочитать файл \"/proc/self/mem\": Input/output error\n" + menu,
     "1/proc/self/mem\nk\x1b"},
    {"ByteOrderMarkBeforeUnixLines",
     "\xEF\xBB\xBF"
     "2\n2 1 3\n1 3 5\n",
     prompt + kShown + menu + kSolved},
};

class DataFileMenu : public testing::TestWithParam<MenuCase> {};

TEST_P(DataFileMenu, LoadsAndSolves)
{
    const MenuCase& c = GetParam();
    TempDir dir;
    dir.write("sys.txt", c.file);
    const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), c.input);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.screen, menu + c.screen);
}

INSTANTIATE_TEST_SUITE_P(Files, DataFileMenu, testing::ValuesIn(kMenuCases), CaseName());

}  // namespace
