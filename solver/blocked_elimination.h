// The fast schedule of the forward elimination: blocked (the pivot columns of
// one panel first, the rest of the matrix once per panel) and spread over
// threads. Every element gets the same operations in the same order as in the
// literal schedule, so every bit and every message is the same.
#ifndef GAUSSCO1_SOLVER_BLOCKED_ELIMINATION_H
#define GAUSSCO1_SOLVER_BLOCKED_ELIMINATION_H

#include "matrix/matrix6.h"
#include "solver/solve_observer.h"

// Pivot columns per panel. Tests use it to pick sizes around the blocks.
inline constexpr int kEliminationBlock = 64;

// The number of threads for a system of n equations: up to `threads`, but no
// more than one per few rows.
int eliminationTeamSize(int n, int threads);

// The forward elimination of n steps on the working copies a and b with
// exactly `threads` threads, telling the observer as it goes. a must have n
// rows and at least n columns and b must be a column of at least n elements,
// so that no access can fail.
void eliminateBlocked(TMatrix<double>& a, TMatrix<double>& b, int n, int threads, SolveObserver& observer);

#endif
