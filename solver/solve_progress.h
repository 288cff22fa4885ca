// How far one solve has come, for a progress display. The elimination is
// nearly all of a solve's work, and step k of n leaves ((n - k + 1) / n)^3 of
// it to do.
#ifndef GAUSSCO1_SOLVER_SOLVE_PROGRESS_H
#define GAUSSCO1_SOLVER_SOLVE_PROGRESS_H

#include <atomic>

class SolveProgress {
public:
    // Called by the elimination at the start of step k of n (k = 1 starts it).
    void setStep(int k, int n)
    {
        const double left = n > 0 ? static_cast<double>(n - k + 1) / n : 0.0;
        done_.store(1.0 - left * left * left, std::memory_order_relaxed);
    }

    // The share of the elimination's work done, 0 to 1; any thread may ask.
    double share() const { return done_.load(std::memory_order_relaxed); }

private:
    std::atomic<double> done_{0.0};
};

#endif
