// A larger session end to end: a 96 x 97 system, large enough that the
// program's threaded paths (elimination, writing the matrix) run. Registered
// twice: as it is, and with the program under valgrind's memcheck (label
// memcheck), where it must end without a report like every other session.
//
// The system is built with an integer solution, 1 to 4, and integer
// right-hand sides, so that every number on the screen is known exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program_runner.h"
#include "tests/screen_rows.h"
#include "tests/screens.h"

using namespace screens;

namespace {

const int kSize = 96;

struct System {
    std::string file;
    std::string shown;     // the rows of [A | b] on the screen
    std::string solution;  // the solution rows on the screen
};

// Integer text with the screen's six zeros.
std::string shownInteger(long long value) { return std::to_string(value) + ".000000"; }

System diagonallyDominantSystem()
{
    System s;
    s.file = std::to_string(kSize) + "\n";
    for (int i = 0; i < kSize; ++i) {
        std::vector<std::string> texts;
        long long b = 0;
        for (int j = 0; j < kSize; ++j) {
            const long long a = (i * 7 + j * 13) % 19 - 9 + (i == j ? 200 : 0);
            b += a * (j % 4 + 1);
            s.file += std::to_string(a) + " ";
            texts.push_back(shownInteger(a));
        }
        s.file += std::to_string(b) + "\n";
        texts.push_back(shownInteger(b));
        s.shown += row(texts);
        s.solution += row({shownInteger(i % 4 + 1)});
    }
    return s;
}

TEST(LargerSession, LoadsAndSolvesA96By96System)
{
    const System system = diagonallyDominantSystem();
    TempDir dir;
    dir.write("big.txt", system.file);
    ProgramOptions options;
    options.timeoutSeconds = 300;  // valgrind runs the threads one at a time
    ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "1big.txt\nk2k\x1b", options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(
        run.screen,
        menu + prompt + system.shown + menu + solveHeadings + system.shown + solutionHeading + system.solution + menu);
}

}  // namespace
