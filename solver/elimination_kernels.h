// The pieces of Gaussian elimination with column pivoting that the literal
// schedule and the blocked one share: pivot search and choice, normalisation
// of a pivot row, the update of one row by a pivot row, and back
// substitution.
//
// Every element is reached through the matrix's range-testing accessors. The
// pieces are templates over how they call them:
//   - AnyIndex calls them as they are, so a bad index prints its error line
//     exactly where the literal algorithm makes the access;
//   - KnownInRange is for a schedule that has checked the shapes once, before
//     it starts: it states the accessor's own condition to the compiler first,
//     which can then drop the repeated test and keep the row table and sizes
//     in registers. Without it, the cold error path inside every access makes
//     the compiler reload the sizes and spill the x87 stack on every element.
//
// Arithmetic: every quotient is formed in extended precision and rounded to
// double when stored; in each update a - b*c the product and the difference
// are formed in extended precision and only the difference is rounded.
#ifndef GAUSSCO1_SOLVER_ELIMINATION_KERNELS_H
#define GAUSSCO1_SOLVER_ELIMINATION_KERNELS_H

#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "base/extended_precision.h"
#include "base/soft_exact_update_row.h"
#include "matrix/matrix6.h"
#include "solver/solve_observer.h"

// Pivot threshold: a best candidate below it is reported, and not exchanged.
inline constexpr double kPivotThreshold = 1e-6;

struct AnyIndex {
    static double& at(TMatrix<double>& m, int i, int j) { return m(i, j); }
    static double& at(TMatrix<double>& v, int k) { return v[k]; }
};

struct KnownInRange {
    // The same tests as the accessors make. In builds with assertions a broken
    // promise stops the program; in release builds it is the compiler's.
    static void promise(bool in_range)
    {
        if (!in_range) {
#ifdef NDEBUG
            __builtin_unreachable();
#else
            std::abort();
#endif
        }
    }
    static double& at(TMatrix<double>& m, int i, int j)
    {
        promise(i >= 1 && i <= m.getSizeRow() && j >= 1 && j <= m.getSizeCol());
        return m(i, j);
    }
    // Only columns are addressed this way.
    static double& at(TMatrix<double>& v, int k)
    {
        promise(v.getSizeCol() == 1 && k >= 1 && k <= v.getSizeRow());
        return v[k];
    }
};

// The best pivot candidate met so far in a scan of one column.
struct PivotCandidate {
    double max = 0.0;
    int row = -1;  // -1 while no row has qualified
};

// Continues a pivot search of column k over rows first..last. The comparison
// is strict, so the lowest row wins a tie, a zero never qualifies and neither
// does NaN. Scanning consecutive row ranges in increasing order, each
// continuing from the last, is the same as scanning all of them at once.
// A candidate that qualifies is read again for the new maximum, as the
// algorithm's steps read it: where the access fails, that is a second error
// line. Where it cannot fail the compiler keeps the first read.
template <class Access>
void scanPivotColumn(TMatrix<double>& a, int k, int first, int last, PivotCandidate& best)
{
    for (int i = first; i <= last; i++) {
        if (std::fabs(Access::at(a, i, k)) > best.max) {
            best.max = std::fabs(Access::at(a, i, k));
            best.row = i;
        }
    }
}

// Folds the result of a later range into the candidate of the earlier ones.
inline void mergePivotCandidate(PivotCandidate& best, const PivotCandidate& later)
{
    if (later.max > best.max)
        best = later;
}

// The singularity test of step k: the row to exchange with row k, or k where
// there is none. A column without a usable pivot is reported.
inline int pivotRow(TMatrix<double>& a, int k, const PivotCandidate& best, SolveObserver& observer)
{
    if (best.row == -1 || std::fabs(a(best.row, k)) < kPivotThreshold) {
        observer.singularColumn(k);
        return k;
    }
    return best.row;
}

// The singularity test and the row exchange of step k, of whole rows.
inline void takePivot(TMatrix<double>& a, TMatrix<double>& b, int k, const PivotCandidate& best,
                      SolveObserver& observer)
{
    const int row = pivotRow(a, k, best, observer);
    if (row != k) {
        a.swapRow(row, k);
        b.swapRow(row, k);
    }
}

// Rows i1 and i2 exchange their elements in columns first..last.
template <class Access>
void exchangeRowParts(TMatrix<double>& a, int i1, int i2, int first, int last)
{
    for (int j = first; j <= last; j++)
        std::swap(Access::at(a, i1, j), Access::at(a, i2, j));
}

