// The report's figures on systems whose answers are known, its warning
// lines, and its text.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "accuracy/accuracy_report.h"
#include "accuracy/solution_accuracy.h"
#include "solver/linear_solve.h"
#include "tests/case_name.h"
#include "tests/error_capture.h"

namespace {

// A is row-major n x n.
struct Matrices {
    TMatrix<double> a, b;
    // n comes from b_values alone, so a_rows must hold n * n values, row after row.
    Matrices(const std::vector<double>& a_rows, const std::vector<double>& b_values)
    {
        const int n = static_cast<int>(b_values.size());
        a.setSize(n, n);
        b.setSize(n, 1);
        // TMatrix is filled with indices from 1 while the vectors count from 0. For n = 2,
        // a_rows[2] (i = 1, j = 0) goes to a(2, 1). The cast makes the index arithmetic
        // std::size_t instead of int.
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < n; j++)
                a(i + 1, j + 1) = a_rows[static_cast<std::size_t>(i) * n + j];
            b(i + 1, 1) = b_values[i];
        }
    }
};

// Gives the row-major layout that Matrices reads: entry i lands at i * n + i, so {2, 4} becomes
// {2, 0, 0, 4}.
std::vector<double> diagonal(const std::vector<double>& d)
{
    const std::size_t n = d.size();
    std::vector<double> a(n * n, 0.0);
    for (std::size_t i = 0; i < n; i++)
        a[i * n + i] = d[i];
    return a;
}

struct DiagonalCase {
    const char* name;
    std::vector<double> d;
    // Worked out by hand from d, signs ignored: MixedSignsAndScales has 2e3 / 1e-3 = 2e6,
    // IllConditioned has 3 / 1e-10 = 3e10.
    double condition;  // max |d| / min |d|
};

const DiagonalCase kDiagonalCases[] = {
    {"PowersOfTwo", {1, 2, 4, 8}, 8},
    {"MixedSignsAndScales", {1e-3, -5, 2e3, 0.5}, 2e6},
    {"Identity", {1, 1, 1}, 1},
    {"IllConditioned", {1, 1e-10, 3}, 3e10},
};

class DiagonalReport : public testing::TestWithParam<DiagonalCase> {};

// x = b / d exactly: no residual, no backward error; the condition number is
// the ratio of the extreme entries.
TEST_P(DiagonalReport, HasKnownFigures)
{
    const DiagonalCase& c = GetParam();
    std::vector<double> x_exact, b;
    // x runs -1.5, -0.5, 0.5, 1.5. A factor of 0.5 changes just the exponent, but 1.5 needs spare
    // low bits in d. A new entry in the first or fourth place that uses all 53 bits may round
    // here, and the comparisons with exactly zero below would then fail.
    for (std::size_t i = 0; i < c.d.size(); i++) {
        x_exact.push_back(static_cast<double>(i) - 1.5);
        b.push_back(c.d[i] * x_exact.back());  // exact: x has few bits
    }
    Matrices m(diagonal(c.d), b);
    SolutionAccuracy accuracy(m.a, m.b);
    TMatrix<double> x = columnMatrix(x_exact);
    const AccuracyFigures f = accuracy.figures(x);

    EXPECT_EQ(f.n, static_cast<int>(c.d.size()));
    EXPECT_EQ(f.scaled_residual, 0.0);
    EXPECT_EQ(f.backward_error, 0.0);
    // Dividing by the expected value makes the tolerance relative, so one limit serves condition
    // numbers from 1 to 3e10.
    EXPECT_NEAR(f.condition / c.condition, 1.0, 1e-12);
    EXPECT_EQ(f.zero_pivot, 0);
    // The residual is zero, yet the estimate stops at 2^-53 instead of reaching 0.
    EXPECT_EQ(f.forward_error, kUnitRoundoff) << "no better than the rounding of the answer";
    // -log10(2^-53) is about 15.955, the digits that belong to the forward error above.
    EXPECT_NEAR(f.correct_digits, 15.95, 0.01);
    // Even the worst row, with condition 3e10, has a reciprocal near 3.3e-11, far above the unit
    // roundoff.
    EXPECT_FALSE(f.singular());
    EXPECT_FALSE(f.residualTooLarge());
}

INSTANTIATE_TEST_SUITE_P(Systems, DiagonalReport, testing::ValuesIn(kDiagonalCases), CaseName());

