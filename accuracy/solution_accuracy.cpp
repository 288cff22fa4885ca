#include "solution_accuracy.h"

SolutionAccuracy::SolutionAccuracy(TMatrix<double>& a, TMatrix<double>& b) : system(a, b), factors(system) {}

AccuracyFigures SolutionAccuracy::figures(TMatrix<double>& x)
{
    return accuracyFigures(system, factors, columnValues(x));
}

Refinement SolutionAccuracy::refine(TMatrix<double>& x)
{
    return refineSolution(system, factors, columnValues(x));
}
