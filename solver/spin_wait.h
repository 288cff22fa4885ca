// Waiting for other threads by spinning, then by yielding the processor,
// never sleeping in the kernel, until a condition holds.
//
// The seats of the blocked elimination's panel meet once per pivot step, that
// is thousands of times per second. A thread that sleeps there (as OpenMP's
// barrier does after a short spin) is woken too late on a virtual machine
// whose idle processors are halted: measured, a solve of n = 500 took from
// 0.05 s to 4 s. Yielding keeps a descheduled team member from waiting behind
// a spinning one when the machine is busy.
#ifndef GAUSSCO1_SOLVER_SPIN_WAIT_H
#define GAUSSCO1_SOLVER_SPIN_WAIT_H

#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// The processor's hint that this is a spin loop.
inline void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__) || defined(__arm__)
    __asm__ __volatile__("yield");
#endif
}

// Spins, then yields, until ready() is true.
template <class Ready>
void spinUntil(Ready ready)
{
    constexpr int kSpinsBeforeYield = 4000;
    for (int spins = 0; !ready(); spins++) {
        if (spins < kSpinsBeforeYield)
            spinPause();
        else
            std::this_thread::yield();
    }
}

#endif
