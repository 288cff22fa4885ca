// The built program from outside: keys and lines piped to its standard input,
// the whole screen text and the bytes of "result.txt" compared exactly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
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

// The example is 2x + y = 3, x + 3y = 5, with each row holding the coefficients and then the
// right-hand side. The screen shows six decimals, unlike the file form below.
const std::string kExampleShown = lines({
    field("2.000000") + field("1.000000") + field("3.000000"),
    field("1.000000") + field("3.000000") + field("5.000000"),
});
// The same rows as result.txt holds them: shortest number form, "2" and not "2.000000", and lines
// ended by CR LF. The bytes are compared exactly, so a bare "\n" here would fail the sessions that
// solve.
const std::string kExampleFile = lines(
    {
        field("2") + field("1") + field("3"),
        field("1") + field("3") + field("5"),
    },
    "\r\n");
// The solution checks by hand: 2 * 0.8 + 1.4 = 3 and 0.8 + 3 * 1.4 = 5. This string is built from
// kExampleShown at start-up, so it has to stay below it in the file.
const std::string kExampleSolved =
    solveHeadings + kExampleShown + solutionHeading + lines({field("0.800000"), field("1.400000")});
const std::string kExampleResult = fileTitle + "\r\n" + fileMatrixHeading + "\r\n" + kExampleFile + fileSolutionHeading
    + "\r\n" + lines({field("0.8"), field("1.4")}, "\r\n");
// What a solve with nothing loaded leaves: the title and both headings, with no rows between or
// after them.
const std::string kEmptyResult = fileTitle + "\r\n" + fileMatrixHeading + "\r\n" + fileSolutionHeading + "\r\n";

// One session. The rows of kSessions fill these members by position, so a reordering here has to
// be repeated there.
struct Case {
    const char* name;
    std::map<std::string, std::string> files;  // data files in the working directory
    std::string input;                         // keys and typed lines
    std::string screen;                        // the whole expected screen text
    // std::nullopt means that the file must not exist after the run, which differs from an empty
    // string, an existing file of no bytes.
    std::optional<std::string> result;         // expected bytes of result.txt, if any
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ProgramSession : public testing::TestWithParam<Case> {};

TEST_P(ProgramSession, ScreenAndResultFile)
{
    const Case& c = GetParam();
    // A new directory for each case, so a result.txt found after the run comes from the program or
    // from the case's own files.
    TempDir dir;
    // Written before the program starts; a case may thus place an old result.txt for the program
    // to overwrite.
    for (const auto& [name, bytes] : c.files)
        dir.write(name, bytes);
    ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), c.input);
    // Fatal, unlike the checks below: the status and screen of a run that was cut short would only
    // add misleading failures.
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.screen, c.screen);
    if (c.result)
        EXPECT_EQ(dir.read("result.txt"), *c.result);
    else
        EXPECT_FALSE(fs::exists(dir.path() / "result.txt"));
}

