// The threads of the accuracy work. LAPACK here is OpenBLAS's OpenMP build,
// which takes its thread count from the OpenMP count of the thread that
// calls it, as do the loops of the copies and residuals; none of them takes
// a count. So each piece of the work runs on a thread started for it, whose
// OpenMP count is the one asked for: the caller's own count is never
// changed, and a solve may run beside it.
//
// Why fewer threads than the solver's: OpenBLAS's factorisations run many
// short parallel regions, and between them libgomp's threads spin; on a
// machine whose cores other work also wants, a full team spins against its
// own stragglers (dgetrf at n = 2000 took 0.5 s instead of 0.05 s). Half the
// team costs about 5 ms on an idle machine and keeps that away. (The wait
// policy cannot be set for this work alone: libgomp reads OMP_WAIT_POLICY
// once, at start, and passive waiting slows the solver's own team.)
#ifndef GAUSSCO1_ACCURACY_LAPACK_TEAM_H
#define GAUSSCO1_ACCURACY_LAPACK_TEAM_H

#include <omp.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>
#include <utility>

// Half of OpenMP's default count, at least one: the count when the caller
// names none.
inline int halfOfDefaultThreads() { return std::max(1, omp_get_max_threads() / 2); }

// work() on a thread of its own with `threads` OpenMP threads; its result,
// or its exception, comes back to the caller.
template <class Work>
auto onLapackTeam(int threads, Work work) -> decltype(work())
{
    std::optional<decltype(work())> result;
    std::exception_ptr failure;
    std::jthread([&] {
        omp_set_num_threads(std::max(1, threads));
        try {
            result.emplace(work());
        } catch (...) {
            failure = std::current_exception();
        }
    }).join();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

#endif
