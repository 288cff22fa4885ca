// Arithmetic operators of TMatrix: results, the error codes printed on the
// console, and what a caller gets after a failed check.
//
// Operands are built before the console is captured, so the codes seen are
// those of the operation alone, including the codes 2 and 1 of the sizing and
// copy constructors that the operation runs for an empty operand. A result
// returned by value is copied once by the copy constructor; for an empty
// result that copy shows as exactly one code 1.

#include <cmath>
#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/matrix6.h"
#include "tests/case_name.h"
#include "tests/error_capture.h"

namespace {

using Matrix = TMatrix<double>;
using Grid = std::vector<std::vector<double>>;  // rows of elements; {} is empty
using Codes = std::vector<int>;

Matrix fromGrid(const Grid& g)
{
    Matrix m;
    if (g.empty())
        return m;
    std::vector<double> flat;
    for (const auto& row : g)
        flat.insert(flat.end(), row.begin(), row.end());
    m.initStat(flat.data(), static_cast<int>(g.size()), static_cast<int>(g[0].size()));
    return m;
}

Grid toGrid(Matrix& m)
{
    Grid g(static_cast<std::size_t>(m.getSizeRow()), std::vector<double>(static_cast<std::size_t>(m.getSizeCol())));
    for (int i = 1; i <= m.getSizeRow(); i++)
        for (int j = 1; j <= m.getSizeCol(); j++)
            g[i - 1][j - 1] = m(i, j);
    return g;
}

// Values whose sum or product, formed in extended precision and then rounded
// to double, differs from the same operation done in double alone.
//
// 1 + tiny is exactly 1 + 2^-53 + 2^-105: extended precision rounds it to
// 1 + 2^-53, the midpoint between two doubles, which then rounds to even, 1.
// Double alone sees it above the midpoint and gives 1 + 2^-52.
const double tiny = 0x1p-53 + 0x1p-105;
// x * y is exactly 1 + 2^-21 + 2^-32 + 2^-50 + 2^-53 + 2^-71: extended
// precision drops 2^-71 and the midpoint rounds to even, xy_extended; double
// alone rounds up to xy_extended + 2^-52.
const double x = 1 + 0x1p-21;
const double y = 1 + 0x1p-32 + 0x1p-50;
const double xy_extended = 1 + 0x1p-21 + 0x1p-32 + 0x1p-50;
// (-1) * 1 + u * u with u = 1 + 2^-30 keeps the 2^-60 of u * u in extended
// precision; double alone rounds u * u to 1 + 2^-29 first and gives 2^-29.
const double u = 1 + 0x1p-30;
const double uu_minus_1 = 0x1p-29 + 0x1p-60;
// 1 + 2^-53 + 2^-53 summed in ascending order with the sum rounded to double
// at every step stays 1 (each step is a midpoint that rounds to even); a sum
// kept in extended precision, or summed from the end, gives 1 + 2^-52.
const double half_ulp = 0x1p-53;

// ---------------------------------------------------------------------------
// Fresh results from two matrices: +, -, ^ and the product.

struct MatrixOpCase {
    const char* name;
    Matrix (*op)(Matrix&, Matrix&);
    Grid a;
    Grid b;
    Grid expected;
    Codes codes;
};

void PrintTo(const MatrixOpCase& c, std::ostream* os) { *os << c.name; }

Matrix plus(Matrix& a, Matrix& b) { return a + b; }
Matrix minus(Matrix& a, Matrix& b) { return a - b; }
Matrix times(Matrix& a, Matrix& b) { return a * b; }
Matrix elementwise(Matrix& a, Matrix& b) { return a ^ b; }

class MatrixOpTest : public ::testing::TestWithParam<MatrixOpCase> {};

TEST_P(MatrixOpTest, GivesResultAndCodes)
{
    const MatrixOpCase& c = GetParam();
    Matrix a = fromGrid(c.a);
    Matrix b = fromGrid(c.b);
    Codes codes;
    {
        ErrorCapture capture;
        Matrix result = c.op(a, b);
        codes = capture.codes();
        EXPECT_EQ(toGrid(result), c.expected);
    }
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(toGrid(a), c.a);
    EXPECT_EQ(toGrid(b), c.b);
}

const Grid ones2x2 = {{1, 1}, {1, 1}};
const Grid ones2x3 = {{1, 1, 1}, {1, 1, 1}};
const Grid zeros2x2 = {{0, 0}, {0, 0}};
const Grid zeros2x3 = {{0, 0, 0}, {0, 0, 0}};
const Grid a2x3 = {{1, 2, 3}, {4, 5, 6}};

const MatrixOpCase elementwise_cases[] = {
    {"Sum", plus, {{1, 2}, {3, 4}}, {{10, 20}, {30, 40}}, {{11, 22}, {33, 44}}, {}},
    {"Difference", minus, a2x3, {{6, 5, 4}, {3, 2, 1}}, {{-5, -3, -1}, {1, 3, 5}}, {}},
    {"ElementwiseProduct", elementwise, a2x3, {{2, 0, -1}, {0.5, 3, 2}}, {{2, 0, -3}, {2, 15, 12}}, {}},
    {"SumRoundsOnceFromExtended", plus, {{1}}, {{tiny}}, {{1}}, {}},
    {"DifferenceRoundsOnceFromExtended", minus, {{1}}, {{-tiny}}, {{1}}, {}},
    {"ElementwiseProductRoundsOnceFromExtended", elementwise, {{x}}, {{y}}, {{xy_extended}}, {}},
    {"SumOfOtherShapeGivesZeros", plus, ones2x2, ones2x3, zeros2x2, {7}},
    {"DifferenceOfOtherShapeGivesZeros", minus, ones2x3, {{1, 1}, {1, 1}, {1, 1}}, zeros2x3, {8}},
    {"ElementwiseOfOtherShapeGivesZeros", elementwise, ones2x3, {{1, 1, 1}}, zeros2x3, {10}},
    {"SumWithEmptyOperand", plus, ones2x2, {}, zeros2x2, {7}},
    {"SumOfEmptyMatrix", plus, {}, ones2x2, {}, {2, 7, 1}},
    {"SumOfTwoEmpty", plus, {}, {}, {}, {2, 1}},
    {"DifferenceOfEmptyMatrix", minus, {}, ones2x2, {}, {2, 8, 1}},
    {"DifferenceOfTwoEmpty", minus, {}, {}, {}, {2, 1}},
    {"ElementwiseOfEmptyMatrix", elementwise, {}, ones2x3, {}, {2, 10, 1}},
    {"ElementwiseOfTwoEmpty", elementwise, {}, {}, {}, {2, 1}},
};

INSTANTIATE_TEST_SUITE_P(ElementWise, MatrixOpTest, ::testing::ValuesIn(elementwise_cases), CaseName());

const MatrixOpCase product_cases[] = {
    {"Square", times, {{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}, {{19, 22}, {43, 50}}, {}},
    {"Rectangular", times, a2x3, {{1, 0, 2, -1}, {0, 1, 1, 2}, {3, -2, 0, 1}}, {{10, -4, 4, 6}, {22, -7, 13, 12}}, {}},
    {"RowByColumn", times, {{1, 2, 3}}, {{4}, {5}, {6}}, {{32}}, {}},
    {"ColumnByRow", times, {{1}, {2}}, {{3, 4, 5}}, {{3, 4, 5}, {6, 8, 10}}, {}},
    {"EachStepFormedInExtended", times, {{-1, u}}, {{1}, {u}}, {{uu_minus_1}}, {}},
    {"SumRoundedAtEachStepInAscendingOrder", times, {{1, half_ulp, half_ulp}}, {{1}, {1}, {1}}, {{1}}, {}},
    {"InnerSizesDifferGivesZerosOfProductShape", times, a2x3, a2x3, zeros2x3, {9}},
    {"OperandEmpty", times, a2x3, {}, {}, {2, 9, 1}},
    {"MatrixEmpty", times, {}, a2x3, {}, {2, 9, 1}},
    {"BothEmpty", times, {}, {}, {}, {2, 1}},
};

INSTANTIATE_TEST_SUITE_P(Product, MatrixOpTest, ::testing::ValuesIn(product_cases), CaseName());

// ---------------------------------------------------------------------------
// Compound assignments with a matrix: in place, the matrix itself returned.

struct CompoundCase {
    const char* name;
    Matrix& (*op)(Matrix&, Matrix&);
    Grid a;
    Grid b;
    Grid expected;
    Codes codes;
};

void PrintTo(const CompoundCase& c, std::ostream* os) { *os << c.name; }

Matrix& addTo(Matrix& a, Matrix& b) { return a += b; }
Matrix& subtractFrom(Matrix& a, Matrix& b) { return a -= b; }
Matrix& multiplyBy(Matrix& a, Matrix& b) { return a *= b; }
Matrix& elementwiseBy(Matrix& a, Matrix& b) { return a ^= b; }

class CompoundTest : public ::testing::TestWithParam<CompoundCase> {};

TEST_P(CompoundTest, ChangesMatrixInPlace)
{
    const CompoundCase& c = GetParam();
    Matrix a = fromGrid(c.a);
    Matrix b = fromGrid(c.b);
    ErrorCapture capture;
    Matrix& returned = c.op(a, b);
    Codes codes = capture.codes();
    EXPECT_EQ(&returned, &a);
    EXPECT_EQ(toGrid(a), c.expected);
    EXPECT_EQ(toGrid(b), c.b);
    EXPECT_EQ(codes, c.codes);
}

const Grid square3 = {{1, 0, 2}, {0, 1, 1}, {3, -2, 0}};

const CompoundCase compound_cases[] = {
    {"Add", addTo, {{1, 2}, {3, 4}}, {{10, 20}, {30, 40}}, {{11, 22}, {33, 44}}, {}},
    {"Subtract", subtractFrom, a2x3, ones2x3, {{0, 1, 2}, {3, 4, 5}}, {}},
    {"ElementwiseMultiply", elementwiseBy, a2x3, a2x3, {{1, 4, 9}, {16, 25, 36}}, {}},
    {"MultiplyBySquare", multiplyBy, a2x3, square3, {{10, -4, 4}, {22, -7, 13}}, {}},
    {"MultiplyFormsEachStepInExtended", multiplyBy, {{-1, u}}, {{1, 0}, {u, 0}}, {{uu_minus_1, 0}}, {}},
    {"AddOtherShape", addTo, ones2x2, ones2x3, ones2x2, {11}},
    {"SubtractOtherShape", subtractFrom, ones2x2, ones2x3, ones2x2, {12}},
    {"ElementwiseOtherShape", elementwiseBy, ones2x2, ones2x3, ones2x2, {13}},
    {"AddEmptyOperand", addTo, a2x3, {}, a2x3, {11}},
    // The product is formed, but it is 2 x 2 and cannot be assigned to a 2 x 3.
    {"MultiplyByNonSquareIsRefusedByAssignment", multiplyBy, a2x3, {{1, 2}, {3, 4}, {5, 6}}, a2x3, {3}},
    {"MultiplyInnerSizesDiffer", multiplyBy, a2x3, {{1, 2}, {3, 4}}, a2x3, {29}},
    {"MultiplyByEmpty", multiplyBy, a2x3, {}, a2x3, {2, 29}},
    {"MultiplyEmptyByEmpty", multiplyBy, {}, {}, {}, {2}},
    {"AddEmptyToEmpty", addTo, {}, {}, {}, {}},
    {"SubtractEmptyFromEmpty", subtractFrom, {}, {}, {}, {}},
    {"ElementwiseEmptyByEmpty", elementwiseBy, {}, {}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(WithMatrix, CompoundTest, ::testing::ValuesIn(compound_cases), CaseName());

// The matrix as its own operand: each element is read before it is written,
// and the product is formed apart from the matrix.
struct SelfCase {
    const char* name;
    Matrix& (*op)(Matrix&, Matrix&);
    Grid expected;
};

void PrintTo(const SelfCase& c, std::ostream* os) { *os << c.name; }

class SelfOperandTest : public ::testing::TestWithParam<SelfCase> {};

TEST_P(SelfOperandTest, UsesOldValues)
{
    Matrix a = fromGrid({{1, 2}, {3, 4}});
    ErrorCapture capture;
    Matrix& returned = GetParam().op(a, a);
    EXPECT_EQ(&returned, &a);
    EXPECT_EQ(toGrid(a), GetParam().expected);
    EXPECT_EQ(capture.codes(), Codes{});
}

const SelfCase self_cases[] = {
    {"AddDoubles", addTo, {{2, 4}, {6, 8}}},
    {"SubtractClears", subtractFrom, {{0, 0}, {0, 0}}},
    {"ElementwiseSquares", elementwiseBy, {{1, 4}, {9, 16}}},
    {"MultiplySquaresTheMatrix", multiplyBy, {{7, 10}, {15, 22}}},
};

INSTANTIATE_TEST_SUITE_P(SelfOperand, SelfOperandTest, ::testing::ValuesIn(self_cases), CaseName());

// ---------------------------------------------------------------------------
// Operations with a scalar. Each case is either a value-returning operation
// (the matrix itself stays as it was) or an in-place one (the matrix changes
// and is returned).

struct ScalarCase {
    const char* name;
    Matrix (*value_op)(Matrix&, double);
    Matrix& (*in_place_op)(Matrix&, double);
    Grid a;
    double c;
    Grid expected;  // the result, or the matrix after an in-place operation
    Codes codes;
};

void PrintTo(const ScalarCase& c, std::ostream* os) { *os << c.name; }

Matrix plusScalar(Matrix& a, double c) { return a + c; }
Matrix minusScalar(Matrix& a, double c) { return a - c; }
Matrix scalarPlus(Matrix& a, double c) { return c + a; }
Matrix scalarMinus(Matrix& a, double c) { return c - a; }
Matrix timesScalar(Matrix& a, double c) { return a * c; }
Matrix scalarTimes(Matrix& a, double c) { return c * a; }
Matrix dividedBy(Matrix& a, double c) { return a / c; }
Matrix negated(Matrix& a, double) { return -a; }
Matrix& addScalar(Matrix& a, double c) { return a += c; }
Matrix& subtractScalar(Matrix& a, double c) { return a -= c; }
Matrix& multiplyByScalar(Matrix& a, double c) { return a *= c; }
Matrix& divideByScalar(Matrix& a, double c) { return a /= c; }

class ScalarTest : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(ScalarTest, GivesResultAndCodes)
{
    const ScalarCase& c = GetParam();
    Matrix a = fromGrid(c.a);
    Codes codes;
    if (c.in_place_op != nullptr) {
        ErrorCapture capture;
        Matrix& returned = c.in_place_op(a, c.c);
        codes = capture.codes();
        EXPECT_EQ(&returned, &a);
        EXPECT_EQ(toGrid(a), c.expected);
    } else {
        ErrorCapture capture;
        Matrix result = c.value_op(a, c.c);
        codes = capture.codes();
        EXPECT_EQ(toGrid(result), c.expected);
        EXPECT_EQ(toGrid(a), c.a);
    }
    EXPECT_EQ(codes, c.codes);
}

const Grid negated2x3 = {{-1, -2, -3}, {-4, -5, -6}};

const ScalarCase diagonal_shift_cases[] = {
    {"Plus", plusScalar, nullptr, ones2x2, 5, {{6, 1}, {1, 6}}, {}},
    {"Minus", minusScalar, nullptr, ones2x2, 5, {{-4, 1}, {1, -4}}, {}},
    {"ScalarPlus", scalarPlus, nullptr, ones2x2, 5, {{6, 1}, {1, 6}}, {}},
    {"ScalarMinus", scalarMinus, nullptr, ones2x2, 5, {{4, -1}, {-1, 4}}, {}},
    {"AddInPlace", nullptr, addScalar, {{1, 2}, {3, 4}}, 5, {{6, 2}, {3, 9}}, {}},
    {"SubtractInPlace", nullptr, subtractScalar, {{1, 2}, {3, 4}}, 5, {{-4, 2}, {3, -1}}, {}},
    {"PlusRoundsOnceFromExtended", plusScalar, nullptr, {{1}}, tiny, {{1}}, {}},
    {"PlusNonSquareGivesUnchangedCopy", plusScalar, nullptr, a2x3, 5, a2x3, {14}},
    {"MinusNonSquareGivesUnchangedCopy", minusScalar, nullptr, a2x3, 5, a2x3, {15}},
    {"ScalarPlusNonSquare", scalarPlus, nullptr, a2x3, 5, a2x3, {14}},
    // c - a is (a * -1) + c: the sum reports the matrix, which comes back negated.
    {"ScalarMinusNonSquareGivesNegated", scalarMinus, nullptr, a2x3, 5, negated2x3, {14}},
    {"AddInPlaceNonSquare", nullptr, addScalar, a2x3, 5, a2x3, {16}},
    {"SubtractInPlaceNonSquare", nullptr, subtractScalar, a2x3, 5, a2x3, {17}},
    // The local copy and the returned copy of an empty matrix each report it.
    {"PlusEmpty", plusScalar, nullptr, {}, 1, {}, {1, 1}},
    {"MinusEmpty", minusScalar, nullptr, {}, 1, {}, {1, 1}},
    {"ScalarPlusEmpty", scalarPlus, nullptr, {}, 1, {}, {1, 1}},
    {"ScalarMinusEmpty", scalarMinus, nullptr, {}, 1, {}, {2, 1, 1, 1}},
    {"AddInPlaceEmpty", nullptr, addScalar, {}, 1, {}, {}},
    {"SubtractInPlaceEmpty", nullptr, subtractScalar, {}, 1, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(DiagonalShift, ScalarTest, ::testing::ValuesIn(diagonal_shift_cases), CaseName());

const ScalarCase scaling_cases[] = {
    {"Times", timesScalar, nullptr, ones2x2, 5, {{5, 5}, {5, 5}}, {}},
    {"TimesNonSquare", timesScalar, nullptr, a2x3, 2.5, {{2.5, 5, 7.5}, {10, 12.5, 15}}, {}},
    {"ScalarTimes", scalarTimes, nullptr, a2x3, -2, {{-2, -4, -6}, {-8, -10, -12}}, {}},
    {"DividedBy", dividedBy, nullptr, a2x3, 4, {{0.25, 0.5, 0.75}, {1, 1.25, 1.5}}, {}},
    {"Negated", negated, nullptr, a2x3, 0, negated2x3, {}},
    {"MultiplyInPlace", nullptr, multiplyByScalar, a2x3, -2, {{-2, -4, -6}, {-8, -10, -12}}, {}},
    {"DivideInPlace", nullptr, divideByScalar, a2x3, 2, {{0.5, 1, 1.5}, {2, 2.5, 3}}, {}},
    {"TimesRoundsOnceFromExtended", timesScalar, nullptr, {{x}}, y, {{xy_extended}}, {}},
    {"MultiplyInPlaceRoundsOnceFromExtended", nullptr, multiplyByScalar, {{x}}, y, {{xy_extended}}, {}},
    // An empty matrix: the sizing constructor reports the local, the returned
    // copy reports it again; unary minus adds no copy of its own.
    {"TimesEmpty", timesScalar, nullptr, {}, 5, {}, {2, 1}},
    {"ScalarTimesEmpty", scalarTimes, nullptr, {}, 5, {}, {2, 1}},
    {"DividedByEmpty", dividedBy, nullptr, {}, 5, {}, {2, 1}},
    {"DividedByZeroEmpty", dividedBy, nullptr, {}, 0, {}, {2, 1}},
    {"NegatedEmpty", negated, nullptr, {}, 0, {}, {2, 1}},
    {"MultiplyInPlaceEmpty", nullptr, multiplyByScalar, {}, 5, {}, {}},
    {"DivideInPlaceByZeroEmpty", nullptr, divideByScalar, {}, 0, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Scaling, ScalarTest, ::testing::ValuesIn(scaling_cases), CaseName());

// The divisor is not checked: IEEE division by zero, and no error line.
TEST(ScalarDivision, ByZeroDividesWithoutMessage)
{
    Matrix a = fromGrid({{1, -2, 0}});
    ErrorCapture capture;
    Matrix quotient = a / 0.0;
    a /= 0.0;
    EXPECT_EQ(capture.text(), "");
    const double inf = std::numeric_limits<double>::infinity();
    for (Matrix* m : {&quotient, &a}) {
        EXPECT_EQ((*m)(1, 1), inf);
        EXPECT_EQ((*m)(1, 2), -inf);
        EXPECT_TRUE(std::isnan((*m)(1, 3)));
    }
}

// ---------------------------------------------------------------------------
// Inner product.

struct InnerCase {
    const char* name;
    Grid a;
    Grid b;
    double expected;
    Codes codes;
};

void PrintTo(const InnerCase& c, std::ostream* os) { *os << c.name; }

class InnerProductTest : public ::testing::TestWithParam<InnerCase> {};

TEST_P(InnerProductTest, GivesSumAndCodes)
{
    const InnerCase& c = GetParam();
    Matrix a = fromGrid(c.a);
    Matrix b = fromGrid(c.b);
    ErrorCapture capture;
    double result = a % b;
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(capture.codes(), c.codes);
    EXPECT_EQ(toGrid(a), c.a);
    EXPECT_EQ(toGrid(b), c.b);
}

const Grid row123 = {{1, 2, 3}};
const Grid col123 = {{1}, {2}, {3}};
const Grid row456 = {{4, 5, 6}};
const Grid col456 = {{4}, {5}, {6}};

const InnerCase inner_cases[] = {
    {"RowByColumn", row123, col456, 32, {}},
    {"ColumnByRow", col123, row456, 32, {}},
    {"RowByRow", row123, row456, 32, {}},
    {"ColumnByColumn", col123, col456, 32, {}},
    {"SingleElements", {{3}}, {{-4}}, -12, {}},
    {"EachStepFormedInExtended", {{-1, u}}, {{1}, {u}}, uu_minus_1, {}},
    {"SumRoundedAtEachStepInAscendingOrder", {{1}, {half_ulp}, {half_ulp}}, {{1, 1, 1}}, 1, {}},
    {"SquareMatrices", {{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}, 0, {26}},
    {"TransposedMatrices", {{1, 2}, {3, 4}, {5, 6}}, {{1, 2, 3}, {4, 5, 6}}, 0, {27}},
    {"RowsOfDifferentLength", row123, {{1, 2, 3, 4}}, 0, {}},
    {"TwoEmpty", {}, {}, 0, {26}},
    {"EmptyAndRow", {}, row123, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(InnerProduct, InnerProductTest, ::testing::ValuesIn(inner_cases), CaseName());

}  // namespace
