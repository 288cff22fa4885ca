// Writing numbers as text: the matrix number text against snprintf("%14.6g")
// into a buffer, over the same values, in one run.
//
//     number_text_benchmark [--count N] [--repeats R]
//
// Two sets of values: those of the random systems (uniform in (-1, 1)) and
// magnitudes spread over 1e-8 .. 1e10, which reach every notation. For each:
// snprintf("%14.6g"), the number text in a field of 14 with showpoint on (the
// screen) and off (the result file), one thread, in ns per number (the median
// of R runs), and the speed-up over snprintf. Then whole element lines of a
// 2000 x 2001 matrix as writeArray formats them (handed to a sink, not
// written), on the threads that writeArray uses for it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "element_lines.h"
#include "median.h"
#include "number_text.h"
#include "random_system.h"

namespace {

using Clock = std::chrono::steady_clock;

// Median ns per value of write(buffer, value) over all values.
template <class Write>
double nsPerNumber(const std::vector<double>& values, int repeats, Write write)
{
    std::vector<char> buffer(64 * 1024);
    std::vector<double> runs;
    std::size_t checksum = 0;
    for (int r = 0; r < repeats; r++) {
        const Clock::time_point start = Clock::now();
        char* p = buffer.data();
        char* const limit = buffer.data() + buffer.size() - 64;
        for (const double v : values) {
            p = write(p, v);
            if (p > limit) {
                checksum += static_cast<unsigned char>(p[-1]);
                p = buffer.data();
            }
        }
        checksum += static_cast<std::size_t>(p - buffer.data());
        runs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                       static_cast<double>(values.size()));
    }
    volatile std::size_t sink = checksum;
    (void)sink;
    return median(runs);
}

char* withSnprintf(char* p, double v)
{
    return p + std::snprintf(p, 64, "%14.6g", v);
}

char* screenText(char* p, double v) { return writeNumberField(p, v, 14, ' ', 6, true); }
char* fileText(char* p, double v) { return writeNumberField(p, v, 14, ' ', 6, false); }

void compare(const char* name, const std::vector<double>& values, int repeats)
{
    const double reference = nsPerNumber(values, repeats, withSnprintf);
    const double screen = nsPerNumber(values, repeats, screenText);
    const double file = nsPerNumber(values, repeats, fileText);
    std::printf("%-22s snprintf(\"%%14.6g\") %6.1f ns | number text, showpoint on %6.1f ns (%.2fx) | off %6.1f ns "
                "(%.2fx)\n",
                name, reference, screen, reference / screen, file, reference / file);
}

// Element lines of an n x (n + 1) matrix on all threads, in ns per number.
void wholeLines(int n, int repeats)
{
    RandomSystem system(1);
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n) + 1));
    std::vector<double*> pointers;
    for (auto& row : rows) {
        for (double& v : row)
            v = system.next();
        pointers.push_back(row.data());
    }
    ElementLines lines(n, n + 1, ElementTextFormat{14, ' ', 6, true});
    std::vector<double> runs;
    std::size_t bytes = 0;
    for (int r = 0; r < repeats; r++) {
        const Clock::time_point start = Clock::now();
        lines.writeAll(pointers.data(), n, [&bytes](const std::string& line) { bytes += line.size(); });
        runs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                       (static_cast<double>(n) * (n + 1)));
    }
    volatile std::size_t sink = bytes;
    (void)sink;
    const int threads = ElementLines::formatThreads();
    std::printf("element lines %d x %d, %d threads: %.2f ns per number (%.1f ms per matrix)\n", n, n + 1, threads,
                median(runs), median(runs) * n * (n + 1) * 1e-6);
}

}  // namespace

int main(int argc, char** argv)
{
    long long count = 2'000'000;
    int repeats = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--count") == 0)
            count = std::atoll(argv[i + 1]);
        else if (std::strcmp(argv[i], "--repeats") == 0)
            repeats = std::atoi(argv[i + 1]);
    }
    if (count < 1 || repeats < 1) {
        std::fprintf(stderr, "usage: %s [--count N] [--repeats R]\n", argv[0]);
        return 2;
    }

    std::vector<double> uniform(static_cast<std::size_t>(count));
    RandomSystem system(1);
    for (double& v : uniform)
        v = system.next();
    std::vector<double> spread(static_cast<std::size_t>(count));
    std::mt19937_64 random(2);
    std::uniform_real_distribution<double> decades(-8.0, 10.0);
    for (double& v : spread)
        v = (random() % 2 ? -1 : 1) * std::pow(10.0, decades(random));

    std::printf("number text, %lld values, one thread, median of %d runs; goal: 2.5x faster than snprintf\n", count,
                repeats);
    compare("uniform (-1, 1)", uniform, repeats);
    compare("1e-8 .. 1e10", spread, repeats);
    wholeLines(2000, repeats);
    return 0;
}
