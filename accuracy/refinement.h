// Iterative refinement with the residual in twice the working precision:
// accurate to about the last bit of double whenever kappa * eps is well
// below 1, and never worse than the iterate it starts from.
#ifndef GAUSSCO1_ACCURACY_REFINEMENT_H
#define GAUSSCO1_ACCURACY_REFINEMENT_H

#include <vector>

#include "accuracy/dense_system.h"
#include "accuracy/lu_factors.h"

struct Refinement {
    // The iterate that the factors find most accurate: the one whose
    // correction (LU)^-1 (b - A*x) is the smallest.
    std::vector<double> x;
    bool started_from_lapack = false;  // LAPACK's solution was the better start
    // ||d||_inf / ||x||_inf of each iterate's correction d, in order, the
    // start's first; each but the last was applied to give the next iterate.
    // Empty when there was nothing to refine.
    std::vector<double> corrections;
    // The same on QR's factors, where refinement on LU's did not converge;
    // else empty.
    std::vector<double> qr_corrections;
};

// At most this many residuals and corrections are computed, on each of the
// two factorisations.
constexpr int kMaxRefinementSteps = 10;

// Refinement on LU's factors has converged when its best correction is at
// most this relative to ||x||, and its scaled residual is accepted.
constexpr double kConvergedCorrection = 0x1p-51;  // 4 eps

// Starts from program_x, or from LAPACK's own solution with the same factors
// where program_x is not finite or has the larger correction; then repeats
// r = b - A*x (accurately), A*d = r, x = x + d until the correction stops
// shrinking by half, a correction below eps * ||x||_inf has been applied, or
// kMaxRefinementSteps corrections have been computed.
//
// The iterates are ranked by their corrections, not by ||b - A*x||: on an
// ill-conditioned A an iterate whose error lies along A's small singular
// directions has the smaller residual and yet the larger error, while the
// correction estimates the error itself.
//
// Where that has not converged (see kConvergedCorrection), the same again on
// LAPACK's QR factors of A, from the best LU iterate or QR's own solution,
// whichever QR's correction finds better: LU's factors of a matrix with
// large growth can be too poor to converge on, QR's cannot.
//
// With an exactly zero pivot there is nothing to solve with, and program_x
// comes back as it is.
Refinement refineSolution(const DenseSystem& system, const LuFactors& factors, const std::vector<double>& program_x);

#endif
