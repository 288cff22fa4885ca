// The solver's fast schedule is the same program as the literal one: on random
// systems of many sizes, including ties, zero columns, tiny pivots, inf and
// NaN, it gives the same bits (NaN payloads included) and the same screen
// text, with one thread and with several. Shapes on which an access can fail
// give the same error lines in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "solver/blocked_elimination.h"
#include "solver/linear_solve.h"
#include "solver/linear_solve_literal.h"
#include "solver/solve_system.h"
#include "tests/case_name.h"
#include "tests/error_capture.h"
#include "tests/step_deadline.h"

namespace {

std::uint64_t bitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// What one solve shows: the screen text and the result, bit for bit.
struct Outcome {
    std::string text;
    int rows = 0;
    int cols = 0;
    std::vector<std::uint64_t> bits;
};

TMatrix<double>& solutionOf(TMatrix<double>& x) { return x; }
TMatrix<double>& solutionOf(SolveOutcome& solved) { return solved.x; }

template <class Solver>
Outcome solveWith(Solver solver, TMatrix<double>& a, TMatrix<double>& b)
{
    Outcome outcome;
    ErrorCapture capture;
    auto solved = [&] {
        StepDeadline deadline("a solve of " + std::to_string(a.getSizeRow()) + " equations");
        return solver(a, b);
    }();
    outcome.text = capture.text();
    TMatrix<double>& x = solutionOf(solved);
    outcome.rows = x.getSizeRow();
    outcome.cols = x.getSizeCol();
    for (int i = 1; i <= outcome.rows; i++)
        for (int j = 1; j <= outcome.cols; j++)
            outcome.bits.push_back(bitsOf(x(i, j)));
    return outcome;
}

void expectSameOutcome(const Outcome& fast, const Outcome& literal)
{
    EXPECT_EQ(fast.text, literal.text);
    ASSERT_EQ(fast.rows, literal.rows);
    ASSERT_EQ(fast.cols, literal.cols);
    int differing = 0;
    for (std::size_t i = 0; i < fast.bits.size(); i++) {
        if (fast.bits[i] != literal.bits[i] && differing++ < 5)
            ADD_FAILURE() << "x[" << i + 1 << "]: " << std::hexfloat << std::bit_cast<double>(fast.bits[i])
                          << " instead of " << std::bit_cast<double>(literal.bits[i]);
    }
    EXPECT_EQ(differing, 0) << "elements of x that differ";
}

// The program's solve on `threads` threads, each singular column reported by
// the menu's line as it is met; its list of them is the columns reported, in
// increasing order.
auto solveOn(int threads)
{
    return [threads](TMatrix<double>& a, TMatrix<double>& b) {
        std::vector<int> reported;
        SolveOutcome solved = solveSystem(a, b, {.threads = threads, .on_singular_column = [&reported](int k) {
                                                     printSingularColumn(k);
                                                     reported.push_back(k);
                                                 }});
        EXPECT_EQ(solved.singular_columns, reported);
        EXPECT_TRUE(std::adjacent_find(reported.begin(), reported.end(), std::greater_equal<int>()) == reported.end());
        return solved;
    };
}

// The same, in the augmented matrix [a | b] itself, as the command line
// solves.
auto solveInPlaceOn(int threads)
{
    return [threads](TMatrix<double>& a, TMatrix<double>& b) {
        const int n = a.getSizeRow();
        TMatrix<double> a_b(n, n + 1);
        for (int i = 1; i <= n; i++) {
            for (int j = 1; j <= n; j++)
                a_b(i, j) = a(i, j);
            a_b(i, n + 1) = b[i];
        }
        return solveAugmentedInPlace(a_b, {.threads = threads, .on_singular_column = printSingularColumn});
    };
}

using Random = std::mt19937_64;

void fillUniform(TMatrix<double>& a, TMatrix<double>& b, int n, Random& random)
{
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (int i = 1; i <= n; i++) {
        for (int j = 1; j <= n; j++)
            a(i, j) = value(random);
        b[i] = value(random);
    }
}

int anyIndex(int n, Random& random) { return std::uniform_int_distribution<int>(1, n)(random); }

// Small integers: equal magnitudes in almost every pivot search, zero
// candidates, exactly singular columns.
void fillTies(TMatrix<double>& a, TMatrix<double>& b, int n, Random& random)
{
    std::uniform_int_distribution<int> value(-2, 2);
    for (int i = 1; i <= n; i++) {
        for (int j = 1; j <= n; j++)
            a(i, j) = value(random);
        b[i] = value(random);
    }
}

// Whole zero columns, and one zero from a row down.
void fillZeroColumns(TMatrix<double>& a, TMatrix<double>& b, int n, Random& random)
{
    fillUniform(a, b, n, random);
    for (int c = 0; c <= n / 10; c++) {
        int j = anyIndex(n, random);
        for (int i = 1; i <= n; i++)
            a(i, j) = c % 2 == 0 ? 0.0 : -0.0;
    }
    int j = anyIndex(n, random);
    for (int i = anyIndex(n, random); i <= n; i++)
        a(i, j) = 0.0;
}

// Columns whose best candidate is below the threshold, at it, or just above.
void fillTinyPivots(TMatrix<double>& a, TMatrix<double>& b, int n, Random& random)
{
    fillUniform(a, b, n, random);
    const double scales[] = {1e-7, 9.9e-7, 1e-6, 1.01e-6, std::ldexp(1.0, -21), 1e-300};
    for (int c = 0; c <= n / 8; c++) {
        int j = anyIndex(n, random);
        double scale = scales[c % std::size(scales)];
        for (int i = 1; i <= n; i++)
            a(i, j) *= scale;
        if (c % 3 == 0)
            a(anyIndex(n, random), j) = std::copysign(scale, a(1, j));
    }
    // A candidate of exactly the threshold that reaches its step unchanged:
    // the only nonzero of its column, in a row that is zero before it, so no
    // earlier step moves it or updates it.
    const int j = anyIndex(n, random);
    const int r = anyIndex(n, random);
    for (int i = 1; i <= n; i++)
        a(i, j) = 0.0;
    for (int k = 1; k < j; k++)
        a(r, k) = 0.0;
    a(r, j) = j % 2 == 0 ? 1e-6 : -1e-6;
}

// inf, -inf and NaNs of several payloads, in A and in b.
void fillNonFinite(TMatrix<double>& a, TMatrix<double>& b, int n, Random& random)
{
    fillUniform(a, b, n, random);
    const double specials[] = {
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        -std::nan("7"),
        std::nan("123456"),
    };
    for (int c = 0; c <= n / 16; c++) {
        double special = specials[c % std::size(specials)];
        if (c % 4 == 3)
            b[anyIndex(n, random)] = special;
        else
            a(anyIndex(n, random), anyIndex(n, random)) = special;
    }
}

// Magnitudes from 1e-300 to 1e300: overflow to inf and underflow to
// subnormals and zero during the elimination.
void fillWideRange(TMatrix<double>& a, TMatrix<double>& b, int n, Random& random)
{
    fillUniform(a, b, n, random);
    std::uniform_int_distribution<int> exponent(-1000, 1000);
    for (int i = 1; i <= n; i++) {
        for (int j = 1; j <= n; j++)
            a(i, j) = std::ldexp(a(i, j), exponent(random));
        b[i] = std::ldexp(b[i], exponent(random));
    }
}

// Upper triangular with zeros of both signs below the diagonal and an inf
// above it: every multiplier is 0, and an update by 0 still turns the column
// of the inf into NaN below its row, and -0 into +0.
void fillTriangularWithInf(TMatrix<double>& a, TMatrix<double>& b, int n, Random& random)
{
    fillUniform(a, b, n, random);
    std::bernoulli_distribution negative(0.5);
    for (int i = 2; i <= n; i++)
        for (int j = 1; j < i; j++)
            a(i, j) = negative(random) ? -0.0 : 0.0;
    for (int i = 1; i <= n; i++)
        a(i, i) += std::copysign(2.0, a(i, i));
    if (n >= 2)
        a(anyIndex(n - 1, random), n) = -std::numeric_limits<double>::infinity();
}

struct SystemKind {
    const char* name;
    void (*fill)(TMatrix<double>&, TMatrix<double>&, int, Random&);
};

void PrintTo(const SystemKind& kind, std::ostream* out) { *out << kind.name; }

const SystemKind kKinds[] = {
    {"Uniform", fillUniform},
    {"Ties", fillTies},
    {"ZeroColumns", fillZeroColumns},
    {"TinyPivots", fillTinyPivots},
    {"NonFinite", fillNonFinite},
    {"WideRange", fillWideRange},
    {"TriangularWithInf", fillTriangularWithInf},
};

// Around the panel width: below, at and above one and two blocks, and sizes
// that are not multiples of it. Then one below, at and one above the edges
// of the tiles and pieces right of and below the first panel: at 96 (one
// tile of rows, 97 two) and 320 (one tile of columns, 321 two); and 577,
// three tiles of columns right of the first panel, the last one column wide
// right of the fifth.
const int kSizes[] = {1,
                      2,
                      3,
                      5,
                      17,
                      33,
                      kEliminationBlock - 1,
                      kEliminationBlock,
                      kEliminationBlock + 1,
                      95,
                      96,
                      97,
                      100,
                      2 * kEliminationBlock,
                      2 * kEliminationBlock + 1,
                      2 * kEliminationBlock + 37,
                      301,
                      319,
                      320,
                      321,
                      577};

// One thread, a few, and every hardware thread.
std::vector<int> threadCounts()
{
    std::vector<int> counts = {1, 2, 3, 8};
    if (std::find(counts.begin(), counts.end(), omp_get_num_procs()) == counts.end())
        counts.push_back(omp_get_num_procs());
    return counts;
}

const std::vector<int> kThreadCounts = threadCounts();

class SolverEquivalence : public testing::TestWithParam<SystemKind> {};

TEST_P(SolverEquivalence, FastScheduleGivesTheLiteralBitsAndMessages)
{
    const SystemKind& kind = GetParam();
    Random random(20261222);
    for (int n : kSizes) {
        TMatrix<double> a(n, n);
        TMatrix<double> b(n, 1);
        kind.fill(a, b, n, random);
        Outcome literal = solveWith(linearSolveGaussColLeadLiteral, a, b);
        for (int threads : kThreadCounts) {
            SCOPED_TRACE("n = " + std::to_string(n) + ", threads = " + std::to_string(threads));
            expectSameOutcome(solveWith(solveOn(threads), a, b), literal);
        }
        for (int threads : {kThreadCounts.front(), kThreadCounts.back()}) {
            SCOPED_TRACE("in place, n = " + std::to_string(n) + ", threads = " + std::to_string(threads));
            expectSameOutcome(solveWith(solveInPlaceOn(threads), a, b), literal);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, SolverEquivalence, testing::ValuesIn(kKinds), CaseName());

// Shapes outside an n x n system with a column of n: the literal steps run,
// with every failed access and exchange reported in its place.
struct Shape {
    const char* name;
    int a_rows, a_cols;  // 0 x 0 is empty
    int b_rows, b_cols;
    bool reports;  // whether the literal steps print error lines on it
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

const Shape kShapes[] = {
    {"FewerColumnsThanRows", 5, 3, 5, 1, true},
    {"RightHandSideIsARow", 4, 4, 1, 4, true},
    {"RightHandSideTooShort", 4, 4, 2, 1, true},
    {"RightHandSideOfTwoColumns", 3, 3, 3, 2, true},
    {"EmptyRightHandSide", 3, 3, 0, 0, true},
    {"EmptyMatrix", 0, 0, 2, 1, true},
    {"BothEmpty", 0, 0, 0, 0, true},
    // No access fails here: the fast schedule runs, and the extra columns and
    // rows change nothing.
    {"WiderMatrixTallerColumn", 70, 73, 75, 1, false},
};

class SolverShapes : public testing::TestWithParam<Shape> {};

TEST_P(SolverShapes, GiveTheLiteralScreenTextAndResult)
{
    const Shape& shape = GetParam();
    Random random(7);
    std::uniform_int_distribution<int> value(-9, 9);
    TMatrix<double> a;
    TMatrix<double> b;
    if (shape.a_rows > 0) {
        a.setSize(shape.a_rows, shape.a_cols);
        for (int i = 1; i <= shape.a_rows; i++)
            for (int j = 1; j <= shape.a_cols; j++)
                a(i, j) = value(random);
    }
    if (shape.b_rows > 0) {
        b.setSize(shape.b_rows, shape.b_cols);
        for (int i = 1; i <= shape.b_rows; i++)
            for (int j = 1; j <= shape.b_cols; j++)
                b(i, j) = value(random);
    }
    Outcome literal = solveWith(linearSolveGaussColLeadLiteral, a, b);
    EXPECT_EQ(literal.text.find("TMatrix ERROR: #") != std::string::npos, shape.reports);
    for (int threads : kThreadCounts) {
        SCOPED_TRACE("threads = " + std::to_string(threads));
        expectSameOutcome(solveWith(solveOn(threads), a, b), literal);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SolverShapes, testing::ValuesIn(kShapes), CaseName());

}  // namespace
