// A system A*x = b as the accuracy computations read it: A row by row, b and
// solutions as vectors. A built from matrices is seen in their rows, not
// copied, so the accuracy work adds no copy of A to the one the program
// holds: the matrices must outlive the system, unchanged.
#ifndef GAUSSCO1_ACCURACY_DENSE_SYSTEM_H
#define GAUSSCO1_ACCURACY_DENSE_SYSTEM_H

#include <cmath>
#include <cstddef>
#include <vector>

#include "matrix/matrix6.h"

class DenseSystem {
public:
    int n = 0;
    std::vector<double> b;  // n

    DenseSystem() = default;
    // A of its own: the n x n coefficients row by row.
    DenseSystem(int size, std::vector<double> coefficients, std::vector<double> right_side);
    // A is the n x n matrix a, b the column b of n elements.
    DenseSystem(TMatrix<double>& a, TMatrix<double>& b);
    // A and b out of the augmented matrix [A | b], n x (n + 1).
    explicit DenseSystem(TMatrix<double>& a_b);

    // A move keeps the rows where they are; a copy would have to re-point them.
    DenseSystem(DenseSystem&&) = default;
    DenseSystem& operator=(DenseSystem&&) = default;
    DenseSystem(const DenseSystem&) = delete;
    DenseSystem& operator=(const DenseSystem&) = delete;

    const double* row(int i) const { return rows_[static_cast<std::size_t>(i)]; }
    double at(int i, int j) const { return row(i)[j]; }

private:
    std::vector<double> own_a_;        // A, when it is the system's own
    std::vector<const double*> rows_;  // row i of A, n elements
};

// The elements of a one-column matrix, and a one-column matrix of a vector.
std::vector<double> columnValues(TMatrix<double>& column);
TMatrix<double> columnMatrix(const std::vector<double>& values);

// max |v_i|; NaN when any element is NaN.
double maxNorm(const std::vector<double>& v);
bool allFinite(const std::vector<double>& v);

// A as LAPACK takes it: column-major, n x n; each element times scale (a
// power of two) where given.
std::vector<double> columnMajor(const DenseSystem& system, double scale = 1.0);
// ||A||_inf, of A times scale (a power of two) where given.
double maxRowSum(const DenseSystem& system, double scale = 1.0);
// max |a_ij|.
double maxAbs(const DenseSystem& system);
// The exponent e of the power of two that brings largest (a finite max |v|)
// into [1, 2), or 0 where it is below 2: v * 2^-e neither overflows nor
// scales up.
inline int downScaleExponent(double largest) { return largest >= 2.0 ? std::ilogb(largest) : 0; }

#endif
