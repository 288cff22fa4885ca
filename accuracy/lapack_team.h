// The threads of the accuracy work. LAPACK here is OpenBLAS's OpenMP build,
// which takes its thread count from the OpenMP count of the thread that
// calls it, as do the loops of the copies and residuals; none of them takes
// a count. So each piece of the work sets that count, the calling thread's
// own (libgomp keeps one for each thread), to the one it is given for the
// library's own loops (whose bits do not depend on it), and puts the
// caller's back after it; LAPACK's calls themselves run on one thread
// (SerialLapack). No other thread's count changes, so a solve may run beside
// the work. (The work stays on the calling thread, whose OpenMP team exists
// already: a thread of its own would start a team of its own, which a tight
// limit on the address space refuses.)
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

// Half of OpenMP's default count, at least one: the count when the caller
// names none.
inline int halfOfDefaultThreads() { return std::max(1, omp_get_max_threads() / 2); }

// The calling thread's OpenMP count set to `count` while it lives, then the
// caller's again.
class ThisThreadsCount {
public:
    explicit ThisThreadsCount(int count) : caller_(omp_get_max_threads()) { omp_set_num_threads(std::max(1, count)); }
    ~ThisThreadsCount() { omp_set_num_threads(caller_); }
    ThisThreadsCount(const ThisThreadsCount&) = delete;
    ThisThreadsCount& operator=(const ThisThreadsCount&) = delete;

private:
    int caller_;
};

// work() with `threads` OpenMP threads on the calling thread.
template <class Work>
auto onLapackTeam(int threads, Work work) -> decltype(work())
{
    const ThisThreadsCount count(threads);
    return work();
}

// LAPACK on one thread while it lives, on the thread of the work: OpenBLAS
// shares a factorisation's work out by the thread count, and its factors,
// the condition estimate and refinement's last bits would follow -j. On one
// thread they are the same for every -j and every run on one machine.
class SerialLapack : public ThisThreadsCount {
public:
    SerialLapack() : ThisThreadsCount(1) {}
};

#endif
