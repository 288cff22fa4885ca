// What every schedule of the solver does around its forward elimination: the
// set-up (working copies of the arguments, and n) and, after the elimination,
// the back substitution into a new column that is returned as a copy.
#ifndef GAUSSCO1_SOLVER_WORKING_COPIES_H
#define GAUSSCO1_SOLVER_WORKING_COPIES_H

#include "matrix/matrix6.h"
#include "solver/elimination_kernels.h"

struct WorkingCopies {
    WorkingCopies(TMatrix<double>& as, TMatrix<double>& bs) : a(as), b(bs), n(a.getSizeRow()) {}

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
