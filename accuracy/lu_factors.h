// LAPACK's LU factorisation of A (dgetrf, partial pivoting) on a column-major
// copy, made once and shared by everything that needs A's inverse: the
// condition estimate (dgecon) and the solves of refinement (dgetrs).
#ifndef GAUSSCO1_ACCURACY_LU_FACTORS_H
#define GAUSSCO1_ACCURACY_LU_FACTORS_H

#include <lapacke.h>

#include <vector>

#include "accuracy/dense_system.h"

class LuFactors {
public:
    explicit LuFactors(const DenseSystem& system);

    int size() const { return n; }
    // 0, or the first (1-based) column whose pivot came out exactly zero:
    // then U is singular and there is nothing to solve with.
    int zeroPivot() const { return zero_pivot; }
    double normOne() const { return norm_one; }  // ||A||_1 of the matrix factored (below)

    // The reciprocal of the estimated condition number 1/(||A||_1 ||A^-1||_1),
    // by the Hager-Higham estimator of dgecon; 0 for an exactly zero pivot.
    // Estimated on the first call, then remembered.
    double reciprocalCondition();

    // Overwrites v with A^-1 * v. Only when zeroPivot() is 0 and the
    // factors are held.
    void solveInPlace(std::vector<double>& v) const;

    // Frees the factors, which nothing will solve with any more, so that
    // their memory serves another copy of A (QR's). The condition estimate
    // is made first and kept: the figures stay the same.
    void release();
    bool holdsFactors() const { return !lu.empty(); }

    // The factors are of A * 2^-scaleExponent(): 0, but where an element of
    // A's factors or its norm overflowed, so much that A's largest element
    // comes into [1, 2).
    int scaleExponent() const { return scale_exponent; }

private:
    void factor();

    int n;
    std::vector<double> lu;  // column-major
    std::vector<lapack_int> pivots;
    int zero_pivot = 0;
    double norm_one = 0.0;
    bool condition_known = false;
    double rcond = 0.0;
    int scale_exponent = 0;
};

#endif
