// LAPACK's QR factorisation of A (dgeqrf, Householder) on a column-major
// copy: backward stable whatever the growth of elimination, so refinement
// falls back on it where LU's factors are too poor to converge (Wilkinson's
// matrix, whose LU grows as 2^(n-1)).
#ifndef GAUSSCO1_ACCURACY_QR_FACTORS_H
#define GAUSSCO1_ACCURACY_QR_FACTORS_H

#include <lapacke.h>

#include <vector>

#include "accuracy/dense_system.h"

class QrFactors {
public:
    explicit QrFactors(const DenseSystem& system);

    // R has an exactly zero diagonal element: there is nothing to solve with.
    bool singular() const { return singular_; }

    // Overwrites v with A^-1 * v = R^-1 Q^T v (dormqr, then dtrtrs). Only
    // when not singular().
    void solveInPlace(std::vector<double>& v) const;

private:
    int n;
    std::vector<double> qr;  // column-major: R above the diagonal, the reflectors below
    std::vector<double> tau;
    bool singular_ = false;
};

#endif
