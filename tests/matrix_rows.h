// Matrices written as tables of rows in the library's tests: a matrix gets its
// shape and values from one, and its shape and values are read back as one.
#ifndef GAUSSCO1_TESTS_MATRIX_ROWS_H
#define GAUSSCO1_TESTS_MATRIX_ROWS_H

#include <vector>

#include "matrix/matrix6.h"

using Matrix = TMatrix<double>;
using Rows = std::vector<std::vector<double>>;
using Codes = std::vector<int>;

// Gives a the shape and the values of rows (no rows: empty).
inline void setRows(Matrix& a, const Rows& rows)
{
    const int r = static_cast<int>(rows.size());
    const int c = r == 0 ? 0 : static_cast<int>(rows[0].size());
    a.setSize(r, c);
    for (int i = 1; i <= r; i++)
        for (int j = 1; j <= c; j++)
            a(i, j) = rows[i - 1][j - 1];
}

// Augmented rows [A | b] (n rows of n + 1 values) split into the n x n
// matrix a and the column b.
inline void setSystem(const Rows& rows, Matrix& a, Matrix& b)
{
    const int n = static_cast<int>(rows.size());
    a.setSize(n, n);
    b.setSize(n, 1);
    for (int i = 1; i <= n; i++) {
        for (int j = 1; j <= n; j++)
            a(i, j) = rows[i - 1][j - 1];
        b(i, 1) = rows[i - 1][n];
    }
}

// Shape and values of a, read through in-range accesses only.
inline Rows rowsOf(Matrix& a)
{
    Rows rows(a.getSizeRow(), std::vector<double>(a.getSizeCol()));
    for (int i = 1; i <= a.getSizeRow(); i++)
        for (int j = 1; j <= a.getSizeCol(); j++)
            rows[i - 1][j - 1] = a(i, j);
    return rows;
}

inline Rows filled(int r, int c, double v) { return Rows(r, std::vector<double>(c, v)); }
inline Rows zeros(int r, int c) { return filled(r, c, 0.0); }

#endif
