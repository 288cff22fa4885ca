// The solver against its literal schedule, on random systems, on Google
// Benchmark.
//
//     solver_benchmark [--sizes 500,1000,2000,4000] [--literal-max N] [--benchmark_...]
//
// First the cost of the accessors in the solver's inner loop (four rows by
// one pivot row, in cache) against the same loop over raw rows, and the
// in-cache floor of the exact update a = a - b*c (on x86-64 also on the x87's
// type and on the software type by name, with their ratio). Then, for each size n, on a
// random system: the literal schedule on one thread, the fast schedule on one
// thread and on every thread that OpenMP offers (OMP_NUM_THREADS, else all
// hardware threads), each in ns per update (n^3/3 updates), the fast ones
// with their speed-up over the literal one; after them, the back
// substitution alone, the chain that no schedule shares out. Every solve of a
// size must have the bits of the first one, the literal one where it ran. The
// literal schedule is left out above --literal-max (it takes minutes at
// n = 4000).
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/extended_precision.h"
#include "base/soft_exact_update_row.h"
#include "bench/benchmark_figures.h"
#include "bench/random_system.h"
#include "solver/elimination_kernels.h"
#include "solver/linear_solve.h"
#include "solver/linear_solve_literal.h"

namespace {

// Row length of the in-cache loops: a few KiB, well inside the first-level
// cache.
constexpr int kRow = 256;

// The exact update over two rows that stay in cache, row a by row b: on each
// type by name (the x87's expression; the software type element by element,
// and over the row as the solver has it) and in the working precision as the
// solver has it.
#ifdef GAUSSCO1_HAS_X87_EXTENDED
__attribute__((noinline)) void x87Row(double* a, const double* b, double c)
{
    for (int j = 0; j < kRow; j++)
        a[j] = static_cast<double>(static_cast<HardwareExtended>(a[j])
                                   - static_cast<HardwareExtended>(b[j]) * static_cast<HardwareExtended>(c));
}
__attribute__((noinline)) void softwareScalarRow(double* a, const double* b, double c)
{
    for (int j = 0; j < kRow; j++)
        a[j] = softExactUpdate(a[j], b[j], c);
}
__attribute__((noinline)) void softwareRow(double* a, const double* b, double c) { softExactUpdateRow(a, b, c, kRow); }
#endif
__attribute__((noinline)) void workingRow(double* a, const double* b, double c)
{
    if constexpr (kSoftExtended) {
        softExactUpdateRow(a, b, c, kRow);
    } else {
        for (int j = 0; j < kRow; j++)
            a[j] = exactUpdate(a[j], b[j], c);
    }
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
    const double m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3];
    for (int j = 1; j <= kRow; j++) {
        const double akj = a(1, j);
        double& a0 = a(2, j);
        a0 = exactUpdate(a0, akj, m0);
        double& a1 = a(3, j);
        a1 = exactUpdate(a1, akj, m1);
        double& a2 = a(4, j);
        a2 = exactUpdate(a2, akj, m2);
        double& a3 = a(5, j);
        a3 = exactUpdate(a3, akj, m3);
    }
}

__attribute__((noinline)) void fourRowsRaw(double* r0, double* r1, double* r2, double* r3, const double* u,
                                           const double* m)
{
    const double m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3];
    for (int j = 0; j < kRow; j++) {
        const double uj = u[j];
        r0[j] = exactUpdate(r0[j], uj, m0);
        r1[j] = exactUpdate(r1[j], uj, m1);
        r2[j] = exactUpdate(r2[j], uj, m2);
        r3[j] = exactUpdate(r3[j], uj, m3);
    }
}

// Four rows and their pivot row, in cache, both as a matrix and as raw rows.
struct FourRowsInCache {
    FourRowsInCache() : a(5, kRow), rows(5, std::vector<double>(kRow))
    {
        for (int i = 1; i <= 5; i++) {
            for (int j = 1; j <= kRow; j++) {
                a(i, j) = 1.0 + i * 1e-2 + j * 1e-5;
                rows[i - 1][j - 1] = a(i, j);
            }
        }
    }

    TMatrix<double> a;
    std::vector<std::vector<double>> rows;
    const double m[4] = {1e-17, 2e-17, 3e-17, 4e-17};
};

const char* const kRawRows = "inner_loop/raw_rows";
const char* const kFloor = "exact_update_in_cache";
// The same on the x87's type and on the software type, side by side.
const char* const kFloorX87 = "exact_update_in_cache/x87";
const char* const kFloorSoftware = "exact_update_in_cache/software_type";
const char* const kFloorSoftwareScalar = "exact_update_in_cache/software_type_scalar";
// The floor with every thread at work at once, each on rows of its own (the
// solver's four rows by one pivot row): the cores' clock and shared units as
// the threaded solve has them, which one core alone does not show.
const char* const kFloorAllThreads = "exact_update_in_cache/all_threads";

