// What the command line calls: the system factored once, then the
// report's figures and refinement on the same factors; the copy and
// residuals on as many OpenMP threads as the caller says (lapack_team.h),
// half of OpenMP's default when it says nothing, and LAPACK itself on one
// (the factorisation's updates on the team too: lu_factorisation.h).
//
//     SolutionAccuracy accuracy(a, b);             // dgetrf, once
//     TMatrix<double> x = linearSolveGaussColLead(a, b);
//     Refinement refined = accuracy.refine(x);     // when refinement is asked for
//     x = columnMatrix(refined.x);
//     writeAccuracyReport(std::cerr, accuracy.figures(x), times, &refined);
#ifndef GAUSSCO1_ACCURACY_SOLUTION_ACCURACY_H
#define GAUSSCO1_ACCURACY_SOLUTION_ACCURACY_H

#include "accuracy/accuracy_figures.h"
#include "accuracy/accuracy_report.h"
#include "accuracy/dense_system.h"
#include "accuracy/lapack_team.h"
#include "accuracy/lu_factors.h"
#include "accuracy/refinement.h"
#include "matrix/matrix6.h"

class SolutionAccuracy {
public:
    // a: the n x n coefficient matrix, b: the column of n elements. A is
    // read where it is, to the end (dense_system.h), and only read, so
    // another thread may read it meanwhile; the factors are a copy.
    // factor_threads: OpenMP threads for the copy and the factorisation.
    SolutionAccuracy(TMatrix<double>& a, TMatrix<double>& b, int factor_threads = halfOfDefaultThreads());
    // The same for the augmented matrix [A | b], n x (n + 1).
    SolutionAccuracy(TMatrix<double>& a_b, int factor_threads);

    AccuracyFigures figures(TMatrix<double>& x, int threads = halfOfDefaultThreads());
    Refinement refine(TMatrix<double>& x, int threads = halfOfDefaultThreads());
    // LAPACK's own solution, refined (refineLapackSolution).
    Refinement refineLapackSolution(int threads = halfOfDefaultThreads());
    // 0, or the first column whose pivot in LAPACK's factors is exactly zero.
    int zeroPivot() const { return factors.zeroPivot(); }

private:
    DenseSystem system;
    LuFactors factors;
};

#endif
