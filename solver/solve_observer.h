// What a running elimination tells its caller, through the caller's options:
// the step it has reached and each column without a usable pivot.
#ifndef GAUSSCO1_SOLVER_SOLVE_OBSERVER_H
#define GAUSSCO1_SOLVER_SOLVE_OBSERVER_H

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

    std::vector<int> singular_columns;

private:
    const SolveOptions& options_;
};

#endif
