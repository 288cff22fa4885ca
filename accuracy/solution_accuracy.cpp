#include "accuracy/solution_accuracy.h"

#include "accuracy/lapack_threads.h"

SolutionAccuracy::SolutionAccuracy(TMatrix<double>& a, TMatrix<double>& b, int factor_threads)
    : system([&] {
          LapackThreads threads(factor_threads);
          return DenseSystem(a, b);
      }()),
      factors([&] {
          LapackThreads threads(factor_threads);
          return LuFactors(system);
      }())
{
}

AccuracyFigures SolutionAccuracy::figures(TMatrix<double>& x)
{
    LapackThreads threads;
    return accuracyFigures(system, factors, columnValues(x));
}

Refinement SolutionAccuracy::refine(TMatrix<double>& x)
{
    LapackThreads threads;
    return refineSolution(system, factors, columnValues(x));
}
