// The figure that the benchmarks timed by hand quote from their repeated runs.
#ifndef GAUSSCO1_BENCH_MEDIAN_H
#define GAUSSCO1_BENCH_MEDIAN_H

#include <algorithm>
#include <cstddef>
#include <vector>

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

#endif
