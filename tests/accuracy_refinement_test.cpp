// Refinement reaching the exact answers of integer systems, and the accuracy
// goals on small versions of the benchmark's systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "accuracy/accurate_residual.h"
#include "accuracy/qr_factors.h"
#include "accuracy/refinement.h"
#include "solver/linear_solve.h"
#include "test_systems/accuracy_systems.h"
#include "test_systems/solver_outcome.h"
#include "tests/case_name.h"
#include "tests/error_capture.h"

namespace {

struct IntegerCase {
    const char* name;
    int n;
    std::vector<double> a;  // row-major, integers
    std::vector<double> x;  // integers: b = A x is exact
};

// The Pascal matrix: binomial coefficients, determinant 1, kappa_1 ~ 1e9 at n = 8.
IntegerCase pascal(int n)
{
    IntegerCase c{"Pascal8", n, std::vector<double>(static_cast<std::size_t>(n) * n), {}};
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            c.a[static_cast<std::size_t>(i) * n + j] = i == 0 || j == 0
                ? 1
                : c.a[static_cast<std::size_t>(i - 1) * n + j] + c.a[static_cast<std::size_t>(i) * n + j - 1];
    for (int i = 0; i < n; i++)
        c.x.push_back(i % 3 - 1.0 + 7 * i);
    return c;
}

// Entries -9..9 from a fixed linear congruential sequence.
IntegerCase smallIntegers(int n)
{
    IntegerCase c{"Random40", n, {}, {}};
    unsigned state = 12345;
    for (int k = 0; k < n * n; k++) {
        state = state * 1103515245u + 12345u;
        c.a.push_back(static_cast<double>((state >> 16) % 19) - 9);
    }
    for (int i = 0; i < n; i++)
        c.x.push_back((i % 2 == 0 ? 1.0 : -1.0) * (i * 37 % 11 + 1));
    return c;
}

const IntegerCase kIntegerCases[] = {
    {"TwoByTwo", 2, {3, 1, 1, 2}, {2, -1}},
    {"ThreeByThree", 3, {2, -1, 0, -1, 2, -1, 0, -1, 2}, {1, 2, 3}},
    pascal(8),
    smallIntegers(40),
};

class IntegerRefinement : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerRefinement, ReachesTheExactAnswer)
{
    const IntegerCase& c = GetParam();
    std::vector<double> b(static_cast<std::size_t>(c.n), 0.0);
    for (int i = 0; i < c.n; i++)
        for (int j = 0; j < c.n; j++)
            b[i] += c.a[static_cast<std::size_t>(i) * c.n + j] * c.x[j];
    const DenseSystem system(c.n, c.a, b);
    const LuFactors factors(system);

    TMatrix<double> a(c.n, c.n), bs(c.n, 1);
    for (int i = 0; i < c.n; i++) {
        for (int j = 0; j < c.n; j++)
            a(i + 1, j + 1) = system.at(i, j);
        bs(i + 1, 1) = b[i];
    }
    TMatrix<double> x;
    {
        ErrorCapture silence;
        x = linearSolveGaussColLead(a, bs);
    }
    const Refinement refined = refineSolution(system, factors, columnValues(x));
    EXPECT_EQ(refined.x, c.x);
    EXPECT_FALSE(refined.corrections.empty());
    EXPECT_LE(refined.corrections.size(), static_cast<std::size_t>(kMaxRefinementSteps));
}

INSTANTIATE_TEST_SUITE_P(Systems, IntegerRefinement, testing::ValuesIn(kIntegerCases), CaseName());

// Nothing to solve with: the program's solution comes back untouched.
TEST(SingularRefinement, KeepsTheProgramsSolution)
{
    const DenseSystem system(2, {1, 2, 2, 4}, {1, 2});
    const LuFactors factors(system);
    ASSERT_EQ(factors.zeroPivot(), 2);
    const Refinement refined = refineSolution(system, factors, {0.25, 0.5});
    EXPECT_EQ(refined.x, (std::vector<double>{0.25, 0.5}));
    EXPECT_TRUE(refined.corrections.empty());
}

// The QR factors are taken only where refinement on LU's does not converge.
TEST(QrFallback, OnlyWhereLuRefinementFails)
{
    const struct {
        SystemKind kind;
        int n;
        bool falls_back;
    } cases[] = {
        {SystemKind::random_condition_2, 60, false},
        {SystemKind::scaled_1e_8, 60, false},
        {SystemKind::wilkinson, 20, false},
        {SystemKind::wilkinson, 100, true},
    };
    for (const auto& c : cases) {
        const DenseSystem system = makeSystem(c.kind, c.n, 3);
        const LuFactors factors(system);
        const Refinement refined = refineSolution(system, factors, std::vector<double>(system.b.size(), 0.0));
        EXPECT_EQ(!refined.qr_corrections.empty(), c.falls_back) << static_cast<int>(c.kind) << " " << c.n;
    }
}

