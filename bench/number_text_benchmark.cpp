// Writing numbers as text: the matrix number text against snprintf("%14.6g")
// into a buffer, over the same values, on Google Benchmark.
//
//     number_text_benchmark [--count N] [--benchmark_...]
//
// Two sets of N values (2000000 by default): those of the random systems
// (uniform in (-1, 1)) and magnitudes spread over 1e-8 .. 1e10, which reach
// every notation. For each: snprintf("%14.6g"), then the number text in a
// field of 14 with showpoint on (the screen) and off (the result file), one
// thread, in ns per number, with the speed-up over snprintf. Then whole
// element lines of a 2000 x 2001 matrix as writeArray formats them (handed to
// a sink, not written), on the threads that writeArray uses for it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/benchmark_figures.h"
#include "bench/random_system.h"
#include "matrix/element_lines.h"
#include "matrix/number_text.h"

namespace {

char* withSnprintf(char* p, double v) { return p + std::snprintf(p, 64, "%14.6g", v); }
char* screenText(char* p, double v) { return writeNumberField(p, v, 14, ' ', 6, true); }
char* fileText(char* p, double v) { return writeNumberField(p, v, 14, ' ', 6, false); }

using Write = char* (*)(char*, double);

// One pass of write over all values per iteration, into a buffer that starts
// over when full; in ns per number, against snprintf on the same values.
void benchmarkWrite(benchmark::State& state, const std::string& reference, const std::vector<double>& values,
                    Write write)
{
    std::vector<char> buffer(64 * 1024);
    char* const limit = buffer.data() + buffer.size() - 64;
    LoopClock clock;
    for (auto _ : state) {
        char* p = buffer.data();
        for (const double v : values) {
            p = write(p, v);
            if (p > limit) {
                benchmark::DoNotOptimize(p[-1]);
                p = buffer.data();
            }
        }
        benchmark::DoNotOptimize(p);
    }
    const double count = static_cast<double>(values.size());
    const double ns = clock.nsPerItem(state, count);
    state.counters["ns_per_number"] = ns;
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(values.size()));
    if (write == withSnprintf)
        recordReference(reference, ns);
    else
        setRatio(state, "speedup_vs_snprintf", referenceFigure(reference), ns);
}

void registerWrites(const std::string& name, const std::vector<double>& values)
{
    const std::string reference = "number_text/snprintf/" + name;
    const struct {
        std::string name;
        Write write;
    } writes[] = {{reference, withSnprintf},
                  {"number_text/showpoint_on/" + name, screenText},
                  {"number_text/showpoint_off/" + name, fileText}};
    for (const auto& w : writes)
        benchmark::RegisterBenchmark(w.name.c_str(),
                                     [reference, &values, write = w.write](benchmark::State& state) {
                                         benchmarkWrite(state, reference, values, write);
                                     })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
}

// Element lines of an n x (n + 1) matrix, one matrix per iteration, in ns
// per number.
void benchmarkElementLines(benchmark::State& state, int n)
{
    RandomSystem system(1);
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(n),
                                          std::vector<double>(static_cast<std::size_t>(n) + 1));
    std::vector<double*> pointers;
    for (auto& row : rows) {
        for (double& v : row)
            v = system.next();
        pointers.push_back(row.data());
    }
    ElementLines lines(n, n + 1, ElementTextFormat{14, ' ', 6, true});
    std::size_t bytes = 0;
    LoopClock clock;
    for (auto _ : state)
        lines.writeAll(pointers.data(), n, [&bytes](const std::string& line) { bytes += line.size(); });
    benchmark::DoNotOptimize(bytes);
    state.counters["ns_per_number"] = clock.nsPerItem(state, static_cast<double>(n) * (n + 1));
    state.counters["threads"] = ElementLines::formatThreads();
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    long long count = 2'000'000;
    bool usage = argc % 2 == 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--count") == 0)
            count = std::atoll(argv[i + 1]);
        else
            usage = true;
    }
    if (usage || count < 1) {
        std::fprintf(stderr, "usage: %s [--count N] [--benchmark_...]\n", argv[0]);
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

    registerWrites("uniform", uniform);
    registerWrites("1e-8_to_1e10", spread);
    benchmark::RegisterBenchmark("element_lines/n:2000",
                                 [](benchmark::State& state) { benchmarkElementLines(state, 2000); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    return runBenchmarks();
}
