// One test system solved four ways (the program's solver, refinement of its
// solution, LAPACK's dgesv, and refinement of dgesv's solution as --fast
// does it) and measured against its reference solution, with the accuracy
// goals checked.
#ifndef GAUSSCO1_TEST_SYSTEMS_SOLVER_OUTCOME_H
#define GAUSSCO1_TEST_SYSTEMS_SOLVER_OUTCOME_H

#include <cstdint>
#include <string>

#include "test_systems/accuracy_systems.h"

struct SolutionQuality {
    double scaled_residual = 0.0;  // NaN: no solution (dgesv on a singular factorisation)
    double forward_error = 0.0;    // NaN: no reference solution
};

struct SolverOutcome {
    double true_condition = 0.0;  // NaN when not computed (n above the exact reference's limit)
    double estimated_condition = 0.0;
    SolutionQuality solver;
    SolutionQuality refined;
    SolutionQuality lapack;
    double refined_bound = 0.0;   // refinedErrorBound, inf where none
    int refinement_steps = 0;     // on LU's factors
    int qr_refinement_steps = 0;  // on QR's, where LU's did not converge
    // Refinement from LAPACK's solution alone (refineLapackSolution), and
    // the same figures of it.
    SolutionQuality fast;
    double fast_bound = 0.0;
    int fast_steps = 0;
    int fast_qr_steps = 0;
    // Every element of the answer equals the reference rounded to double.
    bool refined_correctly_rounded = false;
    bool fast_correctly_rounded = false;
    bool fast_equals_refined = false;  // bit for bit

    // kappa * eps < 1e-3, with the true kappa_1 where it is known.
    bool wellConditioned() const;
    // Each goal holds where it applies.
    bool conditionGoalMet() const;
    bool refinementGoalMet() const;
    // Refinement from LAPACK's solution: the same goal as refinement's, its
    // bound no less than its true error, and where well conditioned
    // refinement's bits wherever those are correctly rounded.
    bool fastGoalMet() const;
    bool goalsMet() const { return conditionGoalMet() && refinementGoalMet() && fastGoalMet(); }
    // "ok", or which goal is missed.
    std::string goalsText() const;

private:
    bool refinedGoalMet(const SolutionQuality& answer) const;
};

SolverOutcome compareSolvers(SystemKind kind, int n, std::uint64_t seed);

#endif
