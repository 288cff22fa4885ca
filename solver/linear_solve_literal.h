// The literal schedule of the solver: the elimination step by step, each step
// over the whole rest of the matrix, on one thread. It is the reference that
// the fast schedule of linearSolveGaussColLead must match bit for bit, and the
// schedule that it runs itself on shapes where an access can fail, so that
// the error lines come in their order.
#ifndef GAUSSCO1_SOLVER_LINEAR_SOLVE_LITERAL_H
#define GAUSSCO1_SOLVER_LINEAR_SOLVE_LITERAL_H

#include "matrix/matrix6.h"
#include "solver/solve_observer.h"
#include "solver/working_copies.h"

// linearSolveGaussColLead step by step; same results, messages and error
// lines, for every argument.
TMatrix<double> linearSolveGaussColLeadLiteral(TMatrix<double>& as, TMatrix<double>& bs);

// The literal schedule from its working copies on: the elimination and the
// back substitution, every access as the steps make it.
TMatrix<double> solveLiteral(WorkingCopies& copies, SolveObserver& observer);

#endif
