// The whole program on a random system: load it (menu item 1), solve it and
// write the result (menu item 2), with standard output going to a file; side
// by side with it, the command line's whole run on the same file (read,
// solve, print the n numbers; goal: at most 0.7 of the menu's time) and
// with --report (goal: at most 30 % more than the plain command line) and
// --refine (at most 60 % more); in the
// same run numpy's loadtxt + linalg.solve + savetxt on the same file,
// where python3 can import numpy.
//
//     program_benchmark [--n N] [--repeats R] [--program PATH] [--baseline PATH]
//
// n = 2000 and R = 3 by default; PATH is a gaussco1 executable (this build's
// by default; --baseline runs another build, say an older one, for
// comparison). Prints the median wall time of each, the speed-up, and the
// program's peak resident memory against 4 x the matrix's bytes + 32 MiB.
// Everything happens in a fresh directory under the system's temporary one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/median.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
    bool ok;
    double seconds;
    long peakKiB;
};

// Runs argv in dir with standard input, output and error from and to the
// given files; waits for it.
Run run(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& in, const fs::path& out,
        const fs::path& err)
{
    // Truncating the output of a run before would wait for the kernel to
    // write its pages back (a file rewritten from empty is written back at
    // its close): that is no part of this run, so it goes before the clock.
    for (const fs::path& file : {out, err}) {
        std::error_code ignored;
        if (fs::is_regular_file(file, ignored))
            fs::remove(file, ignored);
    }
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        return {false, 0, 0};
    if (pid == 0) {
        auto redirect = [](const fs::path& name, int flags, int fd) {
            const int f = ::open(name.c_str(), flags, 0644);
            if (f < 0 || ::dup2(f, fd) < 0)
                ::_exit(126);
            ::close(f);
        };
        if (::chdir(dir.c_str()) != 0)
            ::_exit(126);
        redirect(in, O_RDONLY, 0);
        redirect(out, O_WRONLY | O_CREAT | O_TRUNC, 1);
        redirect(err, O_WRONLY | O_CREAT | O_TRUNC, 2);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return {false, 0, 0};
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, seconds, usage.ru_maxrss};
}

// The program, fed the keys of: load the file, any key, solve, any key, Esc.
Run runProgram(const std::string& program, const fs::path& dir)
{
    const fs::path keys = dir / "keys.txt";
    std::ofstream(keys, std::ios::binary) << "1system.txt\nk2k\x1b";
    fs::remove(dir / "result.txt");
    Run r = run({program}, dir, keys, dir / "screen.txt", dir / "stderr.txt");
    // A run that did not write the whole result does not count.
    r.ok = r.ok && fs::exists(dir / "result.txt")
        && fs::file_size(dir / "result.txt") > fs::file_size(dir / "system.txt") / 2;
    return r;
}

// The command line on the same file, with the given options before it, its
// solution going to a file.
Run runCommandLine(const std::string& program, const fs::path& dir, const std::vector<std::string>& options = {})
{
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("system.txt");
    Run r = run(argv, dir, "/dev/null", dir / "solution.txt", dir / "stderr.txt");
    r.ok = r.ok && fs::file_size(dir / "solution.txt") > 0;
    return r;
}

// The command line's runs that are timed against its plain one: their
// options, and the most each may add to the plain run's time.
struct AccuracyRun {
    const char* label;
    std::vector<std::string> options;
    double goal;  // at most this share more than the plain run
};

const AccuracyRun kAccuracyRuns[] = {
    {"--report", {"--report"}, 0.30},
    {"--refine", {"--refine"}, 0.60},
};

const char* const kNumpyScript = R"(
import sys
import numpy as np
a_b = np.loadtxt(sys.argv[1], skiprows=1)
x = np.linalg.solve(a_b[:, :-1], a_b[:, -1])
with open(sys.argv[2], "w") as f:
    np.savetxt(f, a_b, fmt="%14.6g", delimiter="")
    np.savetxt(f, x, fmt="%14.6g")
)";

struct Figures {
    double seconds;
    long peakKiB;
};

