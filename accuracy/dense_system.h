// A system A*x = b copied out of its matrices into contiguous storage, once,
// for the accuracy computations: A row by row, b and solutions as vectors.
#ifndef GAUSSCO1_ACCURACY_DENSE_SYSTEM_H
#define GAUSSCO1_ACCURACY_DENSE_SYSTEM_H

#include <cstddef>
#include <vector>

#include "matrix/matrix6.h"

struct DenseSystem {
    int n = 0;
    std::vector<double> a;  // n x n, row-major
    std::vector<double> b;  // n

    DenseSystem() = default;
    DenseSystem(int size, std::vector<double> coefficients, std::vector<double> right_side);
    // A is the n x n matrix a, b the column b of n elements.
    DenseSystem(TMatrix<double>& a, TMatrix<double>& b);
    // A and b out of the augmented matrix [A | b], n x (n + 1).
    explicit DenseSystem(TMatrix<double>& a_b);

    const double* row(int i) const { return a.data() + static_cast<std::size_t>(i) * n; }
    double at(int i, int j) const { return a[static_cast<std::size_t>(i) * n + j]; }
};

// The elements of a one-column matrix, and a one-column matrix of a vector.
std::vector<double> columnValues(TMatrix<double>& column);
TMatrix<double> columnMatrix(const std::vector<double>& values);

// max |v_i|; NaN when any element is NaN.
double maxNorm(const std::vector<double>& v);
bool allFinite(const std::vector<double>& v);

// A as LAPACK takes it: column-major, n x n.
std::vector<double> columnMajor(const DenseSystem& system);
// ||A||_inf.
double maxRowSum(const DenseSystem& system);

#endif
