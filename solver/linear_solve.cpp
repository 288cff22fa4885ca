// Gaussian elimination with column pivoting.
//
// Where no element access can fail, the blocked threaded schedule runs; it
// gives the bits and messages of the literal schedule. On any other shape the
// literal schedule runs on one thread, so that its error lines come in their
// order.
#include "solver/linear_solve.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>

#include <omp.h>

#include "matrix/lvalue.h"
#include "solver/blocked_elimination.h"
#include "solver/elimination_kernels.h"
#include "solver/linear_solve_literal.h"
#include "solver/solve_observer.h"
#include "solver/solve_system.h"
#include "solver/working_copies.h"

namespace {

// Every access of the literal schedule stays in range: a(i, j) for
// i, j <= n, b[k] for k <= n, and exchanges of rows up to n in both. Columns
// of a beyond n and rows of b beyond n go into no result: the literal
// schedule's exchanges move them, the fast one's need not.
bool everyAccessInRange(TMatrix<double>& a, TMatrix<double>& b, int n)
{
    return n >= 1 && a.getSizeCol() >= n && b.getSizeCol() == 1 && b.getSizeRow() >= n;
}

// The elimination and back substitution on the working copies. The solution
// is returned as the matrix's copy, the only one made of it.
TMatrix<double> solveCopies(WorkingCopies& copies, SolveObserver& observer, int threads)
{
    if (!everyAccessInRange(copies.a, copies.b, copies.n))
        return solveLiteral(copies, observer);
    eliminateBlocked(copies.a, copies.b, copies.n, eliminationTeamSize(copies.n, threads), observer);
    return copies.substituteBack<KnownInRange>();
}

// The observer's findings into the outcome; an overflow also where x is not
// finite though every column had its pivot (an element of b or above the
// diagonal that overflowed reaches x in the back substitution).
void takeFindings(SolveOutcome& outcome, SolveObserver& observer)
{
    outcome.singular_columns = std::move(observer.singular_columns);
    outcome.overflowed = observer.overflowed;
    for (int i = 1; i <= outcome.x.getSizeRow() && outcome.x.getSizeCol() == 1 && !outcome.overflowed; i++)
        outcome.overflowed = outcome.singular_columns.empty() && !std::isfinite(outcome.x[i]);
}

SolveOutcome solveCopies(WorkingCopies& copies, const SolveOptions& options)
{
    SolveObserver observer(options);
    SolveOutcome outcome;
    outcome.x = solveCopies(copies, observer, options.threads);
    takeFindings(outcome, observer);
    return outcome;
}

}  // namespace

void printSingularColumn(int) { std::cout << kSingularColumnMessage << std::endl; }

SolveOutcome solveAugmented(TMatrix<double>& a_b, const SolveOptions& options)
{
    const int n = a_b.getSizeRow();
    if (n >= 1 && a_b.getSizeCol() == n + 1) {
        WorkingCopies copies(a_b, options.threads);
        return solveCopies(copies, options);
    }
    TMatrix<double> a(lvalue(a_b.getPart(1, 1, n, n)));
    TMatrix<double> b(lvalue(a_b.getCol(n + 1)));
    return solveSystem(a, b, options);
}

SolveOutcome solveAugmentedInPlace(TMatrix<double>& a_b, const SolveOptions& options)
{
    const int n = a_b.getSizeRow();
    TMatrix<double> b(std::max(n, 1), 1);
    if (n < 1 || a_b.getSizeCol() != n + 1 || b.getSizeRow() != n)
        return solveAugmented(a_b, options);
    for (int i = 1; i <= n; i++)
        KnownInRange::at(b, i) = KnownInRange::at(a_b, i, n + 1);
    // The elimination reads and writes columns 1..n of a_b only.
    SolveObserver observer(options);
    eliminateBlocked(a_b, b, n, eliminationTeamSize(n, options.threads), observer);
    TMatrix<double> x(n, 1);
    backSubstitute<KnownInRange>(a_b, b, x, n);
    SolveOutcome outcome{TMatrix<double>(x), {}};
    takeFindings(outcome, observer);
    return outcome;
}

SolveOutcome solveSystem(TMatrix<double>& a, TMatrix<double>& b, const SolveOptions& options)
{
    // The shapes are those of the copies, which are empty when memory ran out.
    WorkingCopies copies(a, b);
    return solveCopies(copies, options);
}

TMatrix<double> linearSolveGaussColLead(TMatrix<double>& as, TMatrix<double>& bs)
{
    const SolveOptions options{.threads = omp_get_max_threads(), .on_singular_column = printSingularColumn};
    SolveObserver observer(options);
    WorkingCopies copies(as, bs);
    return solveCopies(copies, observer, options.threads);
}
