// How good a solution x of A*x = b is: the figures of the report.
#ifndef GAUSSCO1_ACCURACY_ACCURACY_FIGURES_H
#define GAUSSCO1_ACCURACY_ACCURACY_FIGURES_H

#include <vector>

#include "accuracy/dense_system.h"
#include "accuracy/lu_factors.h"

// The unit roundoff of double, 2^-53.
constexpr double kUnitRoundoff = 0x1p-53;

// LAPACK's tests accept a solution whose scaled residual is below this.
constexpr double kScaledResidualLimit = 30.0;

struct AccuracyFigures {
    int n = 0;
    // ||b - A*x||_inf / (||A||_inf * ||x||_inf * n * eps), the residual
    // computed accurately; 0 when the residual is exactly 0.
    double scaled_residual = 0.0;
    // max_i |r_i| / (|A|*|x| + |b|)_i, Oettli-Prager, 0/0 taken as 0.
    double backward_error = 0.0;
    double reciprocal_condition = 0.0;  // dgecon's estimate of 1/kappa_1(A)
    double condition = 0.0;             // 1 / reciprocal_condition (inf for 0)
    int zero_pivot = 0;                 // column of an exactly zero pivot, or 0
    // kappa_1 * backward error, at least eps: the first-order bound
    // ||dx||/||x|| <~ kappa(A) * omega, since a componentwise backward error
    // omega bounds the normwise one. Inf when x is not finite, A singular,
    // or kappa_1 * omega is 1 or more (no bound at all).
    double forward_error = 0.0;
    double correct_digits = 0.0;  // -log10(forward_error), at least 0

    // The singular warning: an exactly zero pivot, or 1/kappa below eps.
    bool singular() const { return zero_pivot != 0 || !(reciprocal_condition >= kUnitRoundoff); }
    // Not accepted by LAPACK's test (a NaN residual is not accepted either).
    bool residualTooLarge() const { return !(scaled_residual <= kScaledResidualLimit); }
};

// ||r||_inf / (||A||_inf * ||x||_inf * n * eps) for a residual r of x whose
// norm is r_norm; 0 when r_norm is 0.
double scaledResidual(const DenseSystem& system, double r_norm, const std::vector<double>& x);

AccuracyFigures accuracyFigures(const DenseSystem& system, LuFactors& factors, const std::vector<double>& x);

#endif
