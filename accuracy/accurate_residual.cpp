/*
 * Computes b - A*x row by row in compensated arithmetic, together with the row magnitudes. One
 * kernel does the arithmetic of a row, two thin wrappers fix at compile time whether it scales,
 * and the accurateResidual overloads run them over the rows in an OpenMP loop. residualInRange
 * tries the unscaled overload first and turns to the scaled one only when a sum has left double's
 * range.
 */
#include "accuracy/accurate_residual.h"

#include <cmath>

#include "accuracy/dot2.h"

namespace {

// One row: b_i - sum_j a_ij * x_j by Dot2. On x86-64 built for processors
// with and without FMA, chosen at load time: without it std::fma is a library
// call. Other 64-bit processors all have it. (The choice is an ELF loader's
// ifunc; Windows's build does without fma, dot2.h.)
#if defined(__x86_64__) && defined(__ELF__)
#define GAUSSCO1_FMA_CLONES __attribute__((target_clones("fma", "default")))
#else
#define GAUSSCO1_FMA_CLONES
#endif
// The row's elements each times a_scale where Scaled.
template <bool Scaled>
inline __attribute__((always_inline)) void residualRowOf(const double* a_row, const double* x, int n, double b_i,
                                                         double a_scale, double& r_i, double& magnitude_i)
{
    // Starting from b_i puts it inside the compensated sum, so its cancellation against the
    // products is tracked too: b_i = 10 with products 4 and 5 runs 10, 6, 1.
    Dot2Sum sum(b_i);
    double magnitude = std::fabs(b_i);
    for (int j = 0; j < n; j++) {
        const double a_ij = Scaled ? a_row[j] * a_scale : a_row[j];
        sum.addProduct(-a_ij, x[j]);
        magnitude += std::fabs(a_ij) * std::fabs(x[j]);
    }
    r_i = sum.value();
    magnitude_i = magnitude;
}

// The kernel is force-inlined so that its fma is compiled within each clone, for that clone's
// processor.
GAUSSCO1_FMA_CLONES void residualRow(const double* a_row, const double* x, int n, double b_i, double& r_i,
                                     double& magnitude_i)
{
    residualRowOf<false>(a_row, x, n, b_i, 1.0, r_i, magnitude_i);
}

GAUSSCO1_FMA_CLONES void scaledResidualRow(const double* a_row, const double* x, int n, double b_i, double a_scale,
                                           double& r_i, double& magnitude_i)
{
    residualRowOf<true>(a_row, x, n, b_i, a_scale, r_i, magnitude_i);
}

}  // namespace

Residual accurateResidual(const DenseSystem& system, const std::vector<double>& x)
{
    const int n = system.n;
    Residual residual{std::vector<double>(static_cast<std::size_t>(n)),
                      std::vector<double>(static_cast<std::size_t>(n))};
#pragma omp parallel for schedule(static)
    // Each iteration writes only its own two elements, so the threads need no lock.
    for (int i = 0; i < n; i++)
        residualRow(system.row(i), x.data(), n, system.b[i], residual.r[i], residual.magnitude[i]);
    return residual;
}

Residual accurateResidual(const DenseSystem& system, const std::vector<double>& x, int a_exponent, int x_exponent)
{
    const int n = system.n;
    std::vector<double> scaled_x(x.size());
    for (std::size_t j = 0; j < x.size(); j++)
        scaled_x[j] = std::ldexp(x[j], -x_exponent);
    const double a_scale = std::ldexp(1.0, -a_exponent);
    Residual residual{std::vector<double>(static_cast<std::size_t>(n)),
                      std::vector<double>(static_cast<std::size_t>(n))};
#pragma omp parallel for schedule(static)
    // b takes both exponents because every product carries both scalings: with 3 and 2, A/8 times
    // x/4 matches b/32.
    for (int i = 0; i < n; i++)
        scaledResidualRow(system.row(i), scaled_x.data(), n, std::ldexp(system.b[i], -a_exponent - x_exponent), a_scale,
                          residual.r[i], residual.magnitude[i]);
    return residual;
}

std::vector<double> residualInRange(const DenseSystem& system, const std::vector<double>& x)
{
    Residual residual = accurateResidual(system, x);
    // Scaling cannot mend a non-finite x, so that residual is returned as it came out.
    if (allFinite(residual.r) || !allFinite(x))
        return std::move(residual.r);
    const int a_exponent = downScaleExponent(maxAbs(system));
    const int x_exponent = downScaleExponent(maxNorm(x));
    std::vector<double> r = accurateResidual(system, x, a_exponent, x_exponent).r;
    // Undoes both scalings at once: exponents 1000 and 20 turn 2^-100 into 2^920.
    for (double& element : r)
        element = std::ldexp(element, a_exponent + x_exponent);
    return r;
}
