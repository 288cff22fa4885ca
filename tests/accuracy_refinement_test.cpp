// Refinement reaching the exact answers of integer systems, and the accuracy
// goals on small versions of the benchmark's systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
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

// Every fifth element of the answer exactly 0: refinement leaves the
// correction's own error there (1e-41 and so) unless it tries them as 0.
IntegerCase withZeros(IntegerCase c, const char* name)
{
    c.name = name;
    for (std::size_t i = 2; i < c.x.size(); i += 5)
        c.x[i] = 0.0;
    return c;
}

const IntegerCase kIntegerCases[] = {
    {"TwoByTwo", 2, {3, 1, 1, 2}, {2, -1}},
    {"ThreeByThree", 3, {2, -1, 0, -1, 2, -1, 0, -1, 2}, {1, 2, 3}},
    pascal(8),
    smallIntegers(40),
    withZeros(smallIntegers(40), "Random40Zeros"),
    withZeros(smallIntegers(300), "Random300Zeros"),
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
    LuFactors factors(system);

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
    LuFactors factors(system);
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
        LuFactors factors(system);
        const Refinement refined = refineSolution(system, factors, std::vector<double>(system.b.size(), 0.0));
        EXPECT_EQ(!refined.qr_corrections.empty(), c.falls_back) << static_cast<int>(c.kind) << " " << c.n;
        // LU's factors are freed before QR's copy is made, and the condition
        // estimate is kept to the bit.
        EXPECT_EQ(factors.holdsFactors(), !c.falls_back) << static_cast<int>(c.kind) << " " << c.n;
        LuFactors fresh(system);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(factors.reciprocalCondition()),
                  std::bit_cast<std::uint64_t>(fresh.reciprocalCondition()))
            << static_cast<int>(c.kind) << " " << c.n;
    }
}

// Vandermonde's matrix on n equally spaced points of [low, high], b its row
// sums (x all ones); on [1, 2] kappa grows about tenfold with each point,
// past 1 / eps near n = 18.
DenseSystem vandermonde(int n, double low, double high)
{
    std::vector<double> a(static_cast<std::size_t>(n) * n), b(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; i++) {
        const double t = low + (high - low) * i / (n - 1);
        double power = 1.0;
        for (int j = 0; j < n; j++, power *= t) {
            a[static_cast<std::size_t>(i) * n + j] = power;
            b[i] += power;
        }
    }
    return DenseSystem(n, std::move(a), std::move(b));
}

// The Hilbert matrix times scale, a_ij = scale / (i + j + 1) (from 0),
// rounded, b its row sums in double (A * ones, rounded).
DenseSystem hilbertTimes(int n, double scale)
{
    std::vector<double> a(static_cast<std::size_t>(n) * n), b(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            a[static_cast<std::size_t>(i) * n + j] = scale / (i + j + 1);
            b[i] += a[static_cast<std::size_t>(i) * n + j];
        }
    return DenseSystem(n, std::move(a), std::move(b));
}

// Scaled by 360360, its entries near integers.
DenseSystem scaledHilbert(int n) { return hilbertTimes(n, 360360.0); }

std::vector<double> programSolution(const DenseSystem& system)
{
    TMatrix<double> a(system.n, system.n), b(system.n, 1);
    for (int i = 0; i < system.n; i++) {
        for (int j = 0; j < system.n; j++)
            a(i + 1, j + 1) = system.at(i, j);
        b(i + 1, 1) = system.b[i];
    }
    ErrorCapture silence;
    TMatrix<double> x = linearSolveGaussColLead(a, b);
    return columnValues(x);
}

// The measure refinement ranks by: ||d||_inf / ||x||_inf of the correction
// that `factors` give x.
template <class Factors>
double relativeCorrection(const DenseSystem& system, const Factors& factors, const std::vector<double>& x)
{
    std::vector<double> d = accurateResidual(system, x).r;
    factors.solveInPlace(d);
    return maxNorm(d) / maxNorm(x);
}

// Where kappa * eps is far above 1, the answer is no worse than the
// program's solution by the measure of the factors that chose it (QR's,
// where LU's refinement did not converge).
TEST(HopelessRefinement, NeverWorseThanTheStartByItsMeasure)
{
    const struct {
        const char* name;
        DenseSystem system;
    } cases[] = {
        // where QR's iterates ranked against LU's answer alone ended worse
        // than the program's solution by QR's measure
        {"Vandermonde [0, 1], 22", vandermonde(22, 0.0, 1.0)},
        {"Vandermonde [1, 2], 29", vandermonde(29, 1.0, 2.0)},
        {"scaled Hilbert 13", scaledHilbert(13)},
        {"Vandermonde [1, 2], 18", vandermonde(18, 1.0, 2.0)},
        {"Vandermonde [0, 1], 25", vandermonde(25, 0.0, 1.0)},
        {"Vandermonde [1, 2], 25", vandermonde(25, 1.0, 2.0)},
        {"scaled Hilbert 14", scaledHilbert(14)},
        {"Hilbert 14", makeSystem(SystemKind::hilbert, 14, 1)},
    };
    for (const auto& c : cases) {
        LuFactors lu(c.system);
        const std::vector<double> start = programSolution(c.system);
        const Refinement refined = refineSolution(c.system, lu, start);
        EXPECT_FALSE(refined.converged) << c.name;
        if (lu.holdsFactors()) {  // no QR was needed
            EXPECT_LE(relativeCorrection(c.system, lu, refined.x), relativeCorrection(c.system, lu, start)) << c.name;
        } else {
            const QrFactors qr(c.system);
            EXPECT_LE(relativeCorrection(c.system, qr, refined.x), relativeCorrection(c.system, qr, start)) << c.name;
        }
    }
}

