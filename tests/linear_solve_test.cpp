// The solver: its edge-case systems with exact results and message counts,
// the precision rule, the caller's matrices left alone, and accuracy on real
// systems as a numerical library tests its solver.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "base/extended_precision.h"
#include "matrix/lvalue.h"
#include "solver/linear_solve.h"
#include "solver/linear_solve_literal.h"
#include "solver/solve_system.h"
#include "tests/case_name.h"
#include "tests/error_capture.h"
#include "tests/matrix_rows.h"

namespace {

int countOf(const std::string& text, const std::string& line)
{
    int count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        count++;
    return count;
}

const std::string kSingular = "Ошибка: определитель равен нулю\n";

struct ExactCase {
    const char* name;
    Rows rows;
    std::vector<double> x;  // exact bits expected
    int messages;
};

void PrintTo(const ExactCase& c, std::ostream* out) { *out << c.name; }

// The solver as the program calls it, which takes the blocked schedule for
// these shapes, and its literal schedule, each held to the exact results.
struct Schedule {
    const char* name;
    TMatrix<double> (*solve)(TMatrix<double>&, TMatrix<double>&);
};

const Schedule kSchedules[] = {
    {"Dispatched", linearSolveGaussColLead},
    {"Literal", linearSolveGaussColLeadLiteral},
};

void PrintTo(const Schedule& schedule, std::ostream* out) { *out << schedule.name; }

class SolverExact : public testing::TestWithParam<std::tuple<ExactCase, Schedule>> {};

TEST_P(SolverExact, GivesExactSolutionAndMessages)
{
    const ExactCase& c = std::get<0>(GetParam());
    const Schedule& schedule = std::get<1>(GetParam());
    TMatrix<double> a;
    TMatrix<double> b;
    setSystem(c.rows, a, b);
    TMatrix<double> a_before(a);
    TMatrix<double> b_before(b);

    ErrorCapture capture;
    TMatrix<double> x;
    x = schedule.solve(a, b);

    EXPECT_EQ(countOf(capture.text(), kSingular), c.messages);
    EXPECT_EQ(capture.text().size(), kSingular.size() * c.messages) << "nothing else is printed";
    ASSERT_EQ(x.getSizeRow(), static_cast<int>(c.x.size()));
    ASSERT_EQ(x.getSizeCol(), 1);
    for (int i = 1; i <= x.getSizeRow(); i++)
        EXPECT_EQ(x[i], c.x[i - 1]) << "x[" << i << "]";
    // The caller's matrices hold exactly what they held before.
    for (int i = 1; i <= a.getSizeRow(); i++) {
        for (int j = 1; j <= a.getSizeCol(); j++)
            EXPECT_EQ(a(i, j), a_before(i, j));
        EXPECT_EQ(b[i], b_before[i]);
    }
}

const double k2m21 = std::ldexp(1.0, -21);
const double k2m20 = std::ldexp(1.0, -20);

const ExactCase kExactCases[] = {
    {"OneByOne", {{4, 2}}, {0.5}, 0},
    {"LargerPivotBelowIsExchanged", {{2, 1, 4}, {4, 3, 10}}, {1, 2}, 0},
    {"TieKeepsUpperRow", {{2, 1, 3}, {-2, 1, 1}}, {0.5, 2}, 0},
    // With row 2 as the pivot x1 would be 0x1.5555555555554p-2.
    {"TieKeepsUpperRowInTheBits", {{1, 1, 1}, {-1, 2, 1}}, {0x1.5555555555556p-2, 0x1.5555555555555p-1}, 0},
    {"PivotEqualToThresholdPasses", {{1e-6, 1e-6}}, {1}, 0},
    {"PivotBelowThresholdIsReported", {{9.9e-7, 9.9e-7}}, {1}, 1},
    {"TinyCandidateBelowIsNotExchanged", {{k2m21, 0, 1}, {k2m20, 1, 3}}, {std::ldexp(1.0, 21), 1}, 1},
    {"EveryColumnReported", {{k2m21, 0, 1}, {0, k2m21, 1}}, {std::ldexp(1.0, 21), std::ldexp(1.0, 21)}, 2},
    // The quotients and updates are formed in extended precision: plain
    // double arithmetic gives -0x1.aaaaaaaaaaaabp-2 for x1 here.
    {"ExtendedPrecisionUpdates", {{-6, -2, -2}, {-3, 3, 8}}, {-0x1.aaaaaaaaaaaaap-2, 2.25}, 0},
};

INSTANTIATE_TEST_SUITE_P(Systems, SolverExact,
                         testing::Combine(testing::ValuesIn(kExactCases), testing::ValuesIn(kSchedules)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
                         });

// A coefficient matrix of 2 x 1: every access to column 2 fails with code 4
// and yields a(1, 1), which the failed writes change. The steps' accesses to
// column 2: k = 1, the normalisation 2 and the update of row 2 3; k = 2, the
// pivot search 2 (the candidate qualifies and is read again for the
// maximum), the singularity test 1, lead 1 and the normalisation 2; the back
// substitution 1.
class SolverFailedAccesses : public testing::TestWithParam<Schedule> {};

TEST_P(SolverFailedAccesses, ComeInTheStepsOwnNumber)
{
    TMatrix<double> a(2, 1);
    TMatrix<double> b(2, 1);
    a(1, 1) = 1;
    a(2, 1) = 2;
    b[1] = 3;
    b[2] = 4;
    ErrorCapture capture;
    TMatrix<double> x;
    x = GetParam().solve(a, b);
    EXPECT_EQ(capture.codes(), std::vector<int>(12, 4));
    EXPECT_EQ(countOf(capture.text(), kSingular), 0);
    ASSERT_EQ(x.getSizeRow(), 2);
    EXPECT_EQ(x[1], 0.0);
    EXPECT_EQ(x[2], 2.0);
}

INSTANTIATE_TEST_SUITE_P(Schedules, SolverFailedAccesses, testing::ValuesIn(kSchedules), CaseName());

// The explicit solve over [A | b]: the columns without a usable pivot come to
// the callback in increasing order, once each, and in the outcome; nothing is
// printed; the progress counter is moved; x is that of the printing solver.
// The outcome says whether an element overflowed.
struct ExplicitCase {
    const char* name;
    Rows rows;
    std::vector<int> columns;
    bool overflowed = false;
};

void PrintTo(const ExplicitCase& c, std::ostream* out) { *out << c.name; }

// n x (n + 1), diagonally dominant, with column `zero` of A all zeros: every
// column from it on is reported (its NaN row spreads to all below it).
Rows withZeroColumn(int n, int zero)
{
    Rows rows(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n) + 1, 1.0));
    for (int i = 0; i < n; i++) {
        rows[i][i] = 4.0 * n;
        rows[i][zero - 1] = 0.0;
    }
    return rows;
}

