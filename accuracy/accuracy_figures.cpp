/*
 * Turns a system, its LU factors and a solution into the figures of the report. The residual is
 * computed once and feeds both the scaled residual and the componentwise backward error. The
 * factors supply the zero pivot and the condition estimate, which together with the backward error
 * give the forward error and, from it, the digits.
 */
#include "accuracy/accuracy_figures.h"

#include <cmath>
#include <limits>

#include "accuracy/accurate_residual.h"

double scaledResidual(const DenseSystem& system, double r_norm, const std::vector<double>& x)
{
    if (r_norm == 0.0)
        return 0.0;
    return r_norm / (maxRowSum(system) * maxNorm(x) * system.n * kUnitRoundoff);
}

namespace {

double backwardError(const Residual& residual)
{
    double worst = 0.0;
    for (std::size_t i = 0; i < residual.r.size(); i++) {
        const double size = std::fabs(residual.r[i]);
        // std::fmax ignores a NaN operand, so without this exit a NaN row would vanish from the
        // maximum.
        if (std::isnan(size) || std::isnan(residual.magnitude[i]))
            return std::numeric_limits<double>::quiet_NaN();
        if (size != 0.0)
            worst = std::fmax(worst, size / residual.magnitude[i]);
    }
    return worst;
}

}  // namespace

AccuracyFigures accuracyFigures(const DenseSystem& system, LuFactors& factors, const std::vector<double>& x)
{
    const Residual residual = accurateResidual(system, x);
    AccuracyFigures figures;
    figures.n = system.n;
    figures.scaled_residual = scaledResidual(system, maxNorm(residual.r), x);
    figures.backward_error = backwardError(residual);
    figures.zero_pivot = factors.zeroPivot();
    figures.reciprocal_condition = factors.reciprocalCondition();
    figures.condition = figures.reciprocal_condition > 0.0 ? 1.0 / figures.reciprocal_condition
                                                           : std::numeric_limits<double>::infinity();

    const double infinity = std::numeric_limits<double>::infinity();
    if (!allFinite(x) || figures.zero_pivot != 0 || !std::isfinite(figures.condition))
        figures.forward_error = infinity;
    else {
        // At kappa * omega >= 1 the first-order bound says nothing: a
        // relative error of 1 is no digit right.
        const double bound = figures.condition * figures.backward_error;
        // Negated so that a NaN bound also becomes infinity. A bound of 0 is raised to 2^-53,
        // which keeps the logarithm below finite, at about 15.95 digits.
        figures.forward_error = !(bound < 1.0) ? infinity : std::fmax(bound, kUnitRoundoff);
    }
    figures.correct_digits = std::fmax(0.0, -std::log10(figures.forward_error));
    return figures;
}