// A residual off by one unit in the last place of one component: the
// backward error is that component's relative residual.
TEST(DiagonalReportFigures, OneUlpOffGivesItsBackwardError)
{
    // The exact solution is (1, 1), so the change to x below is the sole source of error.
    Matrices m(diagonal({2, 4}), {2, 4});
    SolutionAccuracy accuracy(m.a, m.b);
    TMatrix<double> x = columnMatrix({1, std::nextafter(1.0, 2.0)});  // 1 + 2 eps
    const AccuracyFigures f = accuracy.figures(x);
    // r_2 = 4 - 4 (1 + 2^-52) = -2^-50; (|A||x| + |b|)_2 = 8 + 2^-50.
    EXPECT_DOUBLE_EQ(f.backward_error, std::ldexp(1.0, -50) / (8 + std::ldexp(1.0, -50)));
    // ||r|| / (||A|| ||x|| n eps) = 2^-50 / (4 (1 + 2^-52) 2 2^-53).
    EXPECT_DOUBLE_EQ(f.scaled_residual, std::ldexp(1.0, -50) / (4 * (1 + std::ldexp(1.0, -52)) * 2 * kUnitRoundoff));
}

struct SingularCase {
    const char* name;
    std::vector<double> a;
    // The column counted from 1; 0 means that no pivot is exactly zero.
    int zero_pivot;
    std::string warning;  // the start of the warning line
};

// In {1, 2, 2, 4} the second row is twice the first, so elimination leaves exactly 0 in column 2.
// With 1 + 2^-52 the last pivot is 2^-52, not zero, but the reciprocal condition number is about
// 2^-54, half the unit roundoff. That row's text stops before the estimate, so its digits are not
// pinned.
const SingularCase kSingularCases[] = {
    {"ExactlyZeroPivot",
     {1, 2, 2, 4},
     2,
     "Предупреждение: матрица вырождена: ведущий элемент столбца 2 равен нулю, оценка обратного числа "
     "обусловленности: 0.00e+00\n"},
    {"ZeroMatrix", {0, 0, 0, 0}, 1, "Предупреждение: матрица вырождена: ведущий элемент столбца 1 равен нулю"},
    {"SingularToWorkingPrecision",
     {1, 1, 1, 1 + 0x1p-52},
     0,
     "Предупреждение: матрица вырождена с рабочей точностью, оценка обратного числа обусловленности: "},
};

class SingularReport : public testing::TestWithParam<SingularCase> {};

TEST_P(SingularReport, WarnsWithTheEstimate)
{
    const SingularCase& c = GetParam();
    Matrices m(c.a, {1, 1});
    SolutionAccuracy accuracy(m.a, m.b);
    // The singularity figures depend on A, so x need not be a good solution. For {1, 2, 2, 4} it
    // leaves the residual (0, -1).
    TMatrix<double> x = columnMatrix({1, 0});
    const AccuracyFigures f = accuracy.figures(x);
    EXPECT_EQ(f.zero_pivot, c.zero_pivot);
    EXPECT_TRUE(f.singular());
    EXPECT_LT(f.reciprocal_condition, kUnitRoundoff);

    std::ostringstream out;
    writeAccuracyReport(out, f, {}, nullptr);
    // The leading newline requires the warning to start a line; the text after the given start is
    // free.
    EXPECT_NE(out.str().find("\n" + c.warning), std::string::npos) << out.str();
}

INSTANTIATE_TEST_SUITE_P(Systems, SingularReport, testing::ValuesIn(kSingularCases), CaseName());

// 1e-7 times a permutation: every pivot is below the solver's threshold, its
// answer is NaN; the report says so, and refinement starts from LAPACK's
// solution and reaches the exact one.
TEST(SmallPermutationReport, SolverFailsAndRefinementIsExact)
{
    const int n = 6;
    // Row i has its one nonzero in column p[i], which makes b[i] fix x[p[i]].
    const int p[n] = {3, 0, 5, 1, 4, 2};
    std::vector<double> a(n * n, 0.0), b(n), x_exact(n);
    // Row 0 gives x[3] = 1 and row 1 gives x[0] = -6; the whole solution is {-6, -24, -96, 1, 16,
    // 4}. Distinct values make a misplaced component show.
    for (int i = 0; i < n; i++) {
        x_exact[p[i]] = std::ldexp(i % 2 == 0 ? 1.0 : -3.0, i);
        a[i * n + p[i]] = 1e-7;
        b[i] = 1e-7 * x_exact[p[i]];  // exact: x is 2^k times 1 or -3
    }
    Matrices m(a, b);
    TMatrix<double> x;
    {
        // The block ends the capture's lifetime right after the solve; x is declared outside it
        // because the checks below need it.
        ErrorCapture silence;
        x = linearSolveGaussColLead(m.a, m.b);
    }
    SolutionAccuracy accuracy(m.a, m.b);
    const AccuracyFigures program = accuracy.figures(x);
    EXPECT_TRUE(std::isnan(program.scaled_residual));
    // NaN > 30 is false, so a plain comparison with the limit would miss this case.
    EXPECT_TRUE(program.residualTooLarge());
    EXPECT_EQ(program.forward_error, INFINITY);
    EXPECT_EQ(program.correct_digits, 0.0);
    // The factor 1e-7 cancels between the norm of A and that of its inverse: 1e-7 * 1e7 = 1. Small
    // pivots alone therefore do not make the matrix singular.
    EXPECT_NEAR(program.condition, 1.0, 1e-12);
    EXPECT_FALSE(program.singular());

    // The start passed in is NaN, which no correction could repair, hence the switch to LAPACK's
    // solution.
    const Refinement refined = accuracy.refine(x);
    EXPECT_TRUE(refined.started_from_lapack);
    EXPECT_EQ(refined.x, x_exact);
    TMatrix<double> refined_x = columnMatrix(refined.x);
    const AccuracyFigures after = accuracy.figures(refined_x);
    EXPECT_EQ(after.scaled_residual, 0.0);
    EXPECT_FALSE(after.residualTooLarge());
}

