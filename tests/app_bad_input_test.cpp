// Bad input from outside, end to end: data files that are not data, counts
// out of range or beyond memory, names that name no readable file, input that
// ends early. The
// program must neither crash nor hang, must keep the earlier system where a
// load is refused, and must say on the screen what happened. Each row loads a
// good system first where keeping it matters, and solves afterwards to show
// that it is still there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "tests/case_name.h"
#include "tests/example_system.h"
#include "tests/program_runner.h"
#include "tests/screen_rows.h"
#include "tests/screens.h"

namespace fs = std::filesystem;
using namespace screens;

namespace {

// The system loaded first: 2*x1 + x2 = 3, x1 + 3*x2 = 5.
const std::string kLoad = "1sys.txt\nk";
const std::string kShown = row({"2.000000", "1.000000", "3.000000"}) + row({"1.000000", "3.000000", "5.000000"});
const std::string kLoaded = prompt + kShown + menu;
const std::string kSolved = solveHeadings + kShown + solutionHeading + row({"0.800000"}) + row({"1.400000"}) + menu;

// A refused count: error 6, and the earlier system shown as it was.
const std::string kRefusedKeepsSystem = prompt + error(6) + kShown + menu;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
const std::string kLongName = std::string(240, 'n') + ".txt";
const std::string kTooLongName = std::string(1000, 'x') + ".txt";

struct Case {
    const char* name;
    std::map<std::string, std::string> files;    // data files in the working directory
    std::function<void(const fs::path&)> setup;  // anything else there
    std::string input;                           // keys and typed lines
    std::string screen;                          // the whole expected screen text
    bool permissionsApply = false;               // so that file permissions apply to root
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BadInput : public testing::TestWithParam<Case> {};

TEST_P(BadInput, NoCrashNoHangAndTheScreenSaysWhatHappened)
{
    const Case& c = GetParam();
    TempDir dir;
    for (const auto& [name, bytes] : c.files)
        dir.write(name, bytes);
    if (c.setup)
        c.setup(dir.path());
    ProgramOptions options;
    options.permissionsApply = c.permissionsApply;
    if (c.permissionsApply)
        chmod(dir.path().c_str(), 0777);
    ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), c.input, options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.screen, c.screen);
}

// The 16 x 17 system of "0x10" followed by only three numbers.
const std::string kSixteenShown = fields({"1.000000", "2.000000", "3.000000"}) + repeated(field("0.000000"), 14) + "\n"
    + repeated(repeated(field("0.000000"), 17) + "\n", 15);

