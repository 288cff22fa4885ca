#include "accuracy/accuracy_figures.h"

#include <cmath>
#include <limits>

#include "accuracy/accurate_residual.h"

double scaledResidual(const DenseSystem& system, double r_norm, const std::vector<double>& x)
{
    if (r_norm == 0.0)
        return 0.0;
    const double a_norm = maxRowSum(system);
    const double x_norm = maxNorm(x);
    if (std::isfinite(a_norm * x_norm) || !std::isfinite(x_norm) || !std::isfinite(r_norm))
        return r_norm / (a_norm * x_norm * system.n * kUnitRoundoff);
    // ||A|| (summed from A scaled by a power of two where it overflows) or
    // ||A|| ||x|| beyond double's range: the quotient of the fractions times
    // the power of two of the exponents.
    int a_exponent = 0;
    double a_fraction = 0.0;
    if (std::isfinite(a_norm)) {
        a_fraction = std::frexp(a_norm, &a_exponent);
    } else {
        const int scale_exponent = downScaleExponent(maxAbs(system));
        a_fraction = std::frexp(maxRowSum(system, std::ldexp(1.0, -scale_exponent)), &a_exponent);
        a_exponent += scale_exponent;
    }
    int x_exponent = 0;
    int r_exponent = 0;
    const double x_fraction = std::frexp(x_norm, &x_exponent);
    const double r_fraction = std::frexp(r_norm, &r_exponent);
    return std::ldexp(r_fraction / (a_fraction * x_fraction * system.n * kUnitRoundoff),
                      r_exponent - a_exponent - x_exponent);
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
    Residual residual = accurateResidual(system, x);
    AccuracyFigures figures;
    figures.n = system.n;
    if (allFinite(x) && (!allFinite(residual.r) || !allFinite(residual.magnitude))) {
        // A sum overflowed: the residual of A and x scaled by powers of two,
        // whose quotients are the same.
        const int a_exponent = downScaleExponent(maxAbs(system));
        const int x_exponent = downScaleExponent(maxNorm(x));
        residual = accurateResidual(system, x, a_exponent, x_exponent);
        const double a_norm = maxRowSum(system, std::ldexp(1.0, -a_exponent));
        const double x_norm = std::ldexp(maxNorm(x), -x_exponent);
        const double r_norm = maxNorm(residual.r);
        figures.scaled_residual = r_norm == 0.0 ? 0.0 : r_norm / (a_norm * x_norm * system.n * kUnitRoundoff);
    } else {
        figures.scaled_residual = scaledResidual(system, maxNorm(residual.r), x);
    }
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
        figures.forward_error = !(bound < 1.0) ? infinity : std::fmax(bound, kUnitRoundoff);
    }
    figures.correct_digits = std::fmax(0.0, -std::log10(figures.forward_error));
    return figures;
}