struct WarningCase {
    const char* name;
    double scaled_residual;
    double reciprocal_condition;
    int zero_pivot;
    std::vector<std::string> warnings;  // the warning lines, in order
};

// Both limits are strict: a residual of exactly 30 and a reciprocal condition number equal to the
// unit roundoff give no warning. When both warnings apply, the singular one comes first.
const WarningCase kWarningCases[] = {
    {"None", 0.5, 0.1, 0, {}},
    {"ResidualAtTheLimit", 30, 0.1, 0, {}},
    {"ResidualAboveTheLimit", 30.5, 0.1, 0, {"Предупреждение: масштабированная невязка больше 30: 3.05e+01"}},
    {"ResidualNan", NAN, 0.1, 0, {"Предупреждение: масштабированная невязка не является числом: nan"}},
    {"ConditionAtEps", 1, kUnitRoundoff, 0, {}},
    {"ConditionBelowEps",
     1,
     1e-17,
     0,
     {"Предупреждение: матрица вырождена с рабочей точностью, оценка обратного числа обусловленности: 1.00e-17"}},
    {"ZeroPivotAndResidual",
     1e3,
     0,
     4,
     {"Предупреждение: матрица вырождена: ведущий элемент столбца 4 равен нулю, оценка обратного числа "
      "обусловленности: 0.00e+00",
      "Предупреждение: масштабированная невязка больше 30: 1.00e+03"}},
};

class ReportWarnings : public testing::TestWithParam<WarningCase> {};

TEST_P(ReportWarnings, AreTheLastLines)
{
    const WarningCase& c = GetParam();
    // The figures are set by hand, without solving a system, so each limit can be hit exactly.
    AccuracyFigures f;
    f.n = 3;
    f.scaled_residual = c.scaled_residual;
    f.reciprocal_condition = c.reciprocal_condition;
    f.zero_pivot = c.zero_pivot;
    std::ostringstream out;
    writeAccuracyReport(out, f, {}, nullptr);

    std::vector<std::string> warnings;
    std::istringstream lines(out.str());
    // rfind with position 0 can match at the start of the line alone, so it tests for a prefix.
    // Lines are kept in order of appearance, and the comparison below covers their number, order
    // and full wording.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Предупреждение", 0) == 0)
            warnings.push_back(line);
    EXPECT_EQ(warnings, c.warnings);
}

INSTANTIATE_TEST_SUITE_P(Figures, ReportWarnings, testing::ValuesIn(kWarningCases), CaseName());

