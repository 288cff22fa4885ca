/*
 * Builds dense test systems from a kind, a size and a seed, and solves them accurately enough to
 * judge double-precision solvers by. makeSystem gets the matrix from coefficients, then draws an
 * x_true and forms b from it; rounding b makes x_true only nearly a solution, so it is dropped.
 * referenceSolution therefore solves the stored (A, b) afresh, working in quadruple precision and
 * rounding to double at the end. forwardError measures a solver's x against that result. Matrices
 * are 0-based and row-major, apart from the buffers handed to LAPACK.
 */
#include "test_systems/accuracy_systems.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include "accuracy/dot2.h"
#include "accuracy/lu_factors.h"

namespace {

// IEEE binary128: GCC's name for it on x86-64, the standard one elsewhere.
#if defined(__x86_64__)
using quad = __float128;
#else
using quad = _Float128;
#endif

quad absolute(quad v) { return v < 0 ? -v : v; }

using Matrix = std::vector<double>;  // n x n, row-major

// The cast comes before the product, so i * n is computed in std::size_t and cannot overflow int.
double& at(Matrix& a, int n, int i, int j) { return a[static_cast<std::size_t>(i) * n + j]; }

// A random orthogonal matrix: the Q of the QR factorisation of a matrix of
// independent standard normal entries, with the signs that make it
// Haar-distributed.
Matrix randomOrthogonal(int n, std::mt19937_64& random)
{
    std::normal_distribution<double> normal;
    Matrix q(static_cast<std::size_t>(n) * n);  // column-major for LAPACK
    for (double& v : q)
        v = normal(random);
    std::vector<double> tau(static_cast<std::size_t>(n));
    LAPACKE_dgeqrf(LAPACK_COL_MAJOR, n, n, q.data(), n, tau.data());
    // After dgeqrf the diagonal of q holds R's diagonal, and dorgqr overwrites it with Q, so the
    // signs have to be saved between the two calls.
    std::vector<double> signs(static_cast<std::size_t>(n));
    for (int j = 0; j < n; j++)
        signs[j] = q[static_cast<std::size_t>(j) * n + j] < 0 ? -1.0 : 1.0;
    LAPACKE_dorgqr(LAPACK_COL_MAJOR, n, n, n, q.data(), n, tau.data());
    Matrix rows(static_cast<std::size_t>(n) * n);
    // Transposes to row-major and multiplies column j of Q by the sign of R's entry (j, j). That
    // gives the Q whose R has a positive diagonal, so the distribution does not depend on the
    // signs LAPACK happens to choose.
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            at(rows, n, i, j) = q[static_cast<std::size_t>(j) * n + i] * signs[j];
    return rows;
}

// U * diag(sigma) * V^T with sigma geometric from 1 down to 1/condition, as
// LAPACK's dlatms builds its random test matrices (mode 3), scaled to norm.
Matrix randomWithCondition(int n, double condition, double scale, std::mt19937_64& random)
{
    const Matrix u = randomOrthogonal(n, random);
    const Matrix v = randomOrthogonal(n, random);
    // Equal ratios between neighbours: n = 3 and condition 100 give 1, 0.1, 0.01. A single value
    // is set to 1 directly, as the exponent would be 0 / 0.
    std::vector<double> sigma(static_cast<std::size_t>(n));
    for (int k = 0; k < n; k++)
        sigma[k] = n == 1 ? 1.0 : std::pow(condition, -static_cast<double>(k) / (n - 1));
    Matrix a(static_cast<std::size_t>(n) * n, 0.0);
#pragma omp parallel for schedule(static)
    // All random draws are done by now and each thread fills its own rows of a, so the result does
    // not depend on the number of threads.
    for (int i = 0; i < n; i++) {
        std::vector<double> row(static_cast<std::size_t>(n), 0.0);
        for (int k = 0; k < n; k++) {
            const double us = u[static_cast<std::size_t>(i) * n + k] * sigma[k];
            // Starts at v(0, k) and is read with stride n, which walks down column k of V, that
            // is, along row k of V^T.
            const double* v_row = &v[static_cast<std::size_t>(k)];
            for (int j = 0; j < n; j++)
                row[j] += us * v_row[static_cast<std::size_t>(j) * n];
        }
        for (int j = 0; j < n; j++)
            a[static_cast<std::size_t>(i) * n + j] = row[j] * scale;
    }
    return a;
}

// Triangular with diagonal entries of magnitude in [1, 2] and random signs,
// off-diagonal entries uniform in (-1/n, 1/n): well conditioned, as LAPACK's
// triangular test matrices are.
Matrix triangular(int n, bool upper, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Matrix a(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            // Drawn even for the triangle that stays zero, so both triangular kinds use up n * n
            // values and a seed gives them the same diagonal and the same x_true. On the diagonal
            // 0.3 becomes 1.3 and -0.3 becomes -1.3; with i == j handled first, (j > i) == upper
            // picks j > i for upper and j < i for lower.
            const double value = unit(random);
            if (i == j)
                at(a, n, i, j) = std::copysign(1.0 + std::fabs(value), value);
            else if ((j > i) == upper)
                at(a, n, i, j) = value / n;
        }
    return a;
}

Matrix coefficients(SystemKind kind, int n, std::mt19937_64& random)
{
    // LAPACK's dlatb4 sizes: sqrt(0.1/eps) and 0.1/eps with eps = 2^-52, and
    // the norms 0.25 * safe minimum / eps and its reciprocal.
    const double eps = DBL_EPSILON;
    // 2^-1022 / 2^-52 * 0.25 = 2^-972, a power of two, so its reciprocal 2^972 is exact and still
    // finite.
    const double small_norm = 0.25 * (DBL_MIN / eps);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Matrix a(static_cast<std::size_t>(n) * n, 0.0);
    switch (kind) {
    // Magnitudes run from 1e-3 to 1e3, so the condition number is at most 1e6.
    case SystemKind::diagonal:
        for (int i = 0; i < n; i++)
            at(a, n, i, i) = std::copysign(std::pow(10.0, 3.0 * unit(random)), unit(random));
        return a;
    case SystemKind::upper_triangular: return triangular(n, true, random);
    case SystemKind::lower_triangular: return triangular(n, false, random);
    case SystemKind::random_condition_2: return randomWithCondition(n, 2.0, 1.0, random);
    case SystemKind::random_condition_2e7: return randomWithCondition(n, std::sqrt(0.1 / eps), 1.0, random);
    case SystemKind::random_condition_4e14: return randomWithCondition(n, 0.1 / eps, 1.0, random);
    case SystemKind::zero_column:
        // Elimination subtracts multiples of zero from the cleared column, so it stays exactly
        // zero and solveQuad finds no pivot at its last step: the system has no reference
        // solution.
        a = randomWithCondition(n, 2.0, 1.0, random);
        for (int i = 0; i < n; i++)
            at(a, n, i, n / 2) = 0.0;
        return a;
    case SystemKind::scaled_1e_8: return randomWithCondition(n, 2.0, 1e-8, random);
    case SystemKind::near_underflow: return randomWithCondition(n, 2.0, small_norm, random);
    case SystemKind::near_overflow: return randomWithCondition(n, 2.0, 1.0 / small_norm, random);
    case SystemKind::wilkinson:
        // 1 on the diagonal, -1 below it, 1 in the last column: partial
        // pivoting exchanges nothing and the last column grows to 2^(n-1).
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                at(a, n, i, j) = j == n - 1 || i == j ? 1.0 : (j < i ? -1.0 : 0.0);
        return a;
    case SystemKind::hilbert:
        // Most entries are rounded, so the stored matrix is only close to Hilbert's; the reference
        // solution belongs to the stored one.
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                at(a, n, i, j) = 1.0 / (i + j + 1);
        return a;
    case SystemKind::vandermonde:
        // Points equally spaced in [-1, 1], row i = (1, t_i, t_i^2, ...).
        for (int i = 0; i < n; i++) {
            // n = 3 gives the points -1, 0, 1; a single point is put at 0 to avoid 0 / 0. Building
            // the powers from 1 makes the row of t = 0 come out as 1, 0, 0, ...
            const double t = n == 1 ? 0.0 : -1.0 + 2.0 * i / (n - 1);
            double power = 1.0;
            for (int j = 0; j < n; j++, power *= t)
                at(a, n, i, j) = power;
        }
        return a;
    case SystemKind::permutation_1e_7: {
        // Row i has its one nonzero in column p[i]. The condition number is 1 although every
        // nonzero is tiny, so small pivots here do not mean a nearly singular matrix.
        std::vector<int> p(static_cast<std::size_t>(n));
        std::iota(p.begin(), p.end(), 0);
        std::shuffle(p.begin(), p.end(), random);
        for (int i = 0; i < n; i++)
            at(a, n, i, p[i]) = 1e-7;
        return a;
    }
    }
    // Each enumerator returns inside the switch; only a value outside the enumeration gets here,
    // with the zero matrix.
    return a;
}

// Solves A * X = B (B n x m, row-major, overwritten by X) by elimination with
// complete pivoting in quadruple precision; false when a pivot is zero.
bool solveQuad(int n, std::vector<quad>& a, int m, std::vector<quad>& b)
{
    // column_of[k] is the original column, and so the unknown, that now stands at position k.
    std::vector<int> column_of(static_cast<std::size_t>(n));
    std::iota(column_of.begin(), column_of.end(), 0);
    auto a_at = [&](int i, int j) -> quad& { return a[static_cast<std::size_t>(i) * n + j]; };
    auto b_at = [&](int i, int j) -> quad& { return b[static_cast<std::size_t>(i) * m + j]; };
    for (int k = 0; k < n; k++) {
        int pivot_row = k, pivot_col = k;
        quad best = 0;
        for (int i = k; i < n; i++)
            for (int j = k; j < n; j++)
                if (absolute(a_at(i, j)) > best) {
                    best = absolute(a_at(i, j));
                    pivot_row = i;
                    pivot_col = j;
                }
        // Only an exact zero counts as singular; a tiny pivot left by rounding is still divided
        // by.
        if (best == 0)
            return false;
        for (int j = 0; j < n; j++)
            std::swap(a_at(k, j), a_at(pivot_row, j));
        for (int j = 0; j < m; j++)
            std::swap(b_at(k, j), b_at(pivot_row, j));
        // The exchange covers all rows, since the finished rows above k are read again by the back
        // substitution and must follow the same column order.
        for (int i = 0; i < n; i++)
            std::swap(a_at(i, k), a_at(i, pivot_col));
        std::swap(column_of[k], column_of[pivot_col]);
#pragma omp parallel for schedule(static)
        // Each iteration changes only row i of a and b and reads the finished row k, so the rows
        // can be shared out among threads. The factor is computed first because the loop from j =
        // k overwrites a_at(i, k).
        for (int i = k + 1; i < n; i++) {
            const quad factor = a_at(i, k) / a_at(k, k);
            for (int j = k; j < n; j++)
                a_at(i, j) -= factor * a_at(k, j);
            for (int j = 0; j < m; j++)
                b_at(i, j) -= factor * b_at(k, j);
        }
    }
    std::vector<quad> y(static_cast<std::size_t>(n) * m);
#pragma omp parallel for schedule(static)
    // The right-hand sides are independent of each other, but within one the unknowns must be
    // found from the last to the first.
    for (int j = 0; j < m; j++)
        for (int k = n - 1; k >= 0; k--) {
            quad sum = b_at(k, j);
            for (int l = k + 1; l < n; l++)
                sum -= a_at(k, l) * y[static_cast<std::size_t>(l) * m + j];
            y[static_cast<std::size_t>(k) * m + j] = sum / a_at(k, k);
        }
    // Undoes the column exchanges: with column_of = {1, 0}, y's row 0 is the unknown of original
    // column 1 and goes to row 1 of b.
    for (int k = 0; k < n; k++)
        for (int j = 0; j < m; j++)
            b_at(column_of[k], j) = y[static_cast<std::size_t>(k) * m + j];
    return true;
}

ReferenceSolution byQuadElimination(const DenseSystem& system, bool with_condition)
{
    const int n = system.n;
    // Column 0 of the right-hand side is b and columns 1 to n are the identity, so one elimination
    // yields both x and the inverse. For n = 2 the rows are (b0, 1, 0) and (b1, 0, 1).
    const int m = with_condition ? n + 1 : 1;
    std::vector<quad> a(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            a[static_cast<std::size_t>(i) * n + j] = system.at(i, j);
    std::vector<quad> b(static_cast<std::size_t>(n) * m, 0);
    for (int i = 0; i < n; i++) {
        b[static_cast<std::size_t>(i) * m] = system.b[i];
        if (with_condition)
            b[static_cast<std::size_t>(i) * m + 1 + i] = 1;
    }
    ReferenceSolution reference;
    reference.condition = std::numeric_limits<double>::quiet_NaN();
    // Overwrites a and b, which is why the norm of A below is taken from system. A zero pivot
    // leaves known false and x empty, with an infinite condition number.
    if (!solveQuad(n, a, m, b)) {
        reference.condition = std::numeric_limits<double>::infinity();
        return reference;
    }
    reference.known = true;
    reference.x.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++)
        reference.x[i] = static_cast<double>(b[static_cast<std::size_t>(i) * m]);
    if (with_condition) {
        // kappa_1 is the largest absolute column sum of A times that of its inverse; column j of
        // the inverse is column j + 1 of b.
        quad norm_a = 0, norm_inverse = 0;
        for (int j = 0; j < n; j++) {
            quad column_a = 0, column_inverse = 0;
            for (int i = 0; i < n; i++) {
                column_a += std::fabs(system.at(i, j));
                column_inverse += absolute(b[static_cast<std::size_t>(i) * m + 1 + j]);
            }
            norm_a = std::max(norm_a, column_a);
            norm_inverse = std::max(norm_inverse, column_inverse);
        }
        reference.condition = static_cast<double>(norm_a * norm_inverse);
    }
    return reference;
}

// Starts from x = 0 with r = b, so the first pass is a plain LU solve and each later one solves
// for the error that remains. x is summed in quadruple precision while the corrections are only
// doubles. A zero pivot leaves known false and condition NaN, not infinity as in
// byQuadElimination.
ReferenceSolution byQuadRefinement(const DenseSystem& system)
{
    const int n = system.n;
    ReferenceSolution reference;
    reference.condition = std::numeric_limits<double>::quiet_NaN();
    const LuFactors factors(system);
    if (factors.zeroPivot() != 0)
        return reference;
    std::vector<quad> x(static_cast<std::size_t>(n), 0);
    std::vector<double> r = system.b;
    for (int step = 0; step < 60; step++) {
        // Turns r from the residual into the correction.
        factors.solveInPlace(r);
        double correction = 0.0, size = 0.0;
        for (int i = 0; i < n; i++) {
            x[i] += r[i];
            correction = std::fmax(correction, std::fabs(r[i]));
            size = std::fmax(size, std::fabs(static_cast<double>(x[i])));
        }
        if (!std::isfinite(correction))
            return reference;
        // Far below double's last bit, and above the floor kappa * n * 2^-113
        // that the quadruple-precision residual sets.
        if (correction <= 1e-20 * size) {
            reference.known = true;
            break;
        }
#pragma omp parallel for schedule(static)
        // The products and the sum are quadruple because x is; rounding to double must wait until
        // b and A * x have cancelled, or the digits that the next correction needs would be lost.
        for (int i = 0; i < n; i++) {
            quad sum = system.b[i];
            const double* row = system.row(i);
            for (int j = 0; j < n; j++)
                sum -= row[j] * x[j];
            r[i] = static_cast<double>(sum);
        }
    }
    // Also reached after 60 passes without convergence: x is then filled but known is still false,
    // so callers have to test known and not whether x is empty.
    reference.x.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++)
        reference.x[i] = static_cast<double>(x[i]);
    return reference;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Sizes above kExactReferenceMaxSize, such as 1000, get no true condition number.
const std::vector<KindInfo>& systemKinds()
{
    static const std::vector<KindInfo> kinds = {
        {SystemKind::diagonal, "diagonal", {50, 200, 1000}},
        {SystemKind::upper_triangular, "upper triangular", {50, 200, 1000}},
        {SystemKind::lower_triangular, "lower triangular", {50, 200, 1000}},
        {SystemKind::random_condition_2, "random, kappa 2", {50, 200, 1000}},
        {SystemKind::random_condition_2e7, "random, kappa 2e7", {50, 200, 1000}},
        {SystemKind::random_condition_4e14, "random, kappa 4.5e14", {50, 200, 1000}},
        {SystemKind::zero_column, "zero column", {50, 200, 1000}},
        {SystemKind::scaled_1e_8, "kappa 2, scaled 1e-8", {50, 200, 1000}},
        {SystemKind::near_underflow, "kappa 2, near underflow", {50, 200, 1000}},
        {SystemKind::near_overflow, "kappa 2, near overflow", {50, 200, 1000}},
        {SystemKind::wilkinson, "Wilkinson", {20, 50, 100, 200}},
        {SystemKind::hilbert, "Hilbert", {6, 8, 10, 12}},
        {SystemKind::vandermonde, "Vandermonde", {10, 20, 40}},
        {SystemKind::permutation_1e_7, "1e-7 * permutation", {50, 200, 1000}},
    };
    return kinds;
}

DenseSystem makeSystem(SystemKind kind, int n, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    // The matrix takes its values from the generator before x_true does, so a change in how many a
    // kind draws also changes its b.
    Matrix a = coefficients(kind, n, random);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<double> x_true(static_cast<std::size_t>(n));
    for (double& v : x_true)
        v = unit(random);
    std::vector<double> b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++) {
        Dot2Sum sum;
        for (int j = 0; j < n; j++)
            sum.addProduct(a[static_cast<std::size_t>(i) * n + j], x_true[j]);
        b[i] = sum.value();
    }
    return DenseSystem(n, std::move(a), std::move(b));
}

// Above the limit with_condition has no effect, and condition is NaN.
ReferenceSolution referenceSolution(const DenseSystem& system, bool with_condition)
{
    if (system.n <= kExactReferenceMaxSize)
        return byQuadElimination(system, with_condition);
    return byQuadRefinement(system);
}

// x = (1, 2.5) against (1, 2) gives 0.5 / 2 = 0.25. An all-zero reference gives the absolute error
// instead. The reference must have at least as many elements as x, so an unknown one, which may be
// empty, must not be passed.
double forwardError(const std::vector<double>& x, const std::vector<double>& reference)
{
    double error = 0.0, size = 0.0;
    for (std::size_t i = 0; i < x.size(); i++) {
        const double difference = std::fabs(x[i] - reference[i]);
        // std::fmax drops a NaN, so without this test a solution containing one could pass as
        // accurate.
        if (std::isnan(difference))
            return std::numeric_limits<double>::infinity();
        error = std::fmax(error, difference);
        size = std::fmax(size, std::fabs(reference[i]));
    }
    return size > 0.0 ? error / size : error;
}
