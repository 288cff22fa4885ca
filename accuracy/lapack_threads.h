// The OpenMP thread count while the accuracy library works: a count of the
// caller's choosing, or half of the caller's own, for the library's own loops
// (the copies, sums and residuals, whose bits do not depend on it); LAPACK's
// calls themselves run on one thread (SerialLapack). OpenBLAS's factorisations
// run many short parallel regions, and between them libgomp's threads spin;
// on a machine whose cores other work also wants, a full team spins against
// its own stragglers and dgetrf at n = 2000 took 0.5 s instead of 0.05 s. Half the team costs about 5 ms on an
// idle machine and keeps that away. (The wait policy cannot be set for this
// phase alone: libgomp reads OMP_WAIT_POLICY once, at start, and passive
// waiting slows the solver's own team.)
#ifndef GAUSSCO1_ACCURACY_LAPACK_THREADS_H
#define GAUSSCO1_ACCURACY_LAPACK_THREADS_H

#include <omp.h>

#include <algorithm>

class LapackThreads {
public:
    // threads: 0 for half the caller's.
    explicit LapackThreads(int threads = 0) : caller_(omp_get_max_threads())
    {
        omp_set_num_threads(std::max(1, threads > 0 ? threads : caller_ / 2));
    }
    ~LapackThreads() { omp_set_num_threads(caller_); }
    LapackThreads(const LapackThreads&) = delete;
    LapackThreads& operator=(const LapackThreads&) = delete;

private:
    int caller_;
};

// LAPACK on one thread while it lives, whatever the count around it:
// OpenBLAS shares a factorisation's work out by the thread count, and its
// factors, the condition estimate and refinement's last bits would follow
// -j. On one thread they are the same for every -j and every run on one
// machine.
class SerialLapack {
public:
    SerialLapack() : caller_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~SerialLapack() { omp_set_num_threads(caller_); }
    SerialLapack(const SerialLapack&) = delete;
    SerialLapack& operator=(const SerialLapack&) = delete;

private:
    int caller_;
};

#endif
