// The literal schedule: step k searches column k, exchanges, normalises the
// pivot row and eliminates below it over every column k..n before step k + 1
// starts.
#include "solver/linear_solve_literal.h"

#include "base/extended_precision.h"
#include "solver/elimination_kernels.h"
#include "solver/linear_solve.h"

namespace {

// The forward elimination, in place on the working copies a and b, for the
// n = a.getSizeRow() steps.
void eliminateLiteral(TMatrix<double>& a, TMatrix<double>& b, int n, SolveObserver& observer)
{
    for (int k = 1; k <= n; k++) {
        observer.step(k, n);
        PivotCandidate best;
        scanPivotColumn<AnyIndex>(a, k, k, n, best);
        takePivot(a, b, k, best, observer);

        double lead = a(k, k);
        observer.pivot(k, lead);
        normaliseRow<AnyIndex>(a, k, lead, k, n);
        b[k] = stored(static_cast<extended>(b[k]) / lead);

        for (int i = k + 1; i <= n; i++) {
            double a_div_lead = multiplierOf<AnyIndex>(a, i, k);
            eliminateInRow<AnyIndex>(a, i, k, a_div_lead, k, n);
            eliminateInColumn<AnyIndex>(b, i, k, a_div_lead);
        }
    }
}

}  // namespace

TMatrix<double> solveLiteral(WorkingCopies& copies, SolveObserver& observer)
{
    eliminateLiteral(copies.a, copies.b, copies.n, observer);
    return copies.substituteBack<AnyIndex>();
}

TMatrix<double> linearSolveGaussColLeadLiteral(TMatrix<double>& as, TMatrix<double>& bs)
{
    const SolveOptions options{.on_singular_column = printSingularColumn};
    SolveObserver observer(options);
    WorkingCopies copies(as, bs);
    return solveLiteral(copies, observer);
}
