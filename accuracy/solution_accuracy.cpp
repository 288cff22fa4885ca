#include "accuracy/solution_accuracy.h"

#include "accuracy/lapack_threads.h"

namespace {

LapackThreads threadsForFactoring(int factor_threads)
{
    return factor_threads > 0 ? LapackThreads(factor_threads) : LapackThreads();
}

}  // namespace

SolutionAccuracy::SolutionAccuracy(TMatrix<double>& a, TMatrix<double>& b, int factor_threads)
    : system([&] {
          LapackThreads threads = threadsForFactoring(factor_threads);
          return DenseSystem(a, b);
      }()),
      factors([&] {
          LapackThreads threads = threadsForFactoring(factor_threads);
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