template <class Once>
bool measure(int repeats, Figures& figures, Once once)
{
    std::vector<double> times;
    figures.peakKiB = 0;
    for (int r = 0; r < repeats; r++) {
        const Run result = once();
        if (!result.ok)
            return false;
        times.push_back(result.seconds);
        figures.peakKiB = std::max(figures.peakKiB, result.peakKiB);
    }
    figures.seconds = median(times);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int n = 2000;
    int repeats = 3;
    std::string program = GAUSSCO1_PROGRAM;
    std::string baseline;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--n") == 0)
            n = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--repeats") == 0)
            repeats = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--program") == 0)
            program = argv[i + 1];
        else if (std::strcmp(argv[i], "--baseline") == 0)
            baseline = argv[i + 1];
    }
    if (n < 1 || n > 32766 || repeats < 1) {
        std::fprintf(stderr, "usage: %s [--n N] [--repeats R] [--program PATH] [--baseline PATH]\n", argv[0]);
        return 2;
    }

    const fs::path dir = fs::temp_directory_path() / ("program_benchmark_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Run generated =
        run({GENERATE_SYSTEM, std::to_string(n)}, dir, "/dev/null", dir / "system.txt", dir / "stderr.txt");
    if (!generated.ok) {
        std::fprintf(stderr, "generate_system failed\n");
        return 1;
    }
    const double matrix_bytes = static_cast<double>(n) * (n + 1) * sizeof(double);
    std::printf("whole program, n = %d (matrix %.1f MB, data file %.1f MB), median of %d runs\n", n,
                matrix_bytes * 1e-6, static_cast<double>(fs::file_size(dir / "system.txt")) * 1e-6, repeats);

    // The menu and the command line's runs in turn, so that a drift of the
    // machine's speed meets all alike.
    Figures ours{};
    Figures command_line{};
    std::vector<double> menu_times, command_line_times;
    std::vector<std::vector<double>> accuracy_times(std::size(kAccuracyRuns));
    for (int r = 0; r < repeats; r++) {
        Figures once{};
        if (!measure(1, once, [&] { return runProgram(program, dir); })) {
            std::fprintf(stderr, "%s did not run through (see %s)\n", program.c_str(), dir.c_str());
            return 1;
        }
        menu_times.push_back(once.seconds);
        ours.peakKiB = std::max(ours.peakKiB, once.peakKiB);
        if (!measure(1, once, [&] { return runCommandLine(program, dir); })) {
            std::fprintf(stderr, "%s system.txt did not run through (see %s)\n", program.c_str(), dir.c_str());
            return 1;
        }
        command_line_times.push_back(once.seconds);
        command_line.peakKiB = std::max(command_line.peakKiB, once.peakKiB);
        for (std::size_t k = 0; k < std::size(kAccuracyRuns); k++) {
            if (!measure(1, once, [&] { return runCommandLine(program, dir, kAccuracyRuns[k].options); })) {
                std::fprintf(stderr, "%s %s system.txt did not run through (see %s)\n", program.c_str(),
                             kAccuracyRuns[k].label, dir.c_str());
                return 1;
            }
            accuracy_times[k].push_back(once.seconds);
        }
    }
    ours.seconds = median(menu_times);
    command_line.seconds = median(command_line_times);
    const double limit_kib = (4 * matrix_bytes + 32.0 * 1024 * 1024) / 1024;
    std::printf("  gaussco1: %.3f s, peak memory %.1f MiB (goal at most 4 x matrix + 32 MiB = %.1f MiB: %s)\n",
                ours.seconds, static_cast<double>(ours.peakKiB) / 1024, limit_kib / 1024,
                static_cast<double>(ours.peakKiB) <= limit_kib ? "met" : "NOT met");
    const double share = command_line.seconds / ours.seconds;
    std::printf(
        "  gaussco1 system.txt (command line): %.3f s, peak memory %.1f MiB; %.2f of the menu's time "
        "(goal at most 0.70: %s)\n",
        command_line.seconds, static_cast<double>(command_line.peakKiB) / 1024, share,
        share <= 0.7 ? "met" : "NOT met");
    for (std::size_t k = 0; k < std::size(kAccuracyRuns); k++) {
        const double seconds = median(accuracy_times[k]);
        const double added = seconds / command_line.seconds - 1;
        std::printf(
            "  gaussco1 %s system.txt: %.3f s, %+.0f %% on the plain command line (goal at most +%.0f %%: %s)\n",
            kAccuracyRuns[k].label, seconds, 100 * added, 100 * kAccuracyRuns[k].goal,
            added <= kAccuracyRuns[k].goal ? "met" : "NOT met");
    }

    if (!baseline.empty()) {
        Figures base{};
        if (measure(repeats, base, [&] { return runProgram(baseline, dir); }))
            std::printf("  baseline %s: %.3f s, peak memory %.1f MiB; gaussco1 is %.2fx faster\n", baseline.c_str(),
                        base.seconds, static_cast<double>(base.peakKiB) / 1024, base.seconds / ours.seconds);
        else
            std::printf("  baseline %s did not run through\n", baseline.c_str());
    }

    const Run probe = run({"python3", "-c", "import numpy"}, dir, "/dev/null", "/dev/null", "/dev/null");
    if (probe.ok) {
        std::ofstream(dir / "solve.py") << kNumpyScript;
        Figures numpy{};
        if (measure(repeats, numpy, [&] {
                return run({"python3", "solve.py", "system.txt", "result_numpy.txt"}, dir, "/dev/null", "/dev/null",
                           dir / "stderr.txt");
            }))
            std::printf("  numpy loadtxt + linalg.solve + savetxt: %.3f s; gaussco1 is %.2fx faster (goal: 2x)\n",
                        numpy.seconds, numpy.seconds / ours.seconds);
        else
            std::printf("  numpy: the script failed\n");
    } else {
        std::printf("  numpy: python3 cannot import numpy here, so there is no numpy figure in this run\n");
    }
    fs::remove_all(dir);
    return 0;
}
