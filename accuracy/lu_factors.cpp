#include "accuracy/lu_factors.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "accuracy/lapack_team.h"
#include "accuracy/lu_factorisation.h"

namespace {

// Each thread sums a band of columns, every column in row order; each
// element times scale (a power of two).
double maxColumnSum(const DenseSystem& system, double scale)
{
    const int kBand = 256;
    std::vector<double> sums(static_cast<std::size_t>(system.n), 0.0);
#pragma omp parallel for schedule(static)
    for (int j0 = 0; j0 < system.n; j0 += kBand) {
        const int j1 = std::min(j0 + kBand, system.n);
        for (int i = 0; i < system.n; i++) {
            const double* row = system.row(i);
            for (int j = j0; j < j1; j++)
                sums[static_cast<std::size_t>(j)] += std::fabs(row[j] * scale);
        }
    }
    double norm = 0.0;
    for (double sum : sums)
        norm = std::fmax(norm, sum);
    return norm;
}

}  // namespace

LuFactors::LuFactors(const DenseSystem& system)
    : n(system.n), lu(columnMajor(system)), pivots(static_cast<std::size_t>(n)), norm_one(maxColumnSum(system, 1.0))
{
    factor();
    // An element beyond double's range (A's norm, or one that grew in the
    // elimination): the factors of A * 2^-e, max|a_ij| * 2^-e in [1, 2),
    // which solve the same systems and have the same condition.
    if (std::isfinite(norm_one) && allFinite(lu))
        return;
    const double largest = maxAbs(system);
    if (!(largest >= 2.0 && std::isfinite(largest)))
        return;
    scale_exponent = std::ilogb(largest);
    const double scale = std::ldexp(1.0, -scale_exponent);
    std::vector<double>().swap(lu);
    lu = columnMajor(system, scale);
    norm_one = maxColumnSum(system, scale);
    factor();
}

void LuFactors::factor()
{
    lapack_int info = factorLu(n, lu.data(), pivots.data());
    zero_pivot = info > 0 ? static_cast<int>(info) : 0;
}

double LuFactors::reciprocalCondition()
{
    if (!condition_known) {
        rcond = 0.0;
        if (zero_pivot == 0) {
            std::vector<double> work(4 * static_cast<std::size_t>(n));
            std::vector<lapack_int> iwork(static_cast<std::size_t>(n));
            const SerialLapack serial;
            LAPACKE_dgecon_work(LAPACK_COL_MAJOR, '1', n, lu.data(), n, norm_one, &rcond, work.data(), iwork.data());
        }
        condition_known = true;
    }
    return rcond;
}

void LuFactors::release()
{
    // dgecon reads lu, so the estimate must be cached before the swaps, which give the memory back
    // where clear() would keep the capacity.
    reciprocalCondition();
    std::vector<double>().swap(lu);
    std::vector<lapack_int>().swap(pivots);
}

void LuFactors::solveInPlace(std::vector<double>& v) const
{
    assert(holdsFactors());
    if (scale_exponent != 0)
        for (double& element : v)  // A^-1 v = (A 2^-e)^-1 (v 2^-e)
            element = std::ldexp(element, -scale_exponent);
    const SerialLapack serial;
    LAPACKE_dgetrs_work(LAPACK_COL_MAJOR, 'N', n, 1, lu.data(), n, pivots.data(), v.data(), n);
}