// n x (n + 1), the identity but for rows and columns k, k + 1: there
// (1e308 1e308 | 1e308) and (1e308 -1e308 | 0), whose second pivot,
// -1e308 - 1e308, is -inf as a double. Its row divided by it is NaN, and so
// is every row below once the step is done.
Rows withOverflowAt(int n, int k)
{
    Rows rows(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n) + 1, 0.0));
    for (int i = 0; i < n; i++)
        rows[i][i] = rows[i][n] = 1.0;
    rows[k - 1][k - 1] = rows[k - 1][k] = rows[k - 1][n] = rows[k][k - 1] = 1e308;
    rows[k][k] = -1e308;
    rows[k][n] = 0.0;
    return rows;
}

std::vector<int> columnsFrom(int first, int n)
{
    std::vector<int> columns;
    for (int k = first; k <= n; k++)
        columns.push_back(k);
    return columns;
}

const ExplicitCase kExplicitCases[] = {
    {"Regular", {{2, 1, 3}, {1, 3, 5}}, {}},
    {"SecondColumn", {{1, 2, 3}, {2, 4, 6}}, {2}},
    {"ZeroFirstColumn", {{0, 1, 1}, {0, 2, 2}}, {1, 2}},
    // Beyond the first panels, where the blocked schedule runs on the team.
    {"ZeroColumnInTheThirdPanel", withZeroColumn(200, 150), columnsFrom(150, 200)},
    // overflow: at the last pivot (x = 1, 0 and finite), at one before
    // (NaN rows below it, the last column without a pivot), in the pivot row
    // divided by its pivot 1e-6 (a NaN row below, its column without a
    // pivot: its lead NaN is the overflow's), in b alone (x NaN), and in
    // the third panel
    {"OverflowAtTheLastPivot", {{1e308, 1e308, 1e308}, {1e308, -1e308, 0}}, {}, true},
    {"OverflowBeforeTheLastPivot", {{1e308, 1e308, 0, 1}, {1e308, -1e308, 1, 0}, {0, 1, 1, 1}}, {3}, true},
    {"OverflowInThePivotRow", {{1e-6, 1e303, 1}, {0, 1, 1}}, {2}, true},
    {"OverflowInTheRightHandSide", {{1e-6, 0, 1e303}, {0, 1, 1}}, {}, true},
    {"OverflowInTheThirdPanel", withOverflowAt(200, 150), columnsFrom(152, 200), true},
    // a division by a zero pivot is no overflow
    {"ZeroPivotThenHugeElements", {{1, 2, 1e308}, {2, 4, 1e308}}, {2}},
};