// In "1sys.txt\nk2k\x1b", 1 asks for a name, the newline ends it, k passes the pause, 2 solves, k
// passes the next pause and Esc leaves the menu; `menu` is expected once at the start and once
// after each pause. In CountZeroKeepsShapeAndReadsIntoIt the count 0 gives error 6, yet 7 8 9
// replaces the first row and 1 3 5 stays. In TwoWordsOnOneLine the unread word answers the second
// prompt, hence "k1k". The Ctrl-Z literal is split because "\x1a9" would take the 9 into the
// escape. SingularColumnReported has a second row twice the first, so elimination leaves 4 - 2 * 2
// = 0 as pivot.
const Case kSessions[] = {
    {"MenuThenEsc", {}, "\x1b", menu, std::nullopt},
    {"OtherKeysIgnored", {}, "a9 \n\r3\x1b", menu, std::nullopt},
    {"EndOfInputEndsProgram", {}, "", menu, std::nullopt},
    {"LoadExample",
     {{"sys.txt", kExampleSystem}},
     "1sys.txt\nk\x1b",
     menu + prompt + kExampleShown + menu,
     std::nullopt},
    {"FailedOpen", {}, "1missing.txt\nk\x1b", menu + prompt + cannotOpen("missing.txt") + menu, std::nullopt},
    {"CountZeroOnEmptySystem",
     {{"zero.txt", "0\n1 2\n"}},
     "1zero.txt\nk\x1b",
     menu + prompt + error(6) + menu,
     std::nullopt},
    {"CountZeroKeepsShapeAndReadsIntoIt",
     {{"sys.txt", kExampleSystem}, {"zero.txt", "0 7 8 9\n"}},
     "1sys.txt\nk1zero.txt\nk\x1b",
     menu + prompt + kExampleShown + menu + prompt + error(6)
         + lines({field("7.000000") + field("8.000000") + field("9.000000"),
                  field("1.000000") + field("3.000000") + field("5.000000")})
         + menu,
     std::nullopt},
    {"SecondLoadReplacesFirst",
     {{"sys.txt", kExampleSystem}, {"one.txt", "1\n4 2\n"}},
     "1sys.txt\nk1one.txt\nk\x1b",
     menu + prompt + kExampleShown + menu + prompt + field("4.000000") + field("2.000000") + "\n" + menu,
     std::nullopt},
    {"TwoWordsOnOneLine",
     {{"sys.txt", kExampleSystem}, {"one.txt", "1\n4 2\n"}},
     "1sys.txt one.txt\nk1k\x1b",
     menu + prompt + kExampleShown + menu + prompt + field("4.000000") + field("2.000000") + "\n" + menu,
     std::nullopt},
    {"CrLfAndCtrlZ",
     {{"dos.txt",
       "2\r\n2 1 3\r\n1 3 5\r\n\x1a"
       "9 9 9"}},
     "1dos.txt\nk\x1b",
     menu + prompt + kExampleShown + menu,
     std::nullopt},
    {"HexAndOctalCount",
     {{"hex.txt", "0x1 4 2"}, {"oct.txt", "01 4 2"}},
     "1hex.txt\nk1oct.txt\nk\x1b",
     menu + prompt + field("4.000000") + field("2.000000") + "\n" + menu + prompt + field("4.000000")
         + field("2.000000") + "\n" + menu,
     std::nullopt},
    {"SolveExample",
     {{"sys.txt", kExampleSystem}},
     "1sys.txt\nk2k\x1b",
     menu + prompt + kExampleShown + menu + kExampleSolved + menu,
     kExampleResult},
    {"SolveOneByOne",
     {{"one.txt", "1\n4 2\n"}},
     "1one.txt\nk2k\x1b",
     menu + prompt + field("4.000000") + field("2.000000") + "\n" + menu + solveHeadings + field("4.000000")
         + field("2.000000") + "\n" + solutionHeading + field("0.500000") + "\n" + menu,
     fileTitle + "\r\n" + fileMatrixHeading + "\r\n" + field("4") + field("2") + "\r\n" + fileSolutionHeading + "\r\n"
         + field("0.5") + "\r\n"},
    {"SolveBeforeAnyLoad",
     {},
     "2k\x1b",
     menu + solveHeadings + error(2) + error(20) + error(1) + error(1) + error(2) + error(19) + error(1) + error(1)
         + error(1) + error(1) + error(2) + error(5) + error(5) + error(1) + solutionHeading + menu,
     kEmptyResult},
    {"SolveAfterFailedOpenKeepsSystem",
     {{"sys.txt", kExampleSystem}},
     "1sys.txt\nk1nothing\nk2k\x1b",
     menu + prompt + kExampleShown + menu + prompt + cannotOpen("nothing") + menu + kExampleSolved + menu,
     kExampleResult},
    {"SingularColumnReported",
     {{"sing.txt", "2\n1 2 3\n2 4 6\n"}},
     "1sing.txt\nk2k\x1b",
     menu + prompt
         + lines({field("1.000000") + field("2.000000") + field("3.000000"),
                  field("2.000000") + field("4.000000") + field("6.000000")})
         + menu + solveHeadings
         + lines({field("1.000000") + field("2.000000") + field("3.000000"),
                  field("2.000000") + field("4.000000") + field("6.000000")})
         + singular + solutionHeading + lines({field("nan"), field("nan")}) + menu,
     fileTitle + "\r\n" + fileMatrixHeading + "\r\n"
         + lines({field("1") + field("2") + field("3"), field("2") + field("4") + field("6")}, "\r\n")
         + fileSolutionHeading + "\r\n" + lines({field("nan"), field("nan")}, "\r\n")},
    {"TwoSolvesLeaveSecondRun",
     {{"sys.txt", kExampleSystem}, {"one.txt", "1\n4 2\n"}},
     "1sys.txt\nk2k1one.txt\nk2k\x1b",
     menu + prompt + kExampleShown + menu + kExampleSolved + menu + prompt + field("4.000000") + field("2.000000")
         + "\n" + menu + solveHeadings + field("4.000000") + field("2.000000") + "\n" + solutionHeading
         + field("0.500000") + "\n" + menu,
     fileTitle + "\r\n" + fileMatrixHeading + "\r\n" + field("4") + field("2") + "\r\n" + fileSolutionHeading + "\r\n"
         + field("0.5") + "\r\n"},
    {"LongerOldResultIsCut",
     {{"sys.txt", kExampleSystem}, {"result.txt", std::string(5000, 'x')}},
     "1sys.txt\nk2k\x1b",
     menu + prompt + kExampleShown + menu + kExampleSolved + menu,
     kExampleResult},
};

