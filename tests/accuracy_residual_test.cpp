// The accurate residual b - A*x: each element as if computed exactly and
// rounded once, on rows where plain double and the extended precision both
// lose it to cancellation or to a rounded product.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "accuracy/accuracy_figures.h"
#include "accuracy/accurate_residual.h"
#include "base/extended_precision.h"
#include "tests/case_name.h"

namespace {

struct ResidualCase {
    const char* name;
    std::vector<double> a_row;
    std::vector<double> x;
    double b;
    double exact;  // b - a_row . x, exactly (it is a double)
};

const double k2p70 = std::ldexp(1.0, 70);
const double k2m40 = std::ldexp(1.0, -40);

const ResidualCase kCases[] = {
    // The 1 is absorbed by the large terms before they cancel.
    {"SumCancels", {1, 1}, {1e20, -1e20}, 1, 1},
    {"TermBetweenLargeOnes", {k2p70, 1, -k2p70}, {1, 1, 1}, 0, -1},
    // (1 + 2^-40)(1 - 2^-40) = 1 - 2^-80 rounds to 1 in 64 bits as in 53.
    {"ProductBelowLastBit", {1 + k2m40}, {1 - k2m40}, 1, std::ldexp(1.0, -80)},
    {"ProductErrorsCancelLargeSum", {1 + k2m40, k2p70, -k2p70}, {1 - k2m40, 3, 3}, 1, std::ldexp(1.0, -80)},
    // The exact residual is a tiny difference of nearly equal products.
    {"NearlyEqualProducts", {1 + k2m40, -1}, {1 + k2m40, 1 + std::ldexp(1.0, -39)}, 0, -std::ldexp(1.0, -80)},
};

double plainResidual(const ResidualCase& c)
{
    double r = c.b;
    for (std::size_t j = 0; j < c.x.size(); j++)
        r -= c.a_row[j] * c.x[j];
    return r;
}

double extendedResidual(const ResidualCase& c)
{
    extended r = c.b;
    for (std::size_t j = 0; j < c.x.size(); j++)
        r -= static_cast<extended>(c.a_row[j]) * c.x[j];
    return static_cast<double>(r);
}

class AccurateResidual : public testing::TestWithParam<ResidualCase> {};

TEST_P(AccurateResidual, IsExactWherePlainSumsAreNot)
{
    const ResidualCase& c = GetParam();
    ASSERT_NE(plainResidual(c), c.exact) << "the case must defeat plain double";
    ASSERT_NE(extendedResidual(c), c.exact) << "the case must defeat the extended precision";

    // Every row of a system is computed the same, whichever thread takes it.
    const int n = static_cast<int>(c.x.size());
    const int rows = 64;
    // A square system: pad the rows with zero columns, x with zeros.
    std::vector<double> a(static_cast<std::size_t>(rows) * rows, 0.0);
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < n; j++)
            a[static_cast<std::size_t>(i) * rows + j] = c.a_row[j];
    const DenseSystem system(rows, std::move(a), std::vector<double>(static_cast<std::size_t>(rows), c.b));
    std::vector<double> x(c.x);
    x.resize(static_cast<std::size_t>(rows), 0.0);

    const Residual residual = accurateResidual(system, x);
    for (int i = 0; i < rows; i++)
        ASSERT_EQ(residual.r[i], c.exact) << "row " << i;
}

INSTANTIATE_TEST_SUITE_P(Rows, AccurateResidual, testing::ValuesIn(kCases), CaseName());

// The magnitudes the backward error divides by: (|A| |x| + |b|)_i.
TEST(AccurateResidualMagnitude, IsAbsoluteRowTimesAbsoluteX)
{
    const DenseSystem system(2, {1, -2, -3, 4}, {-1, 2});
    const Residual residual = accurateResidual(system, {-1, 1});
    EXPECT_EQ(residual.r, (std::vector<double>{2, -5}));
    EXPECT_EQ(residual.magnitude, (std::vector<double>{4, 9}));
}

// ||r|| / (||A|| ||x|| n eps) where ||A|| or ||A|| ||x|| lies beyond
// double's range, and the quotient does not: computed, not taken as 0.
TEST(ScaledResidual, IsTheQuotientWhereTheNormsOverflow)
{
    const struct {
        const char* name;
        DenseSystem system;
        double r_norm;
        std::vector<double> x;
        double expected;
    } cases[] = {
        // ||A|| = 2e308: 1e308 / (2e308 * 1 * 2 * 2^-53)
        {"NormOfA", DenseSystem(2, {1e308, 1e308, 1e308, -1e308}, {1e308, 0}), 1e308, {1, 0}, 0x1p51},
        // ||A|| ||x|| = 2^1200: 2^1000 / (2^1200 * 2 * 2^-53)
        {"NormOfATimesNormOfX",
         DenseSystem(2, {0x1p600, 0, 0, 0x1p600}, {0, 0}),
         0x1p1000,
         {0x1p600, 0x1p600},
         0x1p-148},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaledResidual(c.system, c.r_norm, c.x), c.expected) << c.name;
}

}  // namespace
