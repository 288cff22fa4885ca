// Waiting for other threads by spinning, then by yielding the processor,
// never sleeping in the kernel: a wait until a condition holds, and a barrier.
//
// The blocked elimination meets at a barrier twice per pivot step, that is
// thousands of times per second. A thread that sleeps there (as OpenMP's
// barrier does after a short spin) is woken too late on a virtual machine
// whose idle processors are halted: measured, a solve of n = 500 took from
// 0.05 s to 4 s. Yielding keeps a descheduled team member from waiting behind
// a spinning one when the machine is busy.
#ifndef GAUSSCO1_SOLVER_SPIN_BARRIER_H
#define GAUSSCO1_SOLVER_SPIN_BARRIER_H

#include <atomic>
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

class SpinBarrier {
public:
    // Only while no thread is at the barrier: before its first use, or
    // between two uses that the caller keeps apart otherwise.
    void setCount(int count) { expected = count; }

    // Returns when all `count` threads have called it. Whatever a thread
    // wrote before the call is visible to every thread after it.
    void wait()
    {
        const unsigned phase = generation.load(std::memory_order_relaxed);
        if (arrived.fetch_add(1, std::memory_order_acq_rel) + 1 == expected) {
            arrived.store(0, std::memory_order_relaxed);
            generation.store(phase + 1, std::memory_order_release);
            return;
        }
        spinUntil([&] { return generation.load(std::memory_order_acquire) != phase; });
    }

private:
    alignas(64) std::atomic<int> arrived{0};
    alignas(64) std::atomic<unsigned> generation{0};
    int expected = 1;
};

#endif
