// The solver against its literal schedule, on random systems.
//
//     solver_benchmark [--sizes 500,1000,2000,4000] [--literal-max N] [--repeats R]
//     solver_benchmark --only literal|fast [--sizes N,...]
//
// For each size n, in one run: the literal schedule on one thread, the fast
// schedule on one thread and on every thread that OpenMP offers
// (OMP_NUM_THREADS, else all hardware threads), the speed-ups over the
// literal one, and the time per update (n^3/3 updates) against an in-cache
// loop of the exact update a = a - b*c run for the same count. The fast
// results are checked to be the literal bits. The literal schedule is skipped
// above --literal-max (it takes minutes at n = 4000). Before the table, the
// cost of the accessors' range tests in the solver's inner loop.
//
// With --only, just one schedule solves each system once, on the threads
// OpenMP offers, and only the time of the solve is printed: for timing the
// process as a whole, one schedule against the other.
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "elimination_kernels.h"
#include "extended_precision.h"
#include "gaussco1.h"
#include "linear_solve_literal.h"
#include "median.h"
#include "random_system.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Row length of the in-cache loops: a few KiB, well inside the first-level
// cache.
constexpr int kRow = 256;

// The exact update over two rows that stay in cache: row a by row b.
__attribute__((noinline)) void updateRowByRow(double* a, const double* b, double c)
{
    for (int j = 0; j < kRow; j++)
        a[j] = static_cast<double>(static_cast<extended>(a[j]) - static_cast<extended>(b[j]) * c);
}

// Seconds for `updates` exact updates in cache.
double floorSeconds(double updates)
{
    std::vector<double> a(kRow), b(kRow);
    for (int j = 0; j < kRow; j++) {
        a[j] = 1.0 + j * 1e-3;
        b[j] = 0.5 - j * 1e-4;
    }
    const long long passes = static_cast<long long>(updates / kRow) + 1;
    Clock::time_point start = Clock::now();
    for (long long p = 0; p < passes; p++)
        updateRowByRow(a.data(), b.data(), 1e-17);
    double seconds = secondsSince(start);
    volatile double sink = a[kRow / 2];
    (void)sink;
    return seconds * updates / (static_cast<double>(passes) * kRow);
}

// The solver's inner loop (four rows by one pivot row), through the
// accessors as the solver calls them, through the accessors without telling
// the compiler that the indices were checked, and over raw rows.
__attribute__((noinline)) void fourRowsSolver(TMatrix<double>& a, const double* m)
{
    eliminateInFourRows(a, 2, 1, m, 1, kRow);
}

__attribute__((noinline)) void fourRowsPlainAccessors(TMatrix<double>& a, const double* m)
{
    const extended m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3];
    for (int j = 1; j <= kRow; j++) {
        const extended akj = a(1, j);
        double& a0 = a(2, j);
        a0 = stored(static_cast<extended>(a0) - akj * m0);
        double& a1 = a(3, j);
        a1 = stored(static_cast<extended>(a1) - akj * m1);
        double& a2 = a(4, j);
        a2 = stored(static_cast<extended>(a2) - akj * m2);
        double& a3 = a(5, j);
        a3 = stored(static_cast<extended>(a3) - akj * m3);
    }
}

__attribute__((noinline)) void fourRowsRaw(double* r0, double* r1, double* r2, double* r3, const double* u,
                                           const double* m)
{
    const extended m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3];
    for (int j = 0; j < kRow; j++) {
        const extended uj = u[j];
        r0[j] = stored(static_cast<extended>(r0[j]) - uj * m0);
        r1[j] = stored(static_cast<extended>(r1[j]) - uj * m1);
        r2[j] = stored(static_cast<extended>(r2[j]) - uj * m2);
        r3[j] = stored(static_cast<extended>(r3[j]) - uj * m3);
    }
}

// The fastest of several runs: short in-cache loops are only ever slowed
// down by the rest of the machine.
template <class Pass>
double nsPerUpdateOfFourRows(Pass pass)
{
    const long long passes = 100000;
    double best = 0;
    for (int repeat = 0; repeat < 9; repeat++) {
        Clock::time_point start = Clock::now();
        for (long long p = 0; p < passes; p++)
            pass();
        double ns = secondsSince(start) * 1e9 / (passes * 4.0 * kRow);
        best = repeat == 0 ? ns : std::min(best, ns);
    }
    return best;
}

void reportAccessorCost()
{
    TMatrix<double> a(5, kRow);
    std::vector<std::vector<double>> rows(5, std::vector<double>(kRow));
    for (int i = 1; i <= 5; i++) {
        for (int j = 1; j <= kRow; j++) {
            a(i, j) = 1.0 + i * 1e-2 + j * 1e-5;
            rows[i - 1][j - 1] = a(i, j);
        }
    }
    const double m[4] = {1e-17, 2e-17, 3e-17, 4e-17};
    double solver = nsPerUpdateOfFourRows([&] { fourRowsSolver(a, m); });
    double plain = nsPerUpdateOfFourRows([&] { fourRowsPlainAccessors(a, m); });
    double raw = nsPerUpdateOfFourRows(
        [&] { fourRowsRaw(rows[1].data(), rows[2].data(), rows[3].data(), rows[4].data(), rows[0].data(), m); });
    std::printf("inner loop, four rows by a pivot row, in cache (ns per update, fastest of 9 runs):\n");
    std::printf("  through the accessors, indices known in range (the solver): %.3f\n", solver);
    std::printf("  through the accessors, every test made:                     %.3f\n", plain);
    std::printf("  over raw rows (not allowed in the solver):                   %.3f\n", raw);
    std::printf("  cost of the accessors in the solver's loop: %+.1f %% over raw rows\n\n", (solver / raw - 1) * 100);
}

