/*
 * Keeps one process-wide progress fraction, overwritten at each setSolveStep call.
 */
#include "solver/solve_progress.h"

#include <atomic>

namespace {

std::atomic<double> done{0.0};

}  // namespace

void setSolveStep(int k, int n)
{
    double left = n > 0 ? static_cast<double>(n - k + 1) / n : 0.0;
    // At step 6 of 10, left is 0.5, so 0.875 is stored.
    done.store(1.0 - left * left * left, std::memory_order_relaxed);
}

double solveProgress() { return done.load(std::memory_order_relaxed); }
