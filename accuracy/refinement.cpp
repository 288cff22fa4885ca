#include "accuracy/refinement.h"

#include <algorithm>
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

    std::vector<double> corrected() const
    {
        std::vector<double> sum = x;
        for (std::size_t i = 0; i < sum.size(); i++)
            sum[i] += d[i];
        return sum;
    }
};

bool converged(const Iterate& measured)
{
    return measured.relative() <= kConvergedCorrection && measured.scaled_residual <= kScaledResidualLimit;
}

template <class Factors>
Iterate withCorrection(const DenseSystem& system, const Factors& factors, std::vector<double> x)
{
    Iterate iterate{std::move(x), {}, 0.0, 0.0};
    iterate.d = residualInRange(system, iterate.x);
    iterate.scaled_residual = scaledResidual(system, maxNorm(iterate.d), iterate.x);
    factors.solveInPlace(iterate.d);
    iterate.size =
        allFinite(iterate.x) && allFinite(iterate.d) ? maxNorm(iterate.d) : std::numeric_limits<double>::infinity();
    return iterate;
}

template <class Factors>
std::vector<double> ownSolution(const DenseSystem& system, const Factors& factors)
{
    std::vector<double> x = system.b;
    factors.solveInPlace(x);
    return x;
}

// The first of the candidates with the smallest correction; chosen is its
// index.
template <class Factors>
Iterate bestStart(const DenseSystem& system, const Factors& factors, const std::vector<std::vector<double>>& candidates,
                  int& chosen)
{
    Iterate best;
    int index = 0;
    chosen = -1;
    for (const std::vector<double>& x : candidates) {
        Iterate candidate = withCorrection(system, factors, x);
        if (chosen < 0 || candidate.relative() < best.relative()) {
            best = std::move(candidate);
            chosen = index;
        }
        index++;
    }
    return best;
}

// Sets to 0 each element of x = x_before + d that lies below the last bit
// of ||x||_inf and is no larger than the correction d that made it: what is
// left there is d's own error around 0, which further steps only shrink by
// kappa * eps each. Whether any was set.
bool noiseAsZero(std::vector<double>& x, const std::vector<double>& d)
{
    const double last_bit = kUnitRoundoff * maxNorm(x);
    bool any = false;
    for (std::size_t i = 0; i < x.size(); i++)
        if (x[i] != 0.0 && std::fabs(x[i]) <= last_bit && std::fabs(x[i]) <= std::fabs(d[i])) {
            x[i] = 0.0;
            any = true;
        }
    return any;
}

// Whether z's residual, computed accurately, lies within kZeroResidual unit
// roundoffs of (|A|*|z|)_i in every row.
bool residualAtRoundoff(const DenseSystem& system, const std::vector<double>& z)
{
    const Residual residual = accurateResidual(system, z);
    for (int i = 0; i < system.n; i++) {
        const double product = residual.magnitude[i] - std::fabs(system.b[i]);  // (|A|*|z|)_i
        if (!(std::fabs(residual.r[i]) <= kZeroResidual * kUnitRoundoff * product))
            return false;
    }
    return true;
}

// The elements of x below the last bit of ||x||_inf set to 0, where that
// keeps the residual at the level of rounding (residualAtRoundoff): what is
// left there is noise around an exact 0.
void zerosWhereTheResidualAllows(const DenseSystem& system, std::vector<double>& x)
{
    std::vector<double> zeroed = x;
    const double last_bit = kUnitRoundoff * maxNorm(x);
    bool any = false;
    for (double& element : zeroed)
        if (element != 0.0 && std::fabs(element) <= last_bit) {
            element = 0.0;
            any = true;
        }
    if (any && residualAtRoundoff(system, zeroed))
        x = std::move(zeroed);
}

// Where refinement on one factorisation ended.
struct Answer {
    std::vector<double> x;
    Iterate measured;  // the best-ranked iterate; x is it, or it corrected
    bool steady = false;
};