// a(k, j) <- a(k, j) / lead for j = first..last.
template <class Access>
void normaliseRow(TMatrix<double>& a, int k, double lead, int first, int last)
{
    for (int j = first; j <= last; j++)
        Access::at(a, k, j) = stored(static_cast<extended>(Access::at(a, k, j)) / lead);
}

// The multiplier of row i for the pivot row k: a(k, k) is read after the
// pivot row was normalised, so it is 1, or NaN for a pivot of 0, inf or NaN.
template <class Access>
double multiplierOf(TMatrix<double>& a, int i, int k)
{
    return stored(static_cast<extended>(Access::at(a, i, k)) / Access::at(a, k, k));
}

// a(i, j) <- a(i, j) - a(k, j) * m for j = first..last, in that order.
template <class Access>
void eliminateInRow(TMatrix<double>& a, int i, int k, double m, int first, int last)
{
    // The software type updates a row several elements at a time.
    if constexpr (kSoftExtended && std::is_same_v<Access, KnownInRange>) {
        if (first <= last)
            softExactUpdateRow(&Access::at(a, i, first), &Access::at(a, k, first), m, last - first + 1);
        return;
    }
    for (int j = first; j <= last; j++) {
        const double aij = Access::at(a, i, j);
        const double akj = Access::at(a, k, j);
        Access::at(a, i, j) = exactUpdate(aij, akj, m);
    }
}

// b[i] <- b[i] - b[k] * m.
template <class Access>
void eliminateInColumn(TMatrix<double>& b, int i, int k, double m)
{
    const double bi = Access::at(b, i);
    const double bk = Access::at(b, k);
    Access::at(b, i) = exactUpdate(bi, bk, m);
}

// Four rows i..i+3 at once by the pivot row k, with their multipliers m[0..3]:
// each pivot-row element is loaded once for the four updates. Each element
// still gets exactly the update of eliminateInRow.
inline void eliminateInFourRows(TMatrix<double>& a, int i, int k, const double* m, int first, int last)
{
    using In = KnownInRange;
    if constexpr (kSoftExtended) {
        for (int r = 0; r < 4; r++)
            eliminateInRow<In>(a, i + r, k, m[r], first, last);
        return;
    }
    const double m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3];
    for (int j = first; j <= last; j++) {
        const double akj = In::at(a, k, j);
        double& a0 = In::at(a, i, j);
        a0 = exactUpdate(a0, akj, m0);
        double& a1 = In::at(a, i + 1, j);
        a1 = exactUpdate(a1, akj, m1);
        double& a2 = In::at(a, i + 2, j);
        a2 = exactUpdate(a2, akj, m2);
        double& a3 = In::at(a, i + 3, j);
        a3 = exactUpdate(a3, akj, m3);
    }
}

// The multiplier that row i holds in its column k, for a pivot row k whose
// update of it is still pending.
struct HeldMultiplier {
    TMatrix<double>& a;
    double operator()(int i, int k) const { return KnownInRange::at(a, i, k); }
};

// Rows first..last, columns first_col..last_col, get the updates by the pivot
// rows K..E in that order, four rows at a time and then the rest one by one.
// multiplier(i, k) gives the multiplier of row i for the pivot row k when its
// update is due.
template <class Multiplier>
void eliminateByPivotRows(TMatrix<double>& a, int first, int last, int K, int E, int first_col, int last_col,
                          Multiplier multiplier)
{
    int i = first;
    double m[4];
    for (; i + 3 <= last; i += 4) {
        for (int k = K; k <= E; k++) {
            for (int r = 0; r < 4; r++)
                m[r] = multiplier(i + r, k);
            eliminateInFourRows(a, i, k, m, first_col, last_col);
        }
    }
    for (; i <= last; i++)
        for (int k = K; k <= E; k++)
            eliminateInRow<KnownInRange>(a, i, k, multiplier(i, k), first_col, last_col);
}

// Back substitution on the unit upper triangle: x[n] = b[n], then each x[k]
// from b[k] less a(k, j) * x[j] for j = k + 1..n in increasing order.
template <class Access>
void backSubstitute(TMatrix<double>& a, TMatrix<double>& b, TMatrix<double>& x, int n)
{
    Access::at(x, n) = Access::at(b, n);
    for (int k = n - 1; k >= 1; k--) {
        double sum = Access::at(b, k);
        for (int j = k + 1; j <= n; j++) {
            const double akj = Access::at(a, k, j);
            const double xj = Access::at(x, j);
            sum = exactUpdate(sum, akj, xj);
        }
        Access::at(x, k) = sum;
    }
}

#endif