struct Options {
    std::vector<int> sizes{500, 1000, 2000, 4000};
    int literal_max = 4000;
    int repeats = 3;
    std::string only;  // "literal" or "fast": that schedule alone
};

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; i++) {
        std::string option = argv[i];
        if (i + 1 >= argc)
            return false;
        std::string value = argv[++i];
        if (option == "--sizes") {
            options.sizes.clear();
            std::size_t at = 0;
            while (at <= value.size()) {
                std::size_t comma = value.find(',', at);
                std::string item = value.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
                int n = std::atoi(item.c_str());
                if (n < 1 || n > 32766)
                    return false;
                options.sizes.push_back(n);
                if (comma == std::string::npos)
                    break;
                at = comma + 1;
            }
        } else if (option == "--literal-max") {
            options.literal_max = std::atoi(value.c_str());
        } else if (option == "--repeats") {
            options.repeats = std::max(1, std::atoi(value.c_str()));
        } else if (option == "--only" && (value == "literal" || value == "fast")) {
            options.only = value;
        } else {
            return false;
        }
    }
    return true;
}

void makeSystem(int n, TMatrix<double>& a, TMatrix<double>& b)
{
    RandomSystem system(static_cast<std::uint64_t>(n));
    a.setSize(n, n);
    b.setSize(n, 1);
    for (int i = 1; i <= n; i++) {
        for (int j = 1; j <= n; j++)
            a(i, j) = system.next();
        b[i] = system.next();
    }
}

// Median seconds of `repeats` solves; the last result in x.
template <class Solver>
double timeSolve(Solver solver, TMatrix<double>& a, TMatrix<double>& b, int repeats, TMatrix<double>& x)
{
    std::vector<double> times;
    for (int r = 0; r < repeats; r++) {
        Clock::time_point start = Clock::now();
        TMatrix<double> result = solver(a, b);
        times.push_back(secondsSince(start));
        x.setSize(0, 0);
        x = result;
    }
    return median(times);
}

bool sameBits(TMatrix<double>& x, TMatrix<double>& y)
{
    if (x.getSizeRow() != y.getSizeRow())
        return false;
    for (int i = 1; i <= x.getSizeRow(); i++)
        if (std::memcmp(&x[i], &y[i], sizeof(double)) != 0)
            return false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--sizes N,N,...] [--literal-max N] [--repeats R]\n"
                     "       %s --only literal|fast [--sizes N,N,...]\n",
                     argv[0], argv[0]);
        return 2;
    }
    if (!options.only.empty()) {
        for (int n : options.sizes) {
            TMatrix<double> a;
            TMatrix<double> b;
            makeSystem(n, a, b);
            TMatrix<double> x;
            double seconds = options.only == "literal" ? timeSolve(linearSolveGaussColLeadLiteral, a, b, 1, x)
                                                       : timeSolve(linearSolveGaussColLead, a, b, 1, x);
            std::printf("%s n = %d: %.3f s on %d thread(s)\n", options.only.c_str(), n, seconds,
                        options.only == "literal" ? 1 : omp_get_max_threads());
        }
        return 0;
    }
    const int threads = omp_get_max_threads();
    std::printf("solver benchmark: random systems, fast schedule timed as the median of %d runs, "
                "literal schedule once; all threads = %d\n\n",
                options.repeats, threads);
    reportAccessorCost();

    std::printf("%6s | %10s %10s %10s | %8s %8s | %8s %8s %8s %8s | %8s %5s\n", "n", "literal 1T", "fast 1T",
                "fast allT", "1T x", "allT x", "ns/upd L", "fast 1T", "allT", "floor", "1T/floor", "bits");
    std::printf("%6s | %10s %10s %10s | %8s %8s | %8s %8s %8s %8s | %8s %5s\n", "", "[s]", "[s]", "[s]",
                "vs lit.", "vs lit.", "literal", "", "", "in cache", "", "same");
    for (int n : options.sizes) {
        TMatrix<double> a;
        TMatrix<double> b;
        makeSystem(n, a, b);
        const double updates = static_cast<double>(n) * n * n / 3;

        TMatrix<double> literal_x;
        bool literal_ran = n <= options.literal_max;
        double literal = 0;
        if (literal_ran)
            literal = timeSolve(linearSolveGaussColLeadLiteral, a, b, 1, literal_x);

        TMatrix<double> x1, xall;
        omp_set_num_threads(1);
        double fast1 = timeSolve(linearSolveGaussColLead, a, b, options.repeats, x1);
        omp_set_num_threads(threads);
        double fastall = timeSolve(linearSolveGaussColLead, a, b, options.repeats, xall);
        double floor = floorSeconds(updates);

        bool same = sameBits(x1, xall) && (!literal_ran || sameBits(x1, literal_x));
        auto per = [&](double seconds) { return seconds * 1e9 / updates; };
        if (literal_ran)
            std::printf("%6d | %10.3f %10.3f %10.3f | %8.2f %8.2f | %8.3f %8.3f %8.3f %8.3f | %8.2f %5s\n", n, literal,
                        fast1, fastall, literal / fast1, literal / fastall, per(literal), per(fast1), per(fastall),
                        per(floor), fast1 / floor, same ? "yes" : "NO");
        else
            std::printf("%6d | %10s %10.3f %10.3f | %8s %8s | %8s %8.3f %8.3f %8.3f | %8.2f %5s\n", n, "skipped", fast1,
                        fastall, "-", "-", "-", per(fast1), per(fastall), per(floor), fast1 / floor,
                        same ? "yes" : "NO");
        std::fflush(stdout);
        if (!same)
            return 1;
    }
    return 0;
}