// The rule of refinement.h from start on, each correction's relative size
// appended to corrections.
template <class Factors>
Answer refineFrom(const DenseSystem& system, const Factors& factors, Iterate start, std::vector<double>& corrections)
{
    corrections.push_back(start.relative());
    Iterate current = start;
    Iterate best = std::move(start);
    bool halving = true;  // every correction so far at most half the one before
    while (current.size > 0.0 && current.relative() > kUnitRoundoff
           && static_cast<int>(corrections.size()) < kMaxRefinementSteps) {
        Iterate next = withCorrection(system, factors, current.corrected());
        corrections.push_back(next.relative());
        halving = next.relative() <= current.relative() / 2;
        if (next.relative() < best.relative())
            best = next;
        if (!halving)
            break;
        current = std::move(next);
    }
    Answer answer;
    // While every step halved, the best is the last measured.
    answer.steady = halving && std::isfinite(best.size);
    answer.x = answer.steady ? best.corrected() : best.x;
    // The answer with its noise around 0 set to 0 (noiseAsZero) is one more
    // candidate, taken where strictly better by the measure (an exact
    // answer's correction is 0), its own correction applied; so again while
    // that finds noise and gains.
    while (answer.steady && best.size > 0.0 && static_cast<int>(corrections.size()) < kMaxRefinementSteps) {
        std::vector<double> zeroed = answer.x;
        if (!noiseAsZero(zeroed, best.d))
            break;
        Iterate candidate = withCorrection(system, factors, std::move(zeroed));
        if (!(candidate.relative() < best.relative()))
            break;
        corrections.push_back(candidate.relative());
        answer.x = candidate.corrected();
        best = std::move(candidate);
    }
    if (answer.steady || converged(best))
        zerosWhereTheResidualAllows(system, answer.x);
    answer.measured = std::move(best);
    return answer;
}

// The rule of refinement.h, from program_x and LAPACK's solution, or from
// LAPACK's alone where program_x is null.
Refinement refineStartingAt(const DenseSystem& system, LuFactors& factors, const std::vector<double>* program_x)
{
    Refinement result;
    result.x = program_x != nullptr
        ? *program_x
        : std::vector<double>(static_cast<std::size_t>(system.n), std::numeric_limits<double>::quiet_NaN());
    result.started_from_lapack = program_x == nullptr;
    if (factors.zeroPivot() != 0)
        return result;

    // Candidates in their order of preference, the program's first.
    auto starts = [program_x](std::vector<std::vector<double>> others) {
        if (program_x != nullptr)
            others.insert(others.begin(), *program_x);
        return others;
    };
    int chosen = 0;
    Iterate start = bestStart(system, factors, starts({ownSolution(system, factors)}), chosen);
    result.started_from_lapack = result.started_from_lapack || chosen == 1;
    result.x = start.x;
    if (!std::isfinite(start.size))
        return result;
    const Answer lu = refineFrom(system, factors, std::move(start), result.corrections);
    result.x = lu.x;
    result.steady = lu.steady;
    result.converged = converged(lu.measured);
    if (result.converged)
        return result;

    // LU's factors are too poor; QR's are backward stable, and their measure
    // decides from here on. LU's go first: A and one copy are held at a time.
    factors.release();
    const QrFactors qr(system);
    if (qr.singular())
        return result;
    Iterate qr_start = bestStart(system, qr, starts({lu.x, ownSolution(system, qr)}), chosen);
    if (!std::isfinite(qr_start.size))
        return result;
    const Answer by_qr = refineFrom(system, qr, std::move(qr_start), result.qr_corrections);
    result.x = by_qr.x;
    result.steady = by_qr.steady;
    result.converged = converged(by_qr.measured);
    return result;
}

}  // namespace

Refinement refineSolution(const DenseSystem& system, LuFactors& factors, const std::vector<double>& program_x)
{
    return refineStartingAt(system, factors, &program_x);
}

Refinement refineLapackSolution(const DenseSystem& system, LuFactors& factors)
{
    return refineStartingAt(system, factors, nullptr);
}

double refinedErrorBound(const Refinement& refinement, double condition, int n)
{
    const std::vector<double>& steps =
        refinement.qr_corrections.empty() ? refinement.corrections : refinement.qr_corrections;
    if (!refinement.steady || steps.empty() || !(condition * n * kUnitRoundoff < 1.0))
        return std::numeric_limits<double>::infinity();
    double rate = 0.0;
    for (std::size_t k = 1; k < steps.size(); k++)
        if (steps[k - 1] > 0.0)
            rate = std::max(rate, steps[k] / steps[k - 1]);
    const double floor = std::max(10.0, std::sqrt(static_cast<double>(n))) * kUnitRoundoff;
    return std::max(steps.back() / (1.0 - rate), floor);
}
