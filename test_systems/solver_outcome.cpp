/*
 * Builds one test system, solves it four ways and judges the answers against a reference solution.
 * compareSolvers fills a SolverOutcome with errors, bounds, step counts and bitwise comparisons,
 * and the goal methods then only read those fields. NaN marks a figure that does not exist, and
 * the goal methods test for it before choosing which figures to compare. The order inside
 * compareSolvers matters, because refinement may give up the LU factors it is handed.
 */
#include "test_systems/solver_outcome.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <streambuf>

#include "accuracy/accuracy_figures.h"
#include "accuracy/lu_factors.h"
#include "accuracy/refinement.h"
#include "solver/linear_solve.h"

namespace {

// The solver's console lines for columns without a usable pivot are not
// wanted in the table.
class Discard : public std::streambuf {
protected:
    // Returning the character reports success; end-of-file here would put the stream in a failed
    // state.
    int overflow(int c) override { return c; }
};

std::vector<double> programSolution(const DenseSystem& system)
{
    TMatrix<double> a(system.n, system.n), b(system.n, 1);
    for (int i = 0; i < system.n; i++) {
        // TMatrix counts rows and columns from 1, DenseSystem from 0.
        for (int j = 0; j < system.n; j++)
            a(i + 1, j + 1) = system.at(i, j);
        b(i + 1, 1) = system.b[i];
    }
    Discard discard;
    std::streambuf* screen = std::cout.rdbuf(&discard);
    TMatrix<double> x = linearSolveGaussColLead(a, b);
    // std::cout holds a bare pointer to discard, so the old buffer must be back before discard is
    // destroyed at return.
    std::cout.rdbuf(screen);
    return columnValues(x);
}

SolutionQuality quality(const DenseSystem& system, LuFactors& factors, const std::vector<double>& x,
                        const ReferenceSolution& reference)
{
    SolutionQuality q;
    q.scaled_residual = accuracyFigures(system, factors, x).scaled_residual;
    q.forward_error = reference.known ? forwardError(x, reference.x) : std::numeric_limits<double>::quiet_NaN();
    return q;
}

// Bit for bit, NaNs and the sign of zero included.
bool sameBits(const std::vector<double>& x, const std::vector<double>& y)
{
    // The empty test keeps memcmp from being given the null pointers that empty vectors may
    // return.
    return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0);
}

const double kWellConditioned = 1e-3;
const double kRefinedForwardError = 4 * kUnitRoundoff;

}  // namespace

bool SolverOutcome::wellConditioned() const
{
    // An infinite estimate makes the product infinite, so such a system counts as ill-conditioned.
    const double condition = std::isnan(true_condition) ? estimated_condition : true_condition;
    return condition * kUnitRoundoff < kWellConditioned;
}

bool SolverOutcome::conditionGoalMet() const
{
    if (!wellConditioned() || std::isnan(true_condition))
        return true;
    // Within a factor of ten either way: for a true value of 1e6, estimates from 1e5 to 1e7 pass.
    return estimated_condition <= 10 * true_condition && estimated_condition >= true_condition / 10;
}

bool SolverOutcome::refinementGoalMet() const { return refinedGoalMet(refined); }

// Well-conditioned systems with a reference face a fixed limit; the others need only be no worse
// than dgesv, by forward error if there is one, else by residual. A NaN residual in the answer
// fails that last comparison.
bool SolverOutcome::refinedGoalMet(const SolutionQuality& answer) const
{
    if (wellConditioned() && !std::isnan(answer.forward_error))
        return answer.forward_error <= kRefinedForwardError;
    if (std::isnan(lapack.scaled_residual))
        return true;  // dgesv gives no solution at all
    if (!std::isnan(answer.forward_error))
        return answer.forward_error <= lapack.forward_error;
    return answer.scaled_residual <= lapack.scaled_residual;
}

bool SolverOutcome::fastGoalMet() const
{
    const bool bound_holds = std::isnan(fast.forward_error) || fast.forward_error <= fast_bound;
    // Where kappa * eps is not small the two starts may end one ulp apart:
    // counted by the benchmark, not a goal.
    const bool same_where_rounded = !wellConditioned() || !refined_correctly_rounded || fast_equals_refined;
    // Equal bits are demanded only if the system is well conditioned and the refined answer is
    // correctly rounded.
    return refinedGoalMet(fast) && bound_holds && same_where_rounded;
}

std::string SolverOutcome::goalsText() const
{
    std::string text;
    if (!conditionGoalMet())
        text += " KAPPA";
    if (!refinementGoalMet())
        text += wellConditioned() ? " REFINE>4eps" : " REFINE>DGESV";
    if (!fastGoalMet())
        text += " FAST";
    // Each missed goal brings its own leading space, giving for example "MISSED: KAPPA FAST".
    return text.empty() ? (wellConditioned() ? "ok" : "ok (ill-cond.)") : "MISSED:" + text;
}

SolverOutcome compareSolvers(SystemKind kind, int n, std::uint64_t seed)
{
    const DenseSystem system = makeSystem(kind, n, seed);
    const ReferenceSolution reference = referenceSolution(system, n <= kExactReferenceMaxSize);
    LuFactors factors(system);

    SolverOutcome outcome;
    outcome.true_condition = reference.condition;
    const double rcond = factors.reciprocalCondition();
    // A zero or NaN rcond fails the comparison and becomes infinity.
    outcome.estimated_condition = rcond > 0.0 ? 1.0 / rcond : std::numeric_limits<double>::infinity();

    const std::vector<double> program_x = programSolution(system);
    outcome.solver = quality(system, factors, program_x, reference);

    if (factors.zeroPivot() == 0) {
        std::vector<double> lapack_x = system.b;
        factors.solveInPlace(lapack_x);
        outcome.lapack = quality(system, factors, lapack_x, reference);
    } else {
        // refinedGoalMet reads this NaN residual as having no dgesv answer to beat.
        outcome.lapack.scaled_residual = outcome.lapack.forward_error = std::numeric_limits<double>::quiet_NaN();
    }

    // Last: refinement may free the factors for QR's copy, so --fast's has
    // factors of its own, the same bits.
    LuFactors fast_factors(system);
    const Refinement fast = refineLapackSolution(system, fast_factors);
    // Measured with factors, which no refinement has used yet, as fast_factors may have been
    // freed.
    outcome.fast = quality(system, factors, fast.x, reference);
    outcome.fast_bound = refinedErrorBound(fast, outcome.estimated_condition, n);
    outcome.fast_steps = static_cast<int>(fast.corrections.size());
    outcome.fast_qr_steps = static_cast<int>(fast.qr_corrections.size());

    const Refinement refinement = refineSolution(system, factors, program_x);
    outcome.refined = quality(system, factors, refinement.x, reference);
    outcome.refined_bound = refinedErrorBound(refinement, outcome.estimated_condition, n);
    outcome.refinement_steps = static_cast<int>(refinement.corrections.size());
    outcome.qr_refinement_steps = static_cast<int>(refinement.qr_corrections.size());

    // Without a reference this stays false, which also lifts fastGoalMet's demand for equal bits.
    outcome.refined_correctly_rounded = reference.known && sameBits(refinement.x, reference.x);
    outcome.fast_correctly_rounded = reference.known && sameBits(fast.x, reference.x);
    outcome.fast_equals_refined = sameBits(fast.x, refinement.x);
    return outcome;
}