// One pass of the inner loop per iteration, in ns per update; against the
// raw rows unless it is them.
template <class Pass>
void benchmarkInnerLoop(benchmark::State& state, const char* name, Pass pass)
{
    FourRowsInCache rows;
    LoopClock clock;
    for (auto _ : state) {
        pass(rows);
        benchmark::ClobberMemory();
    }
    const double ns = clock.nsPerItem(state, 4.0 * kRow);
    state.counters["ns_per_update"] = ns;
    if (std::strcmp(name, kRawRows) == 0)
        recordReference(name, ns);
    else
        setRatio(state, "times_raw_rows", ns, referenceFigure(kRawRows));
}

template <void (*UpdateRow)(double*, const double*, double) = workingRow>
void benchmarkFloor(benchmark::State& state, const char* name)
{
    std::vector<double> a(kRow), b(kRow);
    for (int j = 0; j < kRow; j++) {
        a[j] = 1.0 + j * 1e-3;
        b[j] = 0.5 - j * 1e-4;
    }
    // A multiplier of the size the solver's take, its sign turning at each
    // pass so that a stays near where it began: with a tiny one the
    // software type's update would give a at once.
    double c = 0.3;
    LoopClock clock;
    for (auto _ : state) {
        UpdateRow(a.data(), b.data(), c);
        c = -c;
        benchmark::ClobberMemory();
    }
    const double ns = clock.nsPerItem(state, kRow);
    state.counters["ns_per_update"] = ns;
    recordReference(name, ns);
    setRatio(state, "times_x87", ns, referenceFigure(kFloorX87));
}

// Passes of each thread per iteration of the all-threads floor: enough to
// make the start and the end of the parallel region a small part.
constexpr int kPassesPerThread = 128;

// The floor on every thread at once, in ns per update of one core; the
// threaded solve's floor is this over the thread count.
void benchmarkFloorAllThreads(benchmark::State& state, int threads)
{
    omp_set_num_threads(threads);
    std::vector<std::unique_ptr<FourRowsInCache>> all(threads);
#pragma omp parallel num_threads(threads)
    all[omp_get_thread_num()] = std::make_unique<FourRowsInCache>();
    LoopClock clock;
    for (auto _ : state) {
#pragma omp parallel num_threads(threads)
        {
            FourRowsInCache& r = *all[omp_get_thread_num()];
            for (int pass = 0; pass < kPassesPerThread; pass++) {
                fourRowsRaw(r.rows[1].data(), r.rows[2].data(), r.rows[3].data(), r.rows[4].data(), r.rows[0].data(),
                            r.m);
                benchmark::ClobberMemory();
            }
        }
    }
    const double ns = clock.nsPerItem(state, 4.0 * kRow * kPassesPerThread);
    state.counters["ns_per_update"] = ns;
    state.counters["threads"] = threads;
    recordReference(kFloorAllThreads, ns / threads);
    setRatio(state, "times_floor", ns, referenceFigure(kFloor));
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

// The solver's back substitution alone, on a unit upper triangle: its n(n-1)/2
// updates are one chain (each x[k] starts from x[k + 1]), so no schedule can
// share it out. In ns per step, and against one core's floor for the
// elimination's n^3/3 updates shared out over `threads`: a threaded solve's
// times_one_core_floor is at least 1 plus this.
void benchmarkBackSubstitution(benchmark::State& state, int threads, int n)
{
    TMatrix<double> u;
    TMatrix<double> b;
    makeSystem(n, u, b);
    // Small off-diagonal elements keep every x[k] near b[k].
    for (int i = 1; i <= n; i++) {
        for (int j = 1; j < i; j++)
            u(i, j) = 0;
        u(i, i) = 1;
        for (int j = i + 1; j <= n; j++)
            u(i, j) /= n;
    }
    TMatrix<double> x(n, 1);
    LoopClock clock;
    for (auto _ : state) {
        backSubstitute<KnownInRange>(u, b, x, n);
        benchmark::ClobberMemory();
    }
    const double steps = 0.5 * n * (n - 1.0);
    const double ns = clock.nsPerItem(state, steps);
    state.counters["ns_per_step"] = ns;
    if (const auto floor = referenceFigure(kFloor))
        state.counters["of_one_core_floor"] = ns * steps / (*floor * n * n * n / 3 / threads);
}

// The first solution of each size and the benchmark that found it.
struct FirstSolution {
    std::string from;
    std::vector<double> x;
};

std::map<int, FirstSolution>& firstSolutions()
{
    static std::map<int, FirstSolution> solutions;
    return solutions;
}

std::vector<double> values(TMatrix<double>& x)
{
    std::vector<double> v;
    for (int i = 1; i <= x.getSizeRow(); i++)
        v.push_back(x[i]);
    return v;
}

bool sameBits(const std::vector<double>& x, const std::vector<double>& y)
{
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
}

std::string literalName(int n) { return "solve/literal/n:" + std::to_string(n); }

enum class Schedule { literal, fast };

// One solve per iteration, timed alone; in ns per update.
void benchmarkSolve(benchmark::State& state, const std::string& name, Schedule schedule, int threads, int n)
{
    TMatrix<double> a;
    TMatrix<double> b;
    makeSystem(n, a, b);
    omp_set_num_threads(threads);
    std::vector<double> x;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TMatrix<double> solution =
            schedule == Schedule::literal ? linearSolveGaussColLeadLiteral(a, b) : linearSolveGaussColLead(a, b);
        const double solve = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(solve);
        seconds += solve;
        x = values(solution);
    }
    const auto first = firstSolutions().try_emplace(n, FirstSolution{name, x}).first;
    if (!sameBits(x, first->second.x)) {
        reportWrongResult(state, "result bits differ from those of " + first->second.from);
        return;
    }
    const double updates = static_cast<double>(n) * n * n / 3;
    const double ns = seconds * 1e9 / (static_cast<double>(state.iterations()) * updates);
    state.counters["ns_per_update"] = ns;
    state.counters["threads"] = threads;
    if (schedule == Schedule::literal) {
        recordReference(name, ns);
        return;
    }
    setRatio(state, "speedup_vs_literal", referenceFigure(literalName(n)), ns);
    setRatio(state, "times_floor", ns, referenceFigure(threads == 1 ? kFloor : kFloorAllThreads));
    // Against one core's floor shared out over the threads, as if they all ran at that speed at once.
    if (threads > 1)
        setRatio(state, "times_one_core_floor", ns * threads, referenceFigure(kFloor));
}

