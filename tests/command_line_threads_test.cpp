// The threads a run starts and the address space it leaves them, from
// outside: every thread of the process counts by one decision, -j or
// OpenMP's default (strace counts them), and under a limit on the address
// space (ulimit -v, or the soft limit alone) the run is refused or done by
// the limit, whatever -j asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/case_name.h"
#include "tests/program_runner.h"

namespace {

// A system of order n with a dominant diagonal and small integers elsewhere.
std::string dominantSystem(int n)
{
    std::ostringstream text;
    text << n << "\n";
    for (int i = 0; i < n; i++) {
        for (int j = 0; j <= n; j++)
            text << (i == j ? 4 * n : (i * 7 + j * 3) % 5 - 2) << (j < n ? " " : "\n");
    }
    return text.str();
}

// The most threads that the traced process ran at once, from the lines of
// strace -f: each clone of a thread (its flags may stand on the line of the
// call and its result on a later one, "resumed"), and each task's end.
int mostThreadsAtOnce(const std::string& trace)
{
    std::set<std::string> threads;     // the ids of the threads started
    std::map<std::string, bool> call;  // a task's clone that has not returned yet: of a thread?
    int running = 1;
    int most = 1;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const std::string task = line.substr(0, line.find(' '));
        if (line.find("+++ exited") != std::string::npos || line.find("+++ killed") != std::string::npos) {
            running -= static_cast<int>(threads.erase(task));
            continue;
        }
        const bool of_thread = line.find("CLONE_THREAD") != std::string::npos;
        if (line.find("<unfinished") != std::string::npos) {
            call[task] = of_thread;
            continue;
        }
        const bool resumed = line.find("resumed>") != std::string::npos;
        if (!(resumed ? call[task] : of_thread))
            continue;
        const std::string id = line.substr(line.rfind("= ") + 2);
        if (id.empty() || id[0] < '1' || id[0] > '9')
            continue;  // failed
        threads.insert(id.substr(0, id.find(' ')));
        most = std::max(most, ++running);
    }
    return most;
}

struct ThreadCase {
    const char* name;
    std::vector<std::string> args;  // before the file's name
    int threads;                    // the most threads at once
};

void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }

class RunThreads : public testing::TestWithParam<ThreadCase> {};

// OMP_NUM_THREADS=6 in every case: -j bounds the reading, the solve, the
// accuracy module's first call, its work and the result file's writing
// alike; without -j, OpenMP's default does. The system has more rows than
// any count, so that the solve takes all of them.
TEST_P(RunThreads, EveryThreadCountsByOneDecision)
{
    ASSERT_STRNE(GAUSSCO1_STRACE, "") << "strace is needed (tools/install-deps)";
    TempDir dir;
    dir.write("sys.txt", dominantSystem(100));
    ProgramOptions options;
    options.wrapper = std::string(GAUSSCO1_STRACE) + " -f -q -e trace=clone,clone3 -o trace.txt";
#if defined(__SANITIZE_ADDRESS__)
    // LeakSanitizer cannot stop the threads of a traced process.
    const char* asan_options = std::getenv("ASAN_OPTIONS");
    options.wrapper += std::string(" -E ASAN_OPTIONS=") + (asan_options ? asan_options : "") + ":detect_leaks=0";
#endif
    options.env = {"OMP_NUM_THREADS=6"};
    options.args = GetParam().args;
    options.args.push_back("sys.txt");
    options.errorFile = (dir.path() / "stderr.out").string();
    options.closeStdin = true;
    const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "", options);
    ASSERT_EQ(run.exitStatus, 0) << dir.read("stderr.out");
    EXPECT_EQ(mostThreadsAtOnce(dir.read("trace.txt")), GetParam().threads) << dir.read("trace.txt");
}

const ThreadCase kThreadCases[] = {
    {"OneWithResultFile", {"-j", "1", "-o", "out.txt"}, 1},
    {"OneWithReport", {"-j", "1", "--report"}, 1},
    {"OneWithRefineAndResultFile", {"-j", "1", "--refine", "-o", "out.txt"}, 1},
    {"OneWithFastAndResultFile", {"-j", "1", "--fast", "-o", "out.txt"}, 1},
    {"ThreeWithResultFile", {"-j", "3", "-o", "out.txt"}, 3},
    {"DefaultWithResultFile", {"-o", "out.txt"}, 6},
    {"MoreThanTheDefault", {"-j", "8", "--refine", "-o", "out.txt"}, 8},
};