struct GoalCase {
    SystemKind kind;
    int n;
};

class AccuracyGoals : public testing::TestWithParam<GoalCase> {};

// Where kappa * eps < 1e-3: the estimate within 10 of the true kappa_1 and
// refinement within 4 eps of the reference; elsewhere refinement no worse
// than dgesv.
TEST_P(AccuracyGoals, Hold)
{
    const SolverOutcome outcome = compareSolvers(GetParam().kind, GetParam().n, 7);
    EXPECT_TRUE(outcome.conditionGoalMet())
        << "estimate " << outcome.estimated_condition << ", true " << outcome.true_condition;
    EXPECT_TRUE(outcome.refinementGoalMet())
        << "refined " << outcome.refined.forward_error << ", dgesv " << outcome.lapack.forward_error;
}

std::vector<GoalCase> goalCases()
{
    std::vector<GoalCase> cases;
    for (const KindInfo& kind : systemKinds())
        cases.push_back({kind.kind, kind.sizes.front()});
    cases.push_back({SystemKind::scaled_1e_8, 120});
    cases.push_back({SystemKind::permutation_1e_7, 120});
    cases.push_back({SystemKind::random_condition_4e14, 120});
    // LU's growth 2^99: only QR's factors converge
    cases.push_back({SystemKind::wilkinson, 100});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Systems, AccuracyGoals, testing::ValuesIn(goalCases()), [](const auto& row) {
    std::string name;
    for (const KindInfo& kind : systemKinds())
        if (kind.kind == row.param.kind)
            name = kind.name;
    std::string identifier;
    for (char ch : name + " " + std::to_string(row.param.n))
        identifier += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return identifier;
});

// The Vandermonde matrix of n points evenly spaced on [1, 2], with b its row
// sums: kappa grows about tenfold with each point, past 1 / eps near n = 18.
DenseSystem vandermonde(int n)
{
    std::vector<double> a(static_cast<std::size_t>(n) * n);
    std::vector<double> b(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; i++) {
        const double t = 1.0 + static_cast<double>(i) / (n - 1);
        double power = 1.0;
        for (int j = 0; j < n; j++) {
            a[static_cast<std::size_t>(i) * n + j] = power;
            b[i] += power;
            power *= t;
        }
    }
    return DenseSystem(n, a, b);
}

// ||d||_inf / ||x||_inf of the correction that `factors` give x.
template <class Factors>
double relativeCorrection(const DenseSystem& system, const Factors& factors, const std::vector<double>& x)
{
    std::vector<double> d = accurateResidual(system, x).r;
    factors.solveInPlace(d);
    return maxNorm(d) / maxNorm(x);
}

// The iterate returned is the one whose correction is the smallest on the
// factors that ranked it (QR's where those were taken), even where a later
// correction grew again: Vandermonde matrices from about kappa * eps = 1/50,
// where refinement no longer converges, on to past 1 / eps.
TEST(RefinementChoice, ReturnsTheIterateOfTheSmallestCorrection)
{
    int grown = 0;
    for (int n = 14; n <= 22; n++) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const DenseSystem system = vandermonde(n);
        const LuFactors factors(system);
        TMatrix<double> a(n, n), b(n, 1);
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < n; j++)
                a(i + 1, j + 1) = system.at(i, j);
            b(i + 1, 1) = system.b[i];
        }
        TMatrix<double> x;
        {
            ErrorCapture silence;
            x = linearSolveGaussColLead(a, b);
        }
        const Refinement refined = refineSolution(system, factors, columnValues(x));
        const bool on_qr = !refined.qr_corrections.empty();
        const std::vector<double>& ranked = on_qr ? refined.qr_corrections : refined.corrections;
        ASSERT_FALSE(ranked.empty());
        const double smallest = *std::min_element(ranked.begin(), ranked.end());
        grown += ranked.back() > smallest ? 1 : 0;
        const double returned = on_qr ? relativeCorrection(system, QrFactors(system), refined.x)
                                      : relativeCorrection(system, factors, refined.x);
        EXPECT_DOUBLE_EQ(returned, smallest) << (on_qr ? "on QR's factors" : "on LU's factors");
    }
    // the case this is for: the last correction larger than an earlier one
    EXPECT_GT(grown, 0);
}

}  // namespace
