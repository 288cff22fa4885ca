// The residual r = b - A*x in twice the working precision (Dot2), rounded to
// double once per element, with the row magnitudes (|A|*|x| + |b|)_i that the
// componentwise backward error divides by.
#ifndef GAUSSCO1_ACCURACY_ACCURATE_RESIDUAL_H
#define GAUSSCO1_ACCURACY_ACCURATE_RESIDUAL_H

#include <vector>

#include "accuracy/dense_system.h"

struct Residual {
    std::vector<double> r;          // b - A*x, each element as if computed exactly and rounded
    std::vector<double> magnitude;  // (|A|*|x| + |b|)_i, in plain double
};

// Rows are shared out over the OpenMP threads.
Residual accurateResidual(const DenseSystem& system, const std::vector<double>& x);

// The same for A * 2^-a_exponent, x * 2^-x_exponent and b * 2^-(a_exponent
// + x_exponent), exponents from 0 to 1023: the residual and magnitudes of A
// and x scaled by powers of two, in double's range where those of A and x
// overflow. Elements that the scaling takes below double's normal range lose
// their last bits.
Residual accurateResidual(const DenseSystem& system, const std::vector<double>& x, int a_exponent, int x_exponent);

// The residual r of accurateResidual; where one of its sums overflowed (x
// finite), from A and x scaled by powers of two and scaled back, so that it is
// finite wherever r is. (Windows's product split overflows beyond 2^995.)
std::vector<double> residualInRange(const DenseSystem& system, const std::vector<double>& x);

#endif
