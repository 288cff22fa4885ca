// The solver's interface: one solve of A*x = b by Gaussian elimination with
// the pivot chosen by column, given everything it needs and giving back
// everything it found. It keeps no state between calls, so solves may run
// side by side.
#ifndef GAUSSCO1_SOLVER_SOLVE_SYSTEM_H
#define GAUSSCO1_SOLVER_SOLVE_SYSTEM_H

#include <functional>
#include <vector>

#include "matrix/matrix6.h"
#include "solver/solve_progress.h"

struct SolveOptions {
    // The most threads the elimination runs on (it takes fewer for a small
    // system); the bits of x do not depend on it.
    int threads = 1;
    // Kept up to date while the elimination runs, when given.
    SolveProgress* progress = nullptr;
    // Called for each column without a usable pivot (all candidates below
    // 1e-6 in magnitude), by its number from 1, in increasing order, as the
    // elimination meets it and before the next column's step, possibly on
    // one of the solve's threads. The literal schedule makes the matrix's
    // error lines meanwhile, so a callback that prints keeps their order.
    std::function<void(int column)> on_singular_column = {};
};

struct SolveOutcome {
    TMatrix<double> x;                  // n x 1, x1 first
    std::vector<int> singular_columns;  // each column reported, in order
    // From finite data, a value left double's range as it was stored: a
    // pivot came out inf or NaN while every column before it had its pivot,
    // or x is not finite though every column had one. (After a column without
    // a pivot, a division by its zero makes such values too.)
    bool overflowed = false;
};

// Solves for the augmented matrix a_b = [A | b], n x (n + 1), which is left
// as it is. On any other shape (an empty matrix when no system is loaded)
// A and b are the matrix's own cuts, with their error lines.
SolveOutcome solveAugmented(TMatrix<double>& a_b, const SolveOptions& options);

// The same solve, bit for bit, in a_b itself, whose columns 1..n it leaves
// as the elimination does: only a column of n more is made.
SolveOutcome solveAugmentedInPlace(TMatrix<double>& a_b, const SolveOptions& options);

// Solves a * x = b for the n x n matrix a and the column b of n elements;
// neither is changed.
SolveOutcome solveSystem(TMatrix<double>& a, TMatrix<double>& b, const SolveOptions& options);

#endif
