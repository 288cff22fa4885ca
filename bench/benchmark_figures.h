// What the in-process benchmarks add to Google Benchmark: their figures per
// item from the wall time of the timing loop, the figures of the references
// that later benchmarks of the same run are set against, and a wrong result
// that fails the whole run.
//
// Google Benchmark runs the benchmarks in the order they were registered, so
// a reference registered before the benchmarks measured against it has its
// figure recorded by the time they report.
#ifndef GAUSSCO1_BENCH_BENCHMARK_FIGURES_H
#define GAUSSCO1_BENCH_BENCHMARK_FIGURES_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

// Wall time from just before a benchmark's timing loop.
class LoopClock {
public:
    LoopClock() : start(std::chrono::steady_clock::now()) {}

    // Nanoseconds per item after the loop, with items_per_iteration items in
    // each of the state's iterations.
    double nsPerItem(const benchmark::State& state, double items_per_iteration) const
    {
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        return ns / (static_cast<double>(state.iterations()) * items_per_iteration);
    }

private:
    std::chrono::steady_clock::time_point start;
};

inline std::map<std::string, double>& referenceFigures()
{
    static std::map<std::string, double> figures;
    return figures;
}

inline void recordReference(const std::string& name, double figure) { referenceFigures()[name] = figure; }

inline std::optional<double> referenceFigure(const std::string& name)
{
    const auto found = referenceFigures().find(name);
    if (found == referenceFigures().end())
        return std::nullopt;
    return found->second;
}

// Counter `counter` = numerator / denominator, when the reference that gives
// one of them ran (a filter may have left it out).
inline void setRatio(benchmark::State& state, const char* counter, std::optional<double> numerator,
                     std::optional<double> denominator)
{
    if (numerator && denominator && *denominator > 0)
        state.counters[counter] = *numerator / *denominator;
}

inline bool& aResultWasWrong()
{
    static bool wrong = false;
    return wrong;
}

// The benchmark's figures are withheld, the message is printed in their
// place, and the run ends in failure.
inline void reportWrongResult(benchmark::State& state, const std::string& message)
{
    aResultWasWrong() = true;
    state.SkipWithError(message.c_str());
}

// Runs the benchmarks that the command line selects; 1 if any of them
// computed a wrong result.
inline int runBenchmarks()
{
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return aResultWasWrong() ? 1 : 0;
}

#endif
