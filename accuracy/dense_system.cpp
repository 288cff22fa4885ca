/*
 * Gives the accuracy code one view of a linear system, whether A sits in a buffer of its own or in
 * the rows of the caller's matrices. The constructors only fill a table of row pointers, and the
 * norms and the column-major copy read A through it. Those passes over A run in OpenMP loops
 * arranged so that the thread count does not change their results.
 */
#include "accuracy/dense_system.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The row pointers are taken from own_a_ after the coefficients have been moved into it, so they
// point at the buffer that the system keeps. For n = 3, row 2 starts at element 6.
DenseSystem::DenseSystem(int size, std::vector<double> coefficients, std::vector<double> right_side)
    : n(size), b(std::move(right_side)), own_a_(std::move(coefficients)), rows_(static_cast<std::size_t>(n))
{
    for (int i = 0; i < n; i++)
        rows_[static_cast<std::size_t>(i)] = own_a_.data() + static_cast<std::size_t>(i) * n;
}

// A matrix's rows are stored each on its own, so row i is the address of its
// first element.
DenseSystem::DenseSystem(TMatrix<double>& as, TMatrix<double>& bs)
    : n(as.getSizeRow()), b(columnValues(bs)), rows_(static_cast<std::size_t>(n))
{
    for (int i = 0; i < n; i++)
        rows_[static_cast<std::size_t>(i)] = &as(i + 1, 1);
}

DenseSystem::DenseSystem(TMatrix<double>& a_b)
    : n(a_b.getSizeRow()), b(static_cast<std::size_t>(n)), rows_(static_cast<std::size_t>(n))
{
    // TMatrix indices start at 1, so column n + 1 is the right-hand side, which is copied while A
    // stays in place.
    for (int i = 0; i < n; i++) {
        rows_[static_cast<std::size_t>(i)] = &a_b(i + 1, 1);
        b[static_cast<std::size_t>(i)] = a_b(i + 1, n + 1);
    }
}

std::vector<double> columnValues(TMatrix<double>& column)
{
    std::vector<double> values(static_cast<std::size_t>(column.getSizeRow()));
    for (std::size_t i = 0; i < values.size(); i++)
        values[i] = column(static_cast<int>(i) + 1, 1);
    return values;
}

TMatrix<double> columnMatrix(const std::vector<double>& values)
{
    TMatrix<double> column(static_cast<int>(values.size()), 1);
    for (std::size_t i = 0; i < values.size(); i++)
        column(static_cast<int>(i) + 1, 1) = values[i];
    return TMatrix<double>(column);
}

double maxNorm(const std::vector<double>& v)
{
    double norm = 0.0;
    for (double value : v) {
        // fmax ignores a NaN operand, so without this early return a NaN would vanish from the
        // norm.
        if (std::isnan(value))
            return value;
        norm = std::fmax(norm, std::fabs(value));
    }
    return norm;
}

bool allFinite(const std::vector<double>& v)
{
    for (double value : v)
        if (!std::isfinite(value))
            return false;
    return true;
}

// Transposed in tiles, so that both sides stay in cache.
std::vector<double> columnMajor(const DenseSystem& system, double scale)
{
    const int n = system.n;
    const int tile = 64;
    std::vector<double> out(static_cast<std::size_t>(n) * n);
#pragma omp parallel for schedule(static)
    // Each thread takes whole bands of output columns, so no two write the same element. For n =
    // 100 the bands are columns 0 to 63 and 64 to 99.
    for (int j0 = 0; j0 < n; j0 += tile)
        for (int i0 = 0; i0 < n; i0 += tile)
            for (int j = j0; j < std::min(j0 + tile, n); j++)
                for (int i = i0; i < std::min(i0 + tile, n); i++)
                    out[static_cast<std::size_t>(j) * n + i] = system.at(i, j) * scale;
    return out;
}

// The rows summed on all threads, each in column order; their maximum taken
// in row order, as one thread takes it.
double maxRowSum(const DenseSystem& system, double scale)
{
    std::vector<double> sums(static_cast<std::size_t>(system.n));
#pragma omp parallel for schedule(static)
    for (int i = 0; i < system.n; i++) {
        const double* row = system.row(i);
        double sum = 0.0;
        // Scaling comes before the addition, since a sum that had already overflowed could not be
        // scaled back.
        for (int j = 0; j < system.n; j++)
            sum += std::fabs(row[j] * scale);
        sums[static_cast<std::size_t>(i)] = sum;
    }
    double norm = 0.0;
    for (double sum : sums)
        norm = std::fmax(norm, sum);
    return norm;
}

// Callers pass the result to downScaleExponent: a largest element of 12 gives exponent 3, and 12 /
// 8 = 1.5.
double maxAbs(const DenseSystem& system)
{
    double largest = 0.0;
#pragma omp parallel for schedule(static) reduction(max : largest)
    for (int i = 0; i < system.n; i++)
        for (int j = 0; j < system.n; j++)
            largest = std::max(largest, std::fabs(system.at(i, j)));
    return largest;
}