// Each row becomes a test of its own, so a new session needs only a new row. Row names end up in
// test names if CaseName uses them, so keep them unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Program, ProgramSession, testing::ValuesIn(kSessions), CaseName());

// "result.txt" that cannot be created, or whose writing fails: the solution is
// shown all the same and one line says what went wrong.
TEST(ResultFile, ReadOnlyFileCannotBeCreated)
{
    TempDir dir;
    dir.write("sys.txt", kExampleSystem);
    dir.write("result.txt", "old");
    // The directory is open to all, so only the mode of result.txt stands in the way of writing.
    chmod(dir.path().c_str(), 0777);
    // Mode 0444 stops an ordinary user but not root, who passes over permission bits; this case
    // therefore depends on the permissionsApply option set below.
    chmod((dir.path() / "result.txt").c_str(), 0444);
    ProgramOptions options;
    options.permissionsApply = true;
    ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "1sys.txt\nk2k\x1b", options);
    EXPECT_EQ(run.screen, menu + prompt + kExampleShown + menu + kExampleSolved + cannotCreate + menu);
    // The old text has to survive: a refused open must not empty the file, nor may the program
    // delete and recreate it, which the directory's mode would allow.
    EXPECT_EQ(dir.read("result.txt"), "old");
}

TEST(ResultFile, DirectoryCannotBeCreated)
{
    TempDir dir;
    dir.write("sys.txt", kExampleSystem);
    // Opening a directory for writing fails for root too, so this reaches the same message without
    // any permission set-up.
    fs::create_directory(dir.path() / "result.txt");
    ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "1sys.txt\nk2k\x1b");
    EXPECT_EQ(run.screen, menu + prompt + kExampleShown + menu + kExampleSolved + cannotCreate + menu);
}

TEST(ResultFile, FullDiskIsReported)
{
    TempDir dir;
    dir.write("sys.txt", kExampleSystem);
    // Opening /dev/full through the link succeeds and writing to it fails with "no space left", so
    // the failure comes after creation. With buffered output it may show only at a flush or at
    // closing, and the program has to notice it there too.
    fs::create_symlink("/dev/full", dir.path() / "result.txt");
    ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "1sys.txt\nk2k\x1b");
    // The expected line is cannotWrite and not cannotCreate, since the open itself went well; it
    // comes after the full solution and before the menu.
    EXPECT_EQ(run.screen, menu + prompt + kExampleShown + menu + kExampleSolved + cannotWrite + menu);
}

}  // namespace
