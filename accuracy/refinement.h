// Iterative refinement with the residual in twice the working precision:
// accurate to about the last bit of double whenever kappa * eps is well
// below 1, and never worse than the solution it is given by the measure it
// ranks its iterates by (below).
#ifndef GAUSSCO1_ACCURACY_REFINEMENT_H
#define GAUSSCO1_ACCURACY_REFINEMENT_H

#include <vector>

#include "accuracy/dense_system.h"
#include "accuracy/lu_factors.h"

struct Refinement {
    // The answer: the best-ranked iterate, with its correction applied when
    // that correction is the last one computed and steady (below).
    std::vector<double> x;
    bool started_from_lapack = false;  // LAPACK's solution was the better start
    // ||d||_inf / ||x||_inf of each iterate's correction d, in order, the
    // start's first. Empty when there was nothing to refine.
    std::vector<double> corrections;
    // The same on QR's factors, where refinement on LU's did not converge;
    // else empty.
    std::vector<double> qr_corrections;
    // The answer's correction is a few ulps of it and its scaled residual is
    // accepted (see kConvergedCorrection), on LU's factors or on QR's.
    bool converged = false;
    // The answer ends its sequence of corrections, each of which shrank by
    // half or more, and its own correction was applied: the corrections then
    // bound the error (refinedErrorBound).
    bool steady = false;
};

// At most this many residuals and corrections are computed, on each of the
// two factorisations.
constexpr int kMaxRefinementSteps = 10;

// An answer's elements below the last bit of ||x||_inf are set to 0 where
// the residual then stays within this many unit roundoffs of |A|*|x| in
// every row (see refineSolution): the residual of the exact answer rounded
// is within 1, and 4 leaves room for each element of it to be 2 ulps off,
// as a converged answer's correction may be 4 eps.
constexpr double kZeroResidual = 4.0;

// Refinement has converged when the answer's correction is at most this
// relative to ||x||, and its scaled residual is accepted.
constexpr double kConvergedCorrection = 0x1p-51;  // 4 eps

// The rule. An iterate x is measured by the relative size ||d||_inf /
// ||x||_inf of its correction d = A^-1 (b - A*x) (the residual accurate, the
// solve on the factors in use), the figure the report prints for each step:
// d estimates x's error. Of iterates equal by the measure, the earlier is
// kept, so a later one replaces the start only where it is strictly better.
//
// On LU's factors: the start is program_x, or LAPACK's own solution where
// that is strictly better (program_x not finite, say). From the start on,
// x = x + d, each new iterate measured, until
//   - a correction is exactly 0 (x is the exact answer),
//   - a correction is at most eps (relative): below the last bit of x's
//     largest element, it is applied and refinement ends there,
//   - a correction did not shrink to half the one before it, or
//   - kMaxRefinementSteps corrections have been computed.
// The answer is the best-ranked iterate; where the corrections shrank by half
// at every step up to it and it is the last one measured, its own correction
// is applied too (it is the step refinement would take next, and smaller
// than every step before it), so that no computed correction is thrown away.
// Then one more candidate: that answer with each element set to 0 that is
// no larger than the correction just applied to it and lies below
// eps * ||x||_inf (what is left there is the correction's own error, which
// later steps only shrink by kappa * eps); it is measured, taken where
// strictly better, and its own correction applied; and so again while that
// finds such elements and gains, within kMaxRefinementSteps. So an exactly
// representable answer, zeros included, comes out exact. Last, where the
// answer is steady or converged, its elements below eps * ||x||_inf are set
// to 0 if the residual (accurate) stays within kZeroResidual * eps *
// (|A|*|x|)_i in every row i: then setting them to 0 is a change of A and b
// at the level of rounding, and where the exact answer has zeros beside
// elements that are not representable (whose corrections never vanish, so
// that no candidate above gains), they come out exact.
//
// The iterates are ranked by their corrections, not by ||b - A*x||: on an
// ill-conditioned A an iterate whose error lies along A's small singular
// directions has the smaller residual and yet the larger error, while the
// correction estimates the error itself.
//
// Where that has not converged, the same again on LAPACK's QR factors of A
// (LU's factors of a matrix with large growth can be too poor to converge
// on, QR's cannot), and QR's measure decides: the start is the best of
// program_x, LU's answer and QR's own solution, in that order, so the answer
// is never worse than program_x by the measure of the factors that chose it.
//
// With an exactly zero pivot there is nothing to solve with, and program_x
// comes back as it is.
Refinement refineSolution(const DenseSystem& system, LuFactors& factors, const std::vector<double>& program_x);

// The same rule with no solution of the program's: from LAPACK's own
// solution on factors, and on QR's from LU's answer and QR's own. With an
// exactly zero pivot every element of x is NaN; where LAPACK's solution is
// not finite, it comes back as it is.
Refinement refineLapackSolution(const DenseSystem& system, LuFactors& factors);

// The bound on ||x - x_exact||_inf / ||x||_inf that converged refinement
// proves, as LAPACK's extra-precise refinement (dgerfsx) gives it: the last
// correction over 1 - rho, rho the largest ratio of a correction to the one
// before it, and at least max(10, sqrt(n)) * eps. Trusted only where the
// corrections shrank steadily (Refinement::steady) and kappa_1 * n * eps < 1
// (LAPACK's limit); infinite elsewhere.
double refinedErrorBound(const Refinement& refinement, double condition, int n);

#endif
