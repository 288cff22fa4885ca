// The random systems of the benchmarks: coefficients and right-hand side
// uniform in (-1, 1), reproducible from a seed. Such systems have a usable
// pivot in every column, so the solver prints nothing on them.
#ifndef GAUSSCO1_BENCH_RANDOM_SYSTEM_H
#define GAUSSCO1_BENCH_RANDOM_SYSTEM_H

#include <cstdint>
#include <random>

class RandomSystem {
public:
    explicit RandomSystem(std::uint64_t seed) : random(seed), value(-1.0, 1.0) {}

    // The elements of the augmented matrix [A | b], row by row.
    double next() { return value(random); }

private:
    std::mt19937_64 random;
    std::uniform_real_distribution<double> value;
};

#endif
