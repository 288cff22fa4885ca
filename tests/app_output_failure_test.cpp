// Standard output that cannot be written (a full disk, a closed descriptor):
// the program says so in one line on standard error, with the system's
// reason, and ends with status 1; a run whose output was all written ends
// with 0 and says nothing there. The session itself goes on as usual.
#include <gtest/gtest.h>

#include <string>

#include "tests/case_name.h"
#include "tests/example_system.h"
#include "tests/program_runner.h"

namespace {

struct OutputCase {
    const char* name;
    const char* redirection;  // of standard output, by the shell
    int status;
    const char* errorLine;
};

std::ostream& operator<<(std::ostream& os, const OutputCase& c) { return os << c.name; }

class OutputFailureTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputFailureTest, EndsWithTheLineAndTheStatus)
{
    const OutputCase& c = GetParam();
    TempDir dir;
    dir.write("data.txt", kExampleSystem);
    ProgramOptions options;
    options.shellPrefix = std::string("exec ") + c.redirection + " 2>errors.txt;";
    const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "1data.txt\nk2k\x1b", options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, c.status);
    EXPECT_EQ(dir.read("errors.txt"), c.errorLine);
    // The solve went on all the same.
    EXPECT_FALSE(dir.read("result.txt").empty());
}

const OutputCase kOutputCases[] = {
    {"FullDisk", ">/dev/full", 1, "Не могу писать в стандартный вывод: No space left on device\n"},
    {"ClosedDescriptor", ">&-", 1, "Не могу писать в стандартный вывод: Bad file descriptor\n"},
    {"AllWritten", ">/dev/null", 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Output, OutputFailureTest, ::testing::ValuesIn(kOutputCases), CaseName());

}  // namespace