// The whole text: labels, number formats, the refinement's lines.
TEST(ReportText, HasOneFigureALine)
{
    AccuracyFigures f;
    f.n = 2000;
    f.scaled_residual = 0.0123;
    f.backward_error = 3.4e-17;
    f.reciprocal_condition = 4e-8;
    f.condition = 2.5e7;
    f.forward_error = 8.5e-10;
    f.correct_digits = 9.07;
    Refinement refinement;
    refinement.started_from_lapack = true;
    // The quotient 3e-17 / (1 - 2.5e-7) lies below the floor, so the floor sets the bound:
    // sqrt(2000) * 2^-53 is about 4.97e-15, which gives the 14.3 digits in the text.
    refinement.corrections = {1.2e-10, 3e-17};
    refinement.steady = true;
    std::ostringstream out;
    // The times show rounding to three decimals, 0.4124 becoming 0.412.
    writeAccuracyReport(out, f, {0.4124, 0.31, 1.5}, &refinement);
    EXPECT_EQ(out.str(),
              "n: 2000\n"
              "время чтения, с: 0.412\n"
              "время решения, с: 0.310\n"
              "время записи, с: 1.500\n"
              "невязка (масштабированная): 1.23e-02\n"
              "обратная погрешность (покомпонентная): 3.40e-17\n"
              "число обусловленности в норме 1 (оценка): 2.50e+07\n"
              "прямая погрешность (оценка): 8.50e-10\n"
              "верных значащих цифр (оценка): 9.1\n"
              "прямая погрешность после уточнения (граница): 4.97e-15\n"
              "верных значащих цифр после уточнения (граница): 14.3\n"
              "уточнение, начальное приближение: решение LAPACK\n"
              "уточнение, шаг 1, поправка: 1.20e-10\n"
              "уточнение, шаг 2, поправка: 3.00e-17\n");
}

// Where LU's refinement did not converge, QR's steps follow, numbered anew.
TEST(ReportText, QrStepsFollowLuSteps)
{
    AccuracyFigures f;
    f.reciprocal_condition = 1e-2;
    Refinement refinement;
    // The second correction is 1.5 times the first, so these steps diverge.
    refinement.corrections = {0.5, 0.75};
    refinement.qr_corrections = {2e-3, 1e-17};
    std::ostringstream out;
    writeAccuracyReport(out, f, {}, &refinement);
    const std::string text = out.str();
    // One contiguous string is searched for, so a line slipped in between the LU and QR steps
    // would fail the test.
    EXPECT_NE(text.find("уточнение, начальное приближение: решение программы\n"
                        "уточнение, шаг 1, поправка: 5.00e-01\n"
                        "уточнение, шаг 2, поправка: 7.50e-01\n"
                        "уточнение по QR, шаг 1, поправка: 2.00e-03\n"
                        "уточнение по QR, шаг 2, поправка: 1.00e-17\n"),
              std::string::npos)
        << text;
}

struct BoundCase {
    const char* name;
    std::vector<double> corrections;
    bool steady;
    double condition;
    int n;
    double bound;
};

const BoundCase kBoundCases[] = {
    // the last correction over 1 - the largest ratio
    {"LastOverOneMinusRate", {1e-3, 2e-6, 1e-9}, true, 1e6, 4, 1e-9 / (1 - 2e-3)},
    {"SlowestRateCounts", {1e-4, 4e-5, 1e-8}, true, 1e6, 4, 1e-8 / (1 - 0.4)},
    // never below max(10, sqrt(n)) eps
    {"FloorTen", {1e-9, 0.0}, true, 1e6, 4, 10 * kUnitRoundoff},
    {"FloorSqrtN", {1e-9, 1e-20}, true, 1e3, 10000, 100 * kUnitRoundoff},
    {"ExactStart", {0.0}, true, 1.0, 3, 10 * kUnitRoundoff},
    // untrusted: a step that did not halve, or kappa n eps >= 1
    {"NotSteady", {1e-3, 8e-4}, false, 1e6, 4, INFINITY},
    {"IllConditioned", {1e-3, 1e-9, 1e-17}, true, 1e15, 10, INFINITY},
    {"NothingRefined", {}, false, 1.0, 3, INFINITY},
};

class RefinedBound : public testing::TestWithParam<BoundCase> {};

TEST_P(RefinedBound, IsLapacksBound)
{
    const BoundCase& c = GetParam();
    Refinement refinement;
    refinement.corrections = c.corrections;
    refinement.steady = c.steady;
    // The comparison allows 4 units in the last place for rounding in the formula, and equal
    // infinities match.
    EXPECT_DOUBLE_EQ(refinedErrorBound(refinement, c.condition, c.n), c.bound);
}

INSTANTIATE_TEST_SUITE_P(Corrections, RefinedBound, testing::ValuesIn(kBoundCases), CaseName());

// Where QR's refinement followed LU's, QR's corrections give the bound.
TEST(RefinedBoundFromQr, TakesQrsSteps)
{
    Refinement refinement;
    refinement.corrections = {0.5, 0.75};
    // The ratio is 1e-3 within this list. Carrying on from LU's last correction would add 1e-3 /
    // 0.75, about 1.33e-3, as the largest ratio and change the bound.
    refinement.qr_corrections = {1e-3, 1e-6};
    refinement.steady = true;
    EXPECT_DOUBLE_EQ(refinedErrorBound(refinement, 1e3, 4), 1e-6 / (1 - 1e-3));
}

}  // namespace