class ExplicitSolve : public testing::TestWithParam<std::tuple<ExplicitCase, int>> {};

TEST_P(ExplicitSolve, ReportsEachSingularColumnInOrder)
{
    const ExplicitCase& c = std::get<0>(GetParam());
    const int threads = std::get<1>(GetParam());
    TMatrix<double> a_b;
    setRows(a_b, c.rows);
    TMatrix<double> a;
    TMatrix<double> b;
    setSystem(c.rows, a, b);
    TMatrix<double> printed;
    {
        ErrorCapture quiet;
        printed = linearSolveGaussColLead(a, b);
    }

    SolveProgress progress;
    std::vector<int> called;
    ErrorCapture capture;
    SolveOutcome solved = solveAugmented(
        a_b,
        {.threads = threads, .progress = &progress, .on_singular_column = [&called](int k) { called.push_back(k); }});
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(called, c.columns);
    EXPECT_EQ(solved.singular_columns, c.columns);
    EXPECT_EQ(solved.overflowed, c.overflowed);
    // The counter stands at the start of the last step reported: past 0 once
    // a second panel has started.
    if (c.rows.size() > 64) {
        EXPECT_GT(progress.share(), 0.0);
    }
    EXPECT_LT(progress.share(), 1.0);
    ASSERT_EQ(solved.x.getSizeRow(), printed.getSizeRow());
    for (int i = 1; i <= printed.getSizeRow(); i++)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(solved.x[i]), std::bit_cast<std::uint64_t>(printed[i]))
            << "x[" << i << "]";
}

INSTANTIATE_TEST_SUITE_P(Systems, ExplicitSolve,
                         testing::Combine(testing::ValuesIn(kExplicitCases), testing::Values(1, 4)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) + "_"
                                 + std::to_string(std::get<1>(row.param)) + "Threads";
                         });

// Without a system (an empty [A | b]) the solve makes the matrix's cuts as
// menu item 2 does, with their error lines, then the solver's.
TEST(ExplicitSolveEmpty, GivesTheCutsAndSolversCodes)
{
    TMatrix<double> a_b;
    ErrorCapture cuts;
    TMatrix<double> a(lvalue(a_b.getPart(1, 1, 0, 0)));
    TMatrix<double> b(lvalue(a_b.getCol(1)));
    TMatrix<double> x;
    x = linearSolveGaussColLead(a, b);
    const std::vector<int> expected = cuts.codes();
    ErrorCapture capture;
    SolveOutcome solved = solveAugmented(a_b, {.threads = 4});
    EXPECT_EQ(capture.codes(), expected);
    EXPECT_EQ(solved.x.getSizeRow(), 0);
}

// A column that is zero from the diagonal down is reported, divided by the
// zero pivot all the same, and the non-finite values reach the result.
TEST(SolverZeroPivot, CarriesNonFiniteValuesThrough)
{
    TMatrix<double> a;
    TMatrix<double> b;
    setSystem({{1, 2, 3}, {2, 4, 6}}, a, b);
    ErrorCapture capture;
    TMatrix<double> x;
    x = linearSolveGaussColLead(a, b);
    EXPECT_EQ(capture.text(), kSingular);
    ASSERT_EQ(x.getSizeRow(), 2);
    EXPECT_TRUE(std::isnan(x[1]));
    EXPECT_TRUE(std::isnan(x[2]));
}