// The bound of converged refinement holds the true error, and is near eps,
// where kappa_1 is up to 1e13; where kappa_1 * n * eps >= 1 there is none.
TEST(RefinedErrorBound, HoldsTheTrueError)
{
    const struct {
        SystemKind kind;
        int n;
        bool bounded;
    } cases[] = {
        {SystemKind::hilbert, 9, true},  // kappa_1 ~ 1e12
        {SystemKind::hilbert, 10, true},
        {SystemKind::vandermonde, 20, true},
        {SystemKind::random_condition_2e7, 50, true},
        {SystemKind::random_condition_4e14, 50, false},
        {SystemKind::hilbert, 12, false},
    };
    for (const auto& c : cases) {
        const DenseSystem system = makeSystem(c.kind, c.n, 1);
        const ReferenceSolution reference = referenceSolution(system, true);
        ASSERT_TRUE(reference.known);
        LuFactors lu(system);
        const Refinement refined = refineSolution(system, lu, programSolution(system));
        const double bound = refinedErrorBound(refined, 1.0 / lu.reciprocalCondition(), c.n);
        const std::string name = std::to_string(static_cast<int>(c.kind)) + " " + std::to_string(c.n);
        if (!c.bounded) {
            EXPECT_EQ(bound, std::numeric_limits<double>::infinity()) << name;
            continue;
        }
        EXPECT_TRUE(refined.converged && refined.steady) << name;
        EXPECT_GE(bound, forwardError(refined.x, reference.x)) << name;
        EXPECT_LE(bound, 1e-14) << name;
    }
}

struct GoalCase {
    SystemKind kind;
    int n;
};

class AccuracyGoals : public testing::TestWithParam<GoalCase> {};

// Where kappa * eps < 1e-3: the estimate within 10 of the true kappa_1 and
// refinement within 4 eps of the reference; elsewhere refinement no worse
// than dgesv. The same for refinement from LAPACK's solution (--fast's),
// its bound true, and where well conditioned its bits refinement's wherever
// those are correctly rounded.
TEST_P(AccuracyGoals, Hold)
{
    const SolverOutcome outcome = compareSolvers(GetParam().kind, GetParam().n, 7);
    EXPECT_TRUE(outcome.conditionGoalMet())
        << "estimate " << outcome.estimated_condition << ", true " << outcome.true_condition;
    EXPECT_TRUE(outcome.refinementGoalMet())
        << "refined " << outcome.refined.forward_error << ", dgesv " << outcome.lapack.forward_error;
    EXPECT_TRUE(outcome.fastGoalMet()) << "fast " << outcome.fast.forward_error << ", bound " << outcome.fast_bound
                                       << ", refined correctly rounded " << outcome.refined_correctly_rounded
                                       << ", the same bits " << outcome.fast_equals_refined;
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

// Where a later correction grew again, the iterate returned is not the last
// but the one whose correction is the smallest on the factors that ranked it
// (QR's where those were taken), or that one with its correction applied
// where the corrections halved up to it: Vandermonde matrices of 14 to 22
// points, on most of which refinement no longer converges.
TEST(RefinementChoice, ReturnsTheIterateOfTheSmallestCorrection)
{
    int grown = 0;
    for (int n = 14; n <= 22; n++) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const DenseSystem system = vandermonde(n, 1.0, 2.0);
        LuFactors factors(system);
        const Refinement refined = refineSolution(system, factors, programSolution(system));
        const bool on_qr = !refined.qr_corrections.empty();
        const std::vector<double>& ranked = on_qr ? refined.qr_corrections : refined.corrections;
        ASSERT_FALSE(ranked.empty());
        const double smallest = *std::min_element(ranked.begin(), ranked.end());
        // Where the corrections end shrinking, the answer may be the best
        // iterate with its correction applied; where the last one grew, the
        // answer is that iterate as it is.
        if (!(ranked.back() > smallest))
            continue;
        grown++;
        const double returned = on_qr ? relativeCorrection(system, QrFactors(system), refined.x)
                                      : relativeCorrection(system, factors, refined.x);
        // Where every correction up to the best halved, that best's own
        // correction is applied too, and the answer's is smaller still.
        if (refined.steady) {
            EXPECT_LE(returned, smallest) << (on_qr ? "on QR's factors" : "on LU's factors");
        } else {
            EXPECT_DOUBLE_EQ(returned, smallest) << (on_qr ? "on QR's factors" : "on LU's factors");
        }
    }
    // the case this is for: the last correction larger than an earlier one
    EXPECT_GT(grown, 0);
}

