#include "accuracy/solution_accuracy.h"

#include "accuracy/lapack_team.h"

SolutionAccuracy::SolutionAccuracy(TMatrix<double>& a, TMatrix<double>& b, int factor_threads)
    : system(onLapackTeam(factor_threads, [&] { return DenseSystem(a, b); })),
      factors(onLapackTeam(factor_threads, [&] { return LuFactors(system); }))
{
}

SolutionAccuracy::SolutionAccuracy(TMatrix<double>& a_b, int factor_threads)
    : system(onLapackTeam(factor_threads, [&] { return DenseSystem(a_b); })),
      factors(onLapackTeam(factor_threads, [&] { return LuFactors(system); }))
{
}

AccuracyFigures SolutionAccuracy::figures(TMatrix<double>& x, int threads)
{
    return onLapackTeam(threads, [&] { return accuracyFigures(system, factors, columnValues(x)); });
}

// Where this falls back on QR, the LU factors are freed and their condition estimate stays cached.
Refinement SolutionAccuracy::refine(TMatrix<double>& x, int threads)
{
    return onLapackTeam(threads, [&] { return refineSolution(system, factors, columnValues(x)); });
}

Refinement SolutionAccuracy::refineLapackSolution(int threads)
{
    return onLapackTeam(threads, [&] { return ::refineLapackSolution(system, factors); });
}
