#include "accuracy/refinement.h"

#include <cmath>
#include <limits>

#include "accuracy/accuracy_figures.h"
#include "accuracy/accurate_residual.h"
#include "accuracy/qr_factors.h"

namespace {

// An iterate and the correction the factors give it, d = A^-1 (b - A*x).
struct Iterate {
    std::vector<double> x;
    std::vector<double> d;
    double size = 0.0;             // ||d||_inf, infinite when x or d is not finite
    double scaled_residual = 0.0;  // ||b - A*x||_inf / (||A||_inf ||x||_inf n eps)

    double relative() const
    {
        const double x_norm = maxNorm(x);
        return x_norm > 0.0 ? size / x_norm : size;
    }
};

template <class Factors>
Iterate withCorrection(const DenseSystem& system, const Factors& factors, std::vector<double> x)
{
    Iterate iterate{std::move(x), {}, 0.0, 0.0};
    iterate.d = accurateResidual(system, iterate.x).r;
    iterate.scaled_residual = scaledResidual(system, maxNorm(iterate.d), iterate.x);
    factors.solveInPlace(iterate.d);
    iterate.size =
        allFinite(iterate.x) && allFinite(iterate.d) ? maxNorm(iterate.d) : std::numeric_limits<double>::infinity();
    return iterate;
}

// The better start of given and the factors' own solution, by the size of
// their corrections; own_chosen says which.
template <class Factors>
Iterate betterStart(const DenseSystem& system, const Factors& factors, const std::vector<double>& given,
                    bool& own_chosen)
{
    Iterate start = withCorrection(system, factors, given);
    std::vector<double> own_x = system.b;
    factors.solveInPlace(own_x);
    Iterate own = withCorrection(system, factors, std::move(own_x));
    own_chosen = own.size < start.size;
    return own_chosen ? std::move(own) : std::move(start);
}

// r = b - A*x, A*d = r, x = x + d from current on, each correction's
// relative size appended to corrections; returns the iterate with the
// smallest correction, current itself when none is smaller.
template <class Factors>
Iterate refineFrom(const DenseSystem& system, const Factors& factors, Iterate current, std::vector<double>& corrections)
{
    Iterate best = current;
    corrections.push_back(current.relative());
    while (static_cast<int>(corrections.size()) < kMaxRefinementSteps && current.size > 0.0) {
        std::vector<double> x = current.x;
        for (std::size_t i = 0; i < x.size(); i++)
            x[i] += current.d[i];
        Iterate next = withCorrection(system, factors, std::move(x));
        corrections.push_back(next.relative());
        if (next.size < best.size)
            best = next;
        // Stopped shrinking; or the correction just applied was below the
        // last bit of ||x||, and later ones only move far smaller elements.
        if (!(next.size <= current.size / 2) || current.size <= kUnitRoundoff * maxNorm(current.x))
            break;
        current = std::move(next);
    }
    return best;
}

// Refinement on LU's factors reached the last bits: its best correction is a
// few ulps of x, and its residual is one LAPACK's tests accept.
bool converged(const Iterate& best)
{
    return best.relative() <= kConvergedCorrection && best.scaled_residual <= kScaledResidualLimit;
}

}  // namespace

Refinement refineSolution(const DenseSystem& system, const LuFactors& factors, const std::vector<double>& program_x)
{
    Refinement result;
    result.x = program_x;
    if (factors.zeroPivot() != 0)
        return result;

    Iterate start = betterStart(system, factors, program_x, result.started_from_lapack);
    if (!std::isfinite(start.size))
        return result;
    const Iterate best = refineFrom(system, factors, std::move(start), result.corrections);
    result.x = best.x;
    if (converged(best))
        return result;

    // LU's factors are too poor; QR's are backward stable. The QR iterates
    // start from LU's best, and are ranked by QR's corrections, LU's best
    // among them.
    const QrFactors qr(system);
    if (qr.singular())
        return result;
    bool qr_own_start = false;
    Iterate qr_start = betterStart(system, qr, best.x, qr_own_start);
    if (!std::isfinite(qr_start.size))
        return result;
    result.x = refineFrom(system, qr, std::move(qr_start), result.qr_corrections).x;
    return result;
}
