#include "dense_system.h"

#include <cmath>
#include <utility>

DenseSystem::DenseSystem(int size, std::vector<double> coefficients, std::vector<double> right_side)
    : n(size), a(std::move(coefficients)), b(std::move(right_side))
{
}

DenseSystem::DenseSystem(TMatrix<double>& as, TMatrix<double>& bs)
    : n(as.getSizeRow()), a(static_cast<std::size_t>(n) * n), b(columnValues(bs))
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            a[static_cast<std::size_t>(i) * n + j] = as(i + 1, j + 1);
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