struct Options {
    std::vector<int> sizes{500, 1000, 2000, 4000};
    int literal_max = 4000;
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
        } else {
            return false;
        }
    }
    return true;
}

// Short in-cache loops are only ever slowed down by the rest of the machine:
// with repetitions, their fastest run is the figure to quote.
double fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

// One inner-loop benchmark, named as it reports itself.
template <class Pass>
void registerInnerLoop(const char* name, Pass pass)
{
    benchmark::RegisterBenchmark(name, [name, pass](benchmark::State& state) { benchmarkInnerLoop(state, name, pass); })
        ->UseRealTime()
        ->ComputeStatistics("min", fastest);
}

void registerBenchmarks(const Options& options)
{
    registerInnerLoop(kRawRows, [](FourRowsInCache& r) {
        fourRowsRaw(r.rows[1].data(), r.rows[2].data(), r.rows[3].data(), r.rows[4].data(), r.rows[0].data(), r.m);
    });
    registerInnerLoop("inner_loop/accessors_known_in_range", [](FourRowsInCache& r) { fourRowsSolver(r.a, r.m); });
    registerInnerLoop("inner_loop/accessors_every_test", [](FourRowsInCache& r) { fourRowsPlainAccessors(r.a, r.m); });
#ifdef GAUSSCO1_HAS_X87_EXTENDED
    benchmark::RegisterBenchmark(kFloorX87, benchmarkFloor<x87Row>, kFloorX87)
        ->UseRealTime()
        ->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark(kFloorSoftwareScalar, benchmarkFloor<softwareScalarRow>, kFloorSoftwareScalar)
        ->UseRealTime()
        ->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark(kFloorSoftware, benchmarkFloor<softwareRow>, kFloorSoftware)
        ->UseRealTime()
        ->ComputeStatistics("min", fastest);
#endif
    benchmark::RegisterBenchmark(kFloor, benchmarkFloor<>, kFloor)->UseRealTime()->ComputeStatistics("min", fastest);

    const int all_threads = omp_get_max_threads();
    benchmark::RegisterBenchmark(kFloorAllThreads, benchmarkFloorAllThreads, all_threads)
        ->UseRealTime()
        ->ComputeStatistics("min", fastest);
    for (int n : options.sizes) {
        auto add = [n](const std::string& name, Schedule schedule, int threads) {
            benchmark::RegisterBenchmark(
                name.c_str(), [=](benchmark::State& state) { benchmarkSolve(state, name, schedule, threads, n); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        };
        const std::string size = "/n:" + std::to_string(n);
        if (n <= options.literal_max)
            add(literalName(n), Schedule::literal, 1);
        add("solve/fast/1_thread" + size, Schedule::fast, 1);
        add("solve/fast/all_threads" + size, Schedule::fast, all_threads);
        // After the solves of the size, which run as they did without it.
        benchmark::RegisterBenchmark(("back_substitution" + size).c_str(), benchmarkBackSubstitution, all_threads, n)
            ->UseRealTime();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--sizes N,N,...] [--literal-max N] [--benchmark_...]\n", argv[0]);
        return 2;
    }
    registerBenchmarks(options);
    return runBenchmarks();
}
