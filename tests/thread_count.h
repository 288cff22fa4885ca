// OpenMP's default thread count for the code that takes no count of its own
// (the matrix library's writing, the menu's reading), set for one scope and
// put back after it, so that no test leaks its count into the next.
#ifndef GAUSSCO1_TESTS_THREAD_COUNT_H
#define GAUSSCO1_TESTS_THREAD_COUNT_H

#include <omp.h>

class ScopedThreadCount {
public:
    explicit ScopedThreadCount(int threads) : saved_(omp_get_max_threads()) { omp_set_num_threads(threads); }
    ~ScopedThreadCount() { omp_set_num_threads(saved_); }
    ScopedThreadCount(const ScopedThreadCount&) = delete;
    ScopedThreadCount& operator=(const ScopedThreadCount&) = delete;

private:
    int saved_;
};

#endif