const Case kCases[] = {
    // Files that hold no count: refused like a count of 0.
    {"EmptyFile",
     {{"sys.txt", kExampleSystem}, {"empty.txt", ""}},
     nullptr,
     kLoad + "1empty.txt\nk2k\x1b",
     menu + kLoaded + kRefusedKeepsSystem + kSolved},
    {"FileOfText",
     {{"sys.txt", kExampleSystem}, {"words.txt", "Система уравнений:\nx + y = 3\n"}},
     nullptr,
     kLoad + "1words.txt\nk2k\x1b",
     menu + kLoaded + kRefusedKeepsSystem + kSolved},
    {"BinaryFile",
     {{"sys.txt", kExampleSystem}, {"image.png", kPng}},
     nullptr,
     kLoad + "1image.png\nk2k\x1b",
     menu + kLoaded + kRefusedKeepsSystem + kSolved},

    // Names that open nothing readable.
    {"DirectoryAsName",
     {{"sys.txt", kExampleSystem}},
     [](const fs::path& d) { fs::create_directory(d / "folder"); },
     kLoad + "1folder\nk2k\x1b",
     menu + kLoaded + prompt + cannotOpen("folder") + menu + kSolved},
    {"NoReadPermission",
     {{"sys.txt", kExampleSystem}, {"secret.txt", kExampleSystem}},
     [](const fs::path& d) { chmod((d / "secret.txt").c_str(), 0); },
     kLoad + "1secret.txt\nk2k\x1b",
     menu + kLoaded + prompt + cannotOpen("secret.txt") + menu + kSolved,
     true},
    // A NUL byte typed in the name: no file "sys" is opened in its place,
    // and the message shows the byte escaped.
    {"NulByteInName",
     {{"sys.txt", kExampleSystem}, {"sys", "1\n4 2\n"}},
     nullptr,
     kLoad + std::string("1sys\0.txt\nk2k\x1b", 15),
     menu + kLoaded + prompt + cannotOpen("sys\\0.txt") + menu + kSolved},
    // Controls in a typed name are shown, not obeyed (a terminal's title
    // set, its screen rewritten); a C1 control (U+009B, CSI) and a byte of no
    // UTF-8 too; a Cyrillic name stays as it is.
    {"ControlBytesInName",
     {{"sys.txt", kExampleSystem}},
     nullptr,
     kLoad + "1bad\x1b]0;pwn\x07name\nk1\xc2\x9b[2J\xff.txt\nk1Пример.txt\nk2k\x1b",
     menu + kLoaded + prompt + cannotOpen("bad\\x1b]0;pwn\\x07name") + menu + prompt
         + cannotOpen("\\xc2\\x9b[2J\\xff.txt") + menu + prompt + cannotOpen("Пример.txt") + menu + kSolved},

    // Counts out of range: refused with error 6; the numbers after them are
    // read into the earlier system's shape.
    {"CountMinusOne",
     {{"sys.txt", kExampleSystem}, {"minus.txt", "-1\n"}},
     nullptr,
     kLoad + "1minus.txt\nk2k\x1b",
     menu + kLoaded + kRefusedKeepsSystem + kSolved},
    {"Count40000",
     {{"sys.txt", kExampleSystem}, {"big.txt", "40000\n"}},
     nullptr,
     kLoad + "1big.txt\nk2k\x1b",
     menu + kLoaded + kRefusedKeepsSystem + kSolved},
    // 65538 would be a count of 2 if it were cut to 16 bits.
    {"Count65538NotWrapped",
     {{"sys.txt", kExampleSystem}, {"wrap.txt", "65538\n"}},
     nullptr,
     kLoad + "1wrap.txt\nk2k\x1b",
     menu + kLoaded + kRefusedKeepsSystem + kSolved},
    // The largest 16-bit count leaves no room for the right-hand side column.
    {"Count32767",
     {{"sys.txt", kExampleSystem}, {"edge.txt", "32767\n"}},
     nullptr,
     kLoad + "1edge.txt\nk2k\x1b",
     menu + kLoaded + kRefusedKeepsSystem + kSolved},
    {"Count99999999999ReadsIntoEarlierShape",
     {{"sys.txt", kExampleSystem}, {"huge.txt", "99999999999\n7 8 9\n"}},
     nullptr,
     kLoad + "1huge.txt\nk2k\x1b",
     menu + kLoaded + prompt + error(6) + row({"7.000000", "8.000000", "9.000000"})
         + row({"1.000000", "3.000000", "5.000000"}) + menu + solveHeadings + row({"7.000000", "8.000000", "9.000000"})
         + row({"1.000000", "3.000000", "5.000000"}) + solutionHeading + row({"-1.000000"}) + row({"2.000000"}) + menu},

    // Too few numbers, or one that cannot be read: the elements not read are
    // 0 and the matrix is shown all the same.
    {"HexCountWithTooFewNumbers",
     {{"hex.txt", "0x10\n1 2 3\n"}},
     nullptr,
     "1hex.txt\nk\x1b",
     menu + prompt + kSixteenShown + menu},
    {"TooFewNumbers",
     {{"short.txt", "2\n2 1 3\n1\n"}},
     nullptr,
     "1short.txt\nk\x1b",
     menu + prompt + row({"2.000000", "1.000000", "3.000000"}) + row({"1.000000", "0.000000", "0.000000"}) + menu},
    {"StrayLetter",
     {{"letter.txt", "2\n2 1 3a\n1 3 5\n"}},
     nullptr,
     "1letter.txt\nk\x1b",
     menu + prompt + row({"2.000000", "1.000000", "3.000000"}) + row({"0.000000", "0.000000", "0.000000"}) + menu},
    // Beyond the largest double: read as the largest double with its sign.
    {"MagnitudesBeyondDouble",
     {{"inf.txt", "1\n1e999 -1e999\n"}},
     nullptr,
     "1inf.txt\nk2k\x1b",
     menu + prompt + field("1.797693e+308") + "-1.797693e+308\n" + menu + solveHeadings + field("1.797693e+308")
         + "-1.797693e+308\n" + solutionHeading + row({"-1.000000"}) + menu},

    // Names as typed.
    {"LongNameLoads",
     {{kLongName, "1\n4 2\n"}},
     nullptr,
     "1" + kLongName + "\nk\x1b",
     menu + prompt + row({"4.000000", "2.000000"}) + menu},
    {"TooLongNameShownWhole",
     {{"sys.txt", kExampleSystem}},
     nullptr,
     kLoad + "1" + kTooLongName + "\nk2k\x1b",
     menu + kLoaded + prompt + cannotOpen(kTooLongName) + menu + kSolved},
    // A name with a blank is two words: two loads, neither of that file.
    {"NameWithBlankIsTwoWords",
     {{"sys.txt", kExampleSystem}, {"my data.txt", "1\n4 2\n"}},
     nullptr,
     kLoad + "1my data.txt\nk1k2k\x1b",
     menu + kLoaded + prompt + cannotOpen("my") + menu + prompt + cannotOpen("data.txt") + menu + kSolved},
    {"CyrillicNames",
     {{"система.txt", "1\n4 2\n"}},
     nullptr,
     "1система.txt\nk1данные.txt\nk\x1b",
     menu + prompt + row({"4.000000", "2.000000"}) + menu + prompt + cannotOpen("данные.txt") + menu},

    // The input ends early. At the name prompt the name read is empty, also
    // after blank lines; a name cut off by the end is still used.
    {"EndOfInputAtName",
     {{"sys.txt", kExampleSystem}},
     nullptr,
     kLoad + "1",
     menu + kLoaded + prompt + cannotOpen("") + menu},
    {"EndOfInputAfterBlankLinesAtName",
     {{"sys.txt", kExampleSystem}},
     nullptr,
     kLoad + "1\n  \n\t\n",
     menu + kLoaded + prompt + cannotOpen("") + menu},
    {"NameCutByEndOfInput", {{"sys.txt", kExampleSystem}}, nullptr, "1sys.txt", menu + kLoaded},
    {"EndOfInputAtMenuAfterSolve", {{"sys.txt", kExampleSystem}}, nullptr, kLoad + "2k", menu + kLoaded + kSolved},
    {"EndOfInputAtAnyKeyWait", {{"sys.txt", kExampleSystem}}, nullptr, kLoad + "2", menu + kLoaded + kSolved},
    {"EndOfInputInsideKeySequence", {}, nullptr, "\x1b[1;", menu},
};

