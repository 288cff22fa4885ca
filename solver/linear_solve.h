// The linear system solver: Gaussian elimination with the pivot chosen by
// column, followed by back substitution.
#ifndef GAUSSCO1_SOLVER_LINEAR_SOLVE_H
#define GAUSSCO1_SOLVER_LINEAR_SOLVE_H

#include "matrix/matrix6.h"

// Solves as * x = bs for the n x n matrix as and the column bs of n elements
// and returns x as a new n x 1 matrix. Neither argument is changed. A column
// without a usable pivot (all candidates below 1e-6 in magnitude) is reported
// by one console line, and the elimination goes on without an exchange.
TMatrix<double> linearSolveGaussColLead(TMatrix<double>& as, TMatrix<double>& bs);

#endif
