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
GAUSSCO1_FMA_CLONES void residualRow(const double* a_row, const double* x, int n, double b_i, double& r_i,
                                     double& magnitude_i)
{
    Dot2Sum sum(b_i);
    double magnitude = std::fabs(b_i);
    for (int j = 0; j < n; j++) {
        sum.addProduct(-a_row[j], x[j]);
        magnitude += std::fabs(a_row[j]) * std::fabs(x[j]);
    }
    r_i = sum.value();
    magnitude_i = magnitude;
}

}  // namespace

Residual accurateResidual(const DenseSystem& system, const std::vector<double>& x)
{
    const int n = system.n;
    Residual residual{std::vector<double>(static_cast<std::size_t>(n)),
                      std::vector<double>(static_cast<std::size_t>(n))};
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; i++)
        residualRow(system.row(i), x.data(), n, system.b[i], residual.r[i], residual.magnitude[i]);
    return residual;
}