TEST(SolverZeroPivot, ZeroFirstColumnGivesInfinityAndNan)
{
    TMatrix<double> a;
    TMatrix<double> b;
    setSystem({{0, 1, 1}, {0, 2, 2}}, a, b);
    ErrorCapture capture;
    TMatrix<double> x;
    x = linearSolveGaussColLead(a, b);
    // Column 1: no candidate; 1/0 and 1/0 make the row infinite, and the
    // update below it gives NaN, so column 2 has no candidate either.
    EXPECT_EQ(countOf(capture.text(), kSingular), 2);
    ASSERT_EQ(x.getSizeRow(), 2);
    EXPECT_FALSE(std::isfinite(x[1]));
    EXPECT_FALSE(std::isfinite(x[2]));
}

TEST(SolverEmpty, ReportsItsCodeSequenceAndReturnsEmpty)
{
    struct Case {
        bool b_empty;
        std::vector<int> codes;
    };
    for (const Case& c : {Case{true, {1, 1, 2, 5, 5, 1}}, Case{false, {1, 2, 5, 5, 1}}}) {
        TMatrix<double> a;
        TMatrix<double> b;
        if (!c.b_empty) {
            b.setSize(1, 1);
            b(1, 1) = 3;
        }
        ErrorCapture capture;
        TMatrix<double> x;
        x = linearSolveGaussColLead(a, b);
        EXPECT_EQ(capture.codes(), c.codes) << "b empty: " << c.b_empty;
        EXPECT_EQ(x.getSizeRow(), 0);
        EXPECT_EQ(x.getSizeCol(), 0);
        if (!c.b_empty) {
            EXPECT_EQ(b(1, 1), 3);
        }
    }
}

// Random well-conditioned systems: the scaled residual
// |b - A x| / (n |A| |x| eps), in the max norm, stays small.
TEST(SolverAccuracy, ScaledResidualOfRandomSystems)
{
    std::mt19937_64 random(20261222);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    const double eps = std::numeric_limits<double>::epsilon();
    for (int n : {1, 2, 3, 7, 16, 50, 101, 250}) {
        TMatrix<double> a(n, n);
        TMatrix<double> b(n, 1);
        for (int i = 1; i <= n; i++) {
            for (int j = 1; j <= n; j++)
                a(i, j) = value(random);
            b[i] = value(random);
        }
        TMatrix<double> x;
        {
            ErrorCapture quiet;
            x = linearSolveGaussColLead(a, b);
            ASSERT_EQ(quiet.text(), "") << "n = " << n;
        }
        extended residual = 0, norm_a = 0, norm_x = 0;
        for (int i = 1; i <= n; i++) {
            extended r = b[i], row = 0;
            for (int j = 1; j <= n; j++) {
                r -= static_cast<extended>(a(i, j)) * x[j];
                row += std::fabs(a(i, j));
            }
            residual = std::max(residual, extendedFabs(r));
            norm_a = std::max(norm_a, row);
            norm_x = std::max<extended>(norm_x, std::fabs(x[i]));
        }
        EXPECT_LT(residual / (n * norm_a * norm_x * eps), extended(30)) << "n = " << n;
    }
}

// A system built from a known integer solution: the error is at rounding
// level.
TEST(SolverAccuracy, KnownSolutionIsFoundToRoundingLevel)
{
    const int n = 120;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> entry(-9, 9);
    TMatrix<double> a(n, n);
    TMatrix<double> b(n, 1);
    std::vector<double> exact(n + 1);
    for (int j = 1; j <= n; j++)
        exact[j] = entry(random);
    for (int i = 1; i <= n; i++) {
        double sum = 0;
        for (int j = 1; j <= n; j++) {
            a(i, j) = entry(random) + (i == j ? 100 : 0);
            sum += a(i, j) * exact[j];  // integers: exact
        }
        b[i] = sum;
    }
    TMatrix<double> x;
    x = linearSolveGaussColLead(a, b);
    for (int i = 1; i <= n; i++)
        EXPECT_NEAR(x[i], exact[i], 1e-13 * 9) << "x[" << i << "]";
}

}  // namespace