// A correction that did not shrink to half the one before ends the
// iteration unsteady: the answer is the best iterate as it is, with no
// correction applied, and no bound is claimed.
TEST(RefinementChoice, ACorrectionShrinkingByLessThanHalfIsNotSteady)
{
    // The Hilbert matrix: its answer is not representable, so the
    // corrections do not go to 0, and a late one shrinks by less than half
    // (on LU's factors at n = 10, on QR's at 12).
    for (int n : {10, 12}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const DenseSystem system = hilbertTimes(n, 1.0);
        LuFactors factors(system);
        const double condition = 1.0 / factors.reciprocalCondition();
        const Refinement refined = refineSolution(system, factors, programSolution(system));
        const bool on_qr = !refined.qr_corrections.empty();
        const std::vector<double>& ranked = on_qr ? refined.qr_corrections : refined.corrections;
        ASSERT_GE(ranked.size(), 2u);
        // the case this is for: the last correction smaller, but not by half
        ASSERT_LT(ranked.back(), ranked[ranked.size() - 2]);
        ASSERT_GT(ranked.back(), ranked[ranked.size() - 2] / 2);
        EXPECT_FALSE(refined.steady);
        EXPECT_EQ(refinedErrorBound(refined, condition, n), std::numeric_limits<double>::infinity());
        const double returned = on_qr ? relativeCorrection(system, QrFactors(system), refined.x)
                                      : relativeCorrection(system, factors, refined.x);
        EXPECT_EQ(returned, *std::min_element(ranked.begin(), ranked.end()));
    }
}

// 12 x 12 integer systems whose exact answer is (w1/3 .. w6/3, 0 .. 0), no
// w divisible by 3: A's first six columns are 3 times integers from -9 to 9,
// its others integers, b the first six columns' integers times w. The
// thirds are not representable, so every correction leaves its own error,
// about 1e-32, where the answer is 0.
struct ThirdsAndZeros {
    DenseSystem system;
    std::vector<double> x;  // the exact answer rounded: w_j / 3, then zeros
};

ThirdsAndZeros thirdsAndZeros(unsigned seed)
{
    const int n = 12;
    const int thirds = 6;
    unsigned state = seed * 2654435761u + 1u;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7fff);
    };
    std::vector<double> w(thirds);
    for (double& value : w) {
        value = next() % 19 - 9;
        if (std::fmod(value, 3.0) == 0.0)
            value += 1;
    }
    std::vector<double> a(static_cast<std::size_t>(n) * n), b(n, 0.0);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const double integer = next() % 19 - 9;
            a[static_cast<std::size_t>(i) * n + j] = j < thirds ? 3 * integer : integer;
            if (j < thirds)
                b[i] += integer * w[j];
        }
    std::vector<double> x(n, 0.0);
    for (int j = 0; j < thirds; j++)
        x[j] = w[j] / 3;
    return {DenseSystem(n, std::move(a), std::move(b)), std::move(x)};
}

std::vector<std::uint64_t> bitsOf(const std::vector<double>& x)
{
    std::vector<std::uint64_t> bits;
    for (double value : x)
        bits.push_back(std::bit_cast<std::uint64_t>(value));
    return bits;
}

class ExactZeros : public testing::TestWithParam<unsigned> {};

// The zeros come out exact (+0), the thirds correctly rounded.
TEST_P(ExactZeros, ComeOutBesideElementsThatAreNotRepresentable)
{
    const ThirdsAndZeros c = thirdsAndZeros(GetParam());
    LuFactors factors(c.system);
    const Refinement refined = refineSolution(c.system, factors, programSolution(c.system));
    EXPECT_TRUE(refined.converged);
    EXPECT_EQ(bitsOf(refined.x), bitsOf(c.x));
}

INSTANTIATE_TEST_SUITE_P(Systems, ExactZeros, testing::Range(1u, 25u));

// The answer with its noise set to 0 is a candidate measured with its own
// correction, and taken with it: here the start's x6 is -0, which the
// candidate keeps, and its correction puts noise there that is then set to
// +0. Exact answer: 8, 10, 0, 0, -2, 0, -5/3, 0.
TEST(ExactZeros, ZeroedCandidateIsTakenWithItsOwnCorrection)
{
    const DenseSystem system(8, {-5, 6,  -6, -9, 6,  -3, -21, 1,  7,   8,  -9, -2, -1, 1,  15, 4, 7,   0,  2, 9, 2,  -3,
                                 -9, -6, 3,  6,  -6, -1, -8,  -8, -18, -1, -5, -8, -9, -2, -3, 5, -15, 7,  6, 7, -3, -5,
                                 -3, -9, 24, 3,  3,  4,  8,   -9, 1,   -3, -9, 3,  -4, 7,  9,  9, 4,   -6, 6, -7},
                             {43, 113, 67, 130, -89, 84, 77, 20});
    LuFactors factors(system);
    const Refinement refined = refineSolution(system, factors, programSolution(system));
    EXPECT_EQ(bitsOf(refined.x), bitsOf({8, 10, 0, 0, -2, 0, -5.0 / 3, 0}));
}

}  // namespace
