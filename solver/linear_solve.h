// The solver as the program's menu has always called it: the solve of
// solve_system.h on all of OpenMP's threads, with every column without a
// usable pivot reported by a console line.
#ifndef GAUSSCO1_SOLVER_LINEAR_SOLVE_H
#define GAUSSCO1_SOLVER_LINEAR_SOLVE_H

#include "matrix/matrix6.h"

// What menu item 2 says of a column without a usable pivot.
inline constexpr char kSingularColumnMessage[] = "Ошибка: определитель равен нулю";

// kSingularColumnMessage as one console line; the column is not named.
void printSingularColumn(int column);

// Solves as * x = bs for the n x n matrix as and the column bs of n elements
// and returns x as a new n x 1 matrix. Neither argument is changed. A column
// without a usable pivot (all candidates below 1e-6 in magnitude) is reported
// by printSingularColumn, and the elimination goes on without an exchange.
TMatrix<double> linearSolveGaussColLead(TMatrix<double>& as, TMatrix<double>& bs);

#endif