INSTANTIATE_TEST_SUITE_P(Program, BadInput, testing::ValuesIn(kCases), CaseName());

// A count whose storage cannot be had, under a limit on the address space:
// the load ends in the memory line, the matrix is left empty (so a later
// refused count shows nothing), and a later load and solve work. The limit is
// far above what the program needs for itself (a few megabytes) and far below
// the 8.6 GB of a 32766 x 32767 matrix, so where exactly the storage runs out
// does not show.
const std::string kOutOfMemory = "Не хватает памяти для матрицы 32766 x 32767\n";

struct MemoryCase {
    const char* name;
    std::string input;
    std::string screen;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class MemoryRunsOut : public testing::TestWithParam<MemoryCase> {};

TEST_P(MemoryRunsOut, LoadEndsInTheMemoryLineAndTheProgramGoesOn)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    if (!runWrapper().empty())
        GTEST_SKIP() << "the wrapper needs more address space than the limit allows";
    const MemoryCase& c = GetParam();
    TempDir dir;
    dir.write("sys.txt", kExampleSystem);
    dir.write("big.txt", "32766\n1 2 3\n");
    dir.write("zero.txt", "0\n");
    ProgramOptions options;
    options.shellPrefix = "ulimit -v 1048576;";  // 1 GiB
    ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), c.input, options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.screen, c.screen);
}

const MemoryCase kMemoryCases[] = {
    {"FirstLoad", "1big.txt\nk" + kLoad + "2k\x1b", menu + prompt + kOutOfMemory + menu + kLoaded + kSolved},
    {"AfterASystem", kLoad + "1big.txt\nk1zero.txt\nk" + kLoad + "2k\x1b",
     menu + kLoaded + prompt + kOutOfMemory + menu + prompt + error(6) + menu + kLoaded + kSolved},
};

INSTANTIATE_TEST_SUITE_P(Program, MemoryRunsOut, testing::ValuesIn(kMemoryCases), CaseName());

}  // namespace
