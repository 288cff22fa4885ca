// What every schedule of the solver does around its forward elimination: the
// set-up (working copies of the arguments, and n) and, after the elimination,
// the back substitution into a new column that is returned as a copy.
#ifndef GAUSSCO1_SOLVER_WORKING_COPIES_H
#define GAUSSCO1_SOLVER_WORKING_COPIES_H

#include <algorithm>

#include "matrix/matrix6.h"
#include "solver/elimination_kernels.h"

struct WorkingCopies {
    WorkingCopies(TMatrix<double>& as, TMatrix<double>& bs) : a(as), b(bs), n(a.getSizeRow()) {}

    // A and b straight out of the augmented matrix, n x (n + 1) with n >= 1,
    // row by row on `threads` threads: the elements of the matrix's cuts
    // getPart(1, 1, n, n) and getCol(n + 1), without the cuts' own copies,
    // which take a tenth of a solve at n = 2000. The copies are sized
    // without zeros, as the copy writes every element: the copying threads
    // touch the new pages first, side by side, not one thread zeroing them.
    WorkingCopies(TMatrix<double>& a_b, int threads) : n(0)
    {
        const int rows = a_b.getSizeRow();
        a.setSizeForOverwrite(rows, rows);
        b.setSizeForOverwrite(rows, 1);
        n = a.getSizeRow();
        if (n != rows || b.getSizeRow() != n)  // out of memory: the matrix has said so
            return;
#pragma omp parallel for schedule(static) num_threads(std::max(1, threads))
        for (int i = 1; i <= n; i++) {
            for (int j = 1; j <= n; j++)
                KnownInRange::at(a, i, j) = KnownInRange::at(a_b, i, j);
            KnownInRange::at(b, i) = KnownInRange::at(a_b, i, n + 1);
        }
    }

    // Once the forward elimination is done, with the accessors' calls made
    // as Access says.
    template <class Access>
    TMatrix<double> substituteBack()
    {
        TMatrix<double> x(n, 1);
        backSubstitute<Access>(a, b, x, n);
        return TMatrix<double>(x);
    }

    TMatrix<double> a;
    TMatrix<double> b;
    int n;
};

#endif
