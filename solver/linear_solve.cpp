// Gaussian elimination with column pivoting.
//
// Where no element access can fail, the blocked threaded schedule runs; it
// gives the bits and messages of the literal schedule. On any other shape the
// literal schedule runs on one thread, so that its error lines come in their
// order.
#include "solver/linear_solve.h"

#include "solver/blocked_elimination.h"
#include "solver/elimination_kernels.h"
#include "solver/linear_solve_literal.h"
#include "solver/working_copies.h"

namespace {

// Every access of the literal schedule stays in range: a(i, j) for
// i, j <= n, b[k] for k <= n, and exchanges of rows up to n in both. Columns
// of a beyond n and rows of b beyond n are only moved by the exchanges, in
// both schedules alike.
bool everyAccessInRange(TMatrix<double>& a, TMatrix<double>& b, int n)
{
    return n >= 1 && a.getSizeCol() >= n && b.getSizeCol() == 1 && b.getSizeRow() >= n;
}

}  // namespace

TMatrix<double> linearSolveGaussColLead(TMatrix<double>& as, TMatrix<double>& bs)
{
    // The shapes are those of the copies, which are empty when memory ran out.
    WorkingCopies copies(as, bs);
    if (!everyAccessInRange(copies.a, copies.b, copies.n))
        return solveLiteral(copies);
    eliminateBlocked(copies.a, copies.b, copies.n, eliminationTeamSize(copies.n));
    return copies.substituteBack<KnownInRange>();
}
