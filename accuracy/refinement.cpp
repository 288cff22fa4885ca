#include "refinement.h"

#include <cmath>
#include <limits>

#include "accuracy_figures.h"
#include "accurate_residual.h"

namespace {

// An iterate and the correction the factors give it, d = (LU)^-1 (b - A*x).
struct Iterate {
    std::vector<double> x;
    std::vector<double> d;
    double size = 0.0;  // ||d||_inf, infinite when x or d is not finite

    double relative() const
    {
        const double x_norm = maxNorm(x);
        return x_norm > 0.0 ? size / x_norm : size;
    }
};

Iterate withCorrection(const DenseSystem& system, const LuFactors& factors, std::vector<double> x)
{
    Iterate iterate{std::move(x), {}, 0.0};
    iterate.d = accurateResidual(system, iterate.x).r;
    factors.solveInPlace(iterate.d);
    iterate.size = allFinite(iterate.x) && allFinite(iterate.d) ? maxNorm(iterate.d)
                                                                 : std::numeric_limits<double>::infinity();
    return iterate;
}

}  // namespace

Refinement refineSolution(const DenseSystem& system, const LuFactors& factors, const std::vector<double>& program_x)
{
    Refinement result;
    result.x = program_x;
    if (factors.zeroPivot() != 0)
        return result;

    Iterate current = withCorrection(system, factors, program_x);
    std::vector<double> lapack_x = system.b;
    factors.solveInPlace(lapack_x);
    Iterate lapack = withCorrection(system, factors, std::move(lapack_x));
    if (lapack.size < current.size) {
        current = std::move(lapack);
        result.started_from_lapack = true;
    }
    if (!std::isfinite(current.size))
        return result;

    result.x = current.x;
    double best = current.size;
    result.corrections.push_back(current.relative());
    while (static_cast<int>(result.corrections.size()) < kMaxRefinementSteps && current.size > 0.0) {
        std::vector<double> x = current.x;
        for (std::size_t i = 0; i < x.size(); i++)
            x[i] += current.d[i];
        Iterate next = withCorrection(system, factors, std::move(x));
        result.corrections.push_back(next.relative());
        if (next.size < best) {
            result.x = next.x;
            best = next.size;
        }
        // Stopped shrinking; or the correction just applied was below the
        // last bit of ||x||, and later ones only move far smaller elements.
        if (!(next.size <= current.size / 2) || current.size <= kUnitRoundoff * maxNorm(current.x))
            break;
        current = std::move(next);
    }
    return result;
}