INSTANTIATE_TEST_SUITE_P(Counts, RunThreads, testing::ValuesIn(kThreadCases), CaseName());

const char kNoMemoryForAccuracy[] = "gaussco1: не хватает памяти для оценки точности\n";

// --report, --refine and --fast on a 2 x 2 system under ulimit -v: at each limit,
// every thread count (and OpenMP's default) gives the answer, or every one
// is refused at once with the memory line; a limit that answers, every
// higher one answers too. The team is chosen by the room that the accuracy
// module's buffers leave, never refused for its size.
TEST(AddressSpaceLimit, AccuracyWorkRunsByTheLimitNotByTheThreadCount)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    if (!runWrapper().empty())
        GTEST_SKIP() << "the wrapper needs more address space than the limit allows";
    std::vector<std::vector<std::string>> thread_args = {{}, {"-j", "64"}, {"-j", "256"}};
    for (int threads = 1; threads <= 16; threads++)
        thread_args.push_back({"-j", std::to_string(threads)});
    TempDir dir;
    dir.write("sys.txt", "2\n2 1 3\n1 3 5\n");
    for (const char* option : {"--report", "--refine", "--fast"}) {
        ProgramOptions options;
        options.closeStdin = true;
        options.timeoutSeconds = 30;
        options.args = {option, "sys.txt"};
        const ProgramRun unlimited = runProgram(GAUSSCO1_PROGRAM, dir.path(), "", options);
        ASSERT_EQ(unlimited.exitStatus, 0) << option;
        bool answered_lower = false;
        for (const char* kib : {"400000", "600000", "800000", "1500000"}) {
            options.shellPrefix = std::string("ulimit -v ") + kib + ";";
            options.errorFile = (dir.path() / "stderr.out").string();
            std::string outcomes;  // one letter a run: a (answered) or r (refused)
            for (const std::vector<std::string>& threads : thread_args) {
                options.args = threads;
                options.args.insert(options.args.end(), {option, "sys.txt"});
                const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "", options);
                ASSERT_FALSE(run.timedOut) << kib << " " << option;
                const std::string errors = dir.read("stderr.out");
                if (run.exitStatus == 1 && run.screen.empty() && errors == kNoMemoryForAccuracy) {
                    outcomes += 'r';
                } else {
                    EXPECT_EQ(run.exitStatus, 0) << kib << " " << option << " " << options.args[0] << errors;
                    EXPECT_EQ(run.screen, unlimited.screen) << kib << " " << option;
                    outcomes += 'a';
                }
            }
            const bool answered = outcomes[0] == 'a';
            EXPECT_EQ(outcomes, std::string(outcomes.size(), outcomes[0])) << kib << " " << option;
            EXPECT_TRUE(answered || !answered_lower) << kib << " " << option;
            if (std::string(kib) == "400000") {
                EXPECT_FALSE(answered) << option;  // the module's buffers alone need more
            }
            if (std::string(kib) == "800000") {
                EXPECT_TRUE(answered) << option;
            }
            answered_lower = answered;
        }
    }
}

// The soft limit is the one that holds: with it alone set (the hard one
// unlimited), 256 threads on a 300 x 300 system start only as many as it
// leaves room for, and the system is solved, with and without the report.
TEST(AddressSpaceLimit, SoftLimitAloneBoundsTheThreads)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    if (!runWrapper().empty())
        GTEST_SKIP() << "the wrapper needs more address space than the limit allows";
    TempDir dir;
    dir.write("sys.txt", dominantSystem(300));
    for (const char* report : {"", "--report"}) {
        ProgramOptions options;
        options.closeStdin = true;
        options.timeoutSeconds = 60;
        options.args = {"sys.txt"};
        const ProgramRun unlimited = runProgram(GAUSSCO1_PROGRAM, dir.path(), "", options);
        ASSERT_EQ(unlimited.exitStatus, 0);
        options.shellPrefix = "ulimit -S -v 800000;";
        options.args = {"-j", "256", "sys.txt"};
        if (*report != '\0')
            options.args.insert(options.args.begin(), report);
        options.errorFile = (dir.path() / "stderr.out").string();
        const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "", options);
        ASSERT_FALSE(run.timedOut) << report;
        EXPECT_EQ(run.exitStatus, 0) << report << dir.read("stderr.out");
        EXPECT_EQ(run.screen, unlimited.screen) << report;
    }
}

}  // namespace
