// What a running elimination tells its caller, through the caller's options:
// the step it has reached and each column without a usable pivot.
#ifndef GAUSSCO1_SOLVER_SOLVE_OBSERVER_H
#define GAUSSCO1_SOLVER_SOLVE_OBSERVER_H

#include <cmath>
#include <vector>

#include "solver/solve_system.h"

class SolveObserver {
public:
    explicit SolveObserver(const SolveOptions& options) : options_(options) {}

    // Only one thread at a time calls these, in the order of the steps.
    void step(int k, int n)
    {
        if (options_.progress != nullptr)
            options_.progress->setStep(k, n);
    }
    void singularColumn(int k)
    {
        singular_columns.push_back(k);
        if (options_.on_singular_column)
            options_.on_singular_column(k);
    }

    // The pivot of step k, as read before its row is divided by it. One that
    // is not finite while every column before k had its pivot can come from
    // finite data only by overflow (NaN, at the first column without a pivot,
    // from a row that an earlier overflow filled with NaN).
    void pivot(int k, double lead)
    {
        if (!std::isfinite(lead) && !overflowed && (singular_columns.empty() || singular_columns.front() == k))
            overflowed = true;
    }

    std::vector<int> singular_columns;
    bool overflowed = false;

private:
    const SolveOptions& options_;
};

#endif
