// TMatrix row, column and block operations: cutting rows, columns and blocks
// out, writing them back, the block test at its boundaries, swaps, the
// transpose, and the code sequences of results with an empty shape.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "matrix/matrix6.h"
#include "tests/case_name.h"
#include "tests/error_capture.h"
#include "tests/matrix_rows.h"

namespace {

// The 3 x 4 matrix holding 10 * i + j, so that every value names its place.
const Rows kA = {{11, 12, 13, 14}, {21, 22, 23, 24}, {31, 32, 33, 34}};

// The m x n block of kA at (i1, j1).
Rows blockOfA(int i1, int j1, int m, int n)
{
    Rows block(m, std::vector<double>(n));
    // Shifts the 1-based position to 0-based table indices: blockOfA(2, 3, 2, 2) starts at
    // kA[1][2] and gives {{23, 24}, {33, 34}}. Nothing checks the range, so call it only for a
    // block that lies inside kA.
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            block[i][j] = kA[i1 - 1 + i][j1 - 1 + j];
    return block;
}

// ---------------------------------------------------------------------------
// The augmented matrix, as the program cuts it

TEST(AugmentedMatrix, CutsCoefficientsAndRightHandSide)
{
    Matrix a_b;
    setRows(a_b, {{2, 1, -1, 8}, {-3, -1, 2, -11}, {-2, 1, 2, -3}});
    // The capture starts after the set-up, so what it holds comes from the two cuts alone.
    ErrorCapture capture;
    Matrix a(a_b.getPart(1, 1, 3, 3));
    Matrix b(a_b.getCol(4));
    EXPECT_EQ(capture.text(), "");
    // The extra parentheses around the expected table are needed: the preprocessor does not treat
    // braces as grouping, so the commas inside them would split the macro's arguments.
    EXPECT_EQ(rowsOf(a), (Rows{{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}}));
    EXPECT_EQ(rowsOf(b), (Rows{{8}, {-11}, {-3}}));
}

// ---------------------------------------------------------------------------
// The block test, through getPart and setPart on the 3 x 4 matrix

struct BlockCase {
    const char* name;
    // Position (i1, j1) counts from 1, as in TMatrix. The block ends at row i1 + m - 1 and column
    // j1 + n - 1.
    int i1;
    int j1;
    int m;
    int n;
    // Expected answer of the block test on a 3 x 4 matrix, written by hand so that the tests do
    // not repeat the calculation they check.
    bool fits;
};

// googletest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// BlockCase; failure messages then show the case name instead of raw bytes.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

// One fixture serves both GetPart and SetPart, so each row added to kBlockCases runs through both
// operations and must hold for both.
class BlockTest : public testing::TestWithParam<BlockCase> {};

// getPart builds its m x n result first: a shape below 1 adds code 2 before
// and code 1 after its own code, and the caller gets an empty matrix; a shape
// that fails only the block test comes back with unset (zero) elements.
TEST_P(BlockTest, GetPart)
{
    const BlockCase& c = GetParam();
    Matrix a;
    setRows(a, kA);
    ErrorCapture capture;
    Matrix part(a.getPart(c.i1, c.j1, c.m, c.n));
    // Separates the two kinds of refusal. WholePlusRow asks for 4 x 4, a shape a matrix can have,
    // and expects code 20 alone; HugeRowCount exceeds 32767 rows and follows the same path as a
    // count of zero.
    const bool shape_valid = c.m >= 1 && c.n >= 1 && c.m <= 32767 && c.n <= 32767;
    if (c.fits) {
        EXPECT_EQ(capture.text(), "");
        EXPECT_EQ(rowsOf(part), blockOfA(c.i1, c.j1, c.m, c.n));
    } else if (shape_valid) {
        // Braces matter here: Codes{20} is a list holding the one code 20, while Codes(20) would
        // be twenty zeros.
        EXPECT_EQ(capture.codes(), Codes{20});
        // A block that lies partly inside is not copied in part: OneRowPast covers rows 2 to 4,
        // yet rows 2 and 3 come back as zeros too.
        EXPECT_EQ(rowsOf(part), zeros(c.m, c.n));
    } else {
        EXPECT_EQ(capture.codes(), (Codes{2, 20, 1}));
        EXPECT_EQ(rowsOf(part), Rows{});
    }
    EXPECT_EQ(rowsOf(a), kA);
}

// setPart writes a block of t's shape; a shape below 1 is an empty t. The
// block holds -1, -2, ... so that every written element shows.
TEST_P(BlockTest, SetPart)
{
    const BlockCase& c = GetParam();
    // The upper bound of 100 keeps the INT_MAX cases from being allocated; in this test they reach
    // setPart as an empty t. A new case that fits must stay within 100 x 100, or t would be left
    // empty.
    const bool constructible = c.m >= 1 && c.n >= 1 && c.m <= 100 && c.n <= 100;
    Matrix t;
    if (constructible) {
        // Each value encodes its place in t, so t(1, 2) is -12. kA has no negative value, which
        // makes a written element distinct from an original one.
        t.setSize(c.m, c.n);
        for (int i = 1; i <= c.m; i++)
            for (int j = 1; j <= c.n; j++)
                t(i, j) = -(10.0 * i + j);
    }
    Matrix a;
    setRows(a, kA);
    ErrorCapture capture;
    a.setPart(c.i1, c.j1, t);
    // Starting from a full copy of kA means the final comparison also proves that elements outside
    // the block were left alone.
    Rows expected = kA;
    if (c.fits) {
        EXPECT_EQ(capture.text(), "");
        // Both i1 and i count from 1, hence the - 2 for a 0-based index. In
        // EndsAtLastRowAndColumn, t(1, 1) goes to expected[1][2] and t(2, 2) to expected[2][3],
        // the last element.
        for (int i = 1; i <= c.m; i++)
            for (int j = 1; j <= c.n; j++)
                expected[c.i1 + i - 2][c.j1 + j - 2] = -(10.0 * i + j);
    } else {
        EXPECT_EQ(capture.codes(), Codes{21});
    }
    EXPECT_EQ(rowsOf(a), expected);
}

// The accepted cases touch the limits exactly: EndsAtLastRowAndColumn ends at row 2 + 2 - 1 = 3
// and column 3 + 2 - 1 = 4. OneRowPast and OneColumnPast each move one of these ends a single step
// further.
const BlockCase kBlockCases[] = {
    {"Whole", 1, 1, 3, 4, true},
    {"FirstElement", 1, 1, 1, 1, true},
    {"LastElement", 3, 4, 1, 1, true},
    {"EndsAtLastRowAndColumn", 2, 3, 2, 2, true},
    {"LastRow", 3, 1, 1, 4, true},
    {"LastColumn", 1, 4, 3, 1, true},
    {"OneRowPast", 2, 3, 3, 2, false},
    {"OneColumnPast", 2, 3, 2, 3, false},
    {"WholePlusRow", 1, 1, 4, 4, false},
    {"WholePlusColumn", 1, 1, 3, 5, false},
    // Each of the eight conditions failing on its own.
    {"StartRowZero", 0, 1, 1, 1, false},
    {"StartRowNegative", -1, 1, 2, 1, false},
    {"StartRowPastEnd", 4, 1, 1, 1, false},
    {"StartColumnZero", 1, 0, 1, 1, false},
    {"StartColumnPastEnd", 1, 5, 1, 1, false},
    {"RowCountZero", 1, 1, 0, 3, false},
    {"RowCountNegative", 1, 1, -1, 3, false},
    {"LastRowOutside", 2, 1, 3, 1, false},
    {"ColumnCountZero", 1, 1, 1, 0, false},
    {"ColumnCountNegative", 2, 2, 1, -2, false},
    {"LastColumnOutside", 1, 2, 1, 4, false},
    // Counts so large that i1 + m leaves the range of int.
    {"HugeRowCount", 2, 1, INT_MAX, 1, false},
    {"HugeColumnCount", 1, 2, 1, INT_MAX, false},
};

// The last argument generates the test names; googletest requires them to be unique within an
// instantiation and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BlockTest, testing::ValuesIn(kBlockCases), CaseName());

TEST(GetPart, ZeroRowsReportsTwoTwentyOne)
{
    Matrix a(3, 3);
    ErrorCapture capture;
    Matrix part(a.getPart(1, 1, 0, 3));
    // The order follows the steps of the call: sizing the 0 x 3 result gives 2, the block test
    // gives 20, and copying the empty result for the return gives 1.
    EXPECT_EQ(capture.codes(), (Codes{2, 20, 1}));
    EXPECT_EQ(rowsOf(part), Rows{});
}

TEST(GetPart, OnEmptyMatrixReportsTwenty)
{
    Matrix empty;
    ErrorCapture capture;
    // The requested 1 x 1 shape is valid in itself, so the result is built without code 2 and only
    // the block test fails.
    Matrix part(empty.getPart(1, 1, 1, 1));
    EXPECT_EQ(capture.codes(), Codes{20});
    EXPECT_EQ(rowsOf(part), zeros(1, 1));
}

TEST(GetPart, ResultHasStorageOfItsOwn)
{
    Matrix a;
    setRows(a, kA);
    Matrix part(a.getPart(2, 2, 2, 2));
    // Writes on both sides: part(1, 1) was copied from a(2, 2), and a(3, 3) was the origin of
    // part(2, 2). Shared rows would show the change in the other matrix.
    part(1, 1) = -1;
    a(3, 3) = -2;
    EXPECT_EQ(rowsOf(part), (Rows{{-1, 23}, {32, 33}}));
    EXPECT_EQ(a(2, 2), 22);
}

TEST(SetPart, EmptySourceWritesNothing)
{
    Matrix a;
    setRows(a, kA);
    Matrix empty;
    ErrorCapture capture;
    // Position (1, 1) is valid in a, so the refusal comes from the shape of the source alone.
    a.setPart(1, 1, empty);
    EXPECT_EQ(capture.codes(), Codes{21});
    EXPECT_EQ(rowsOf(a), kA);
}

TEST(SetPart, OnEmptyMatrixReports21)
{
    Matrix empty;
    Matrix t(1, 1);
    ErrorCapture capture;
    empty.setPart(1, 1, t);
    EXPECT_EQ(capture.codes(), Codes{21});
    EXPECT_EQ(rowsOf(empty), Rows{});
}

// Positions at which a matrix is written into itself. The block then has the full 3 x 4 shape, so
// at (1, 2) it would end in column 2 + 4 - 1 = 5.
struct SelfPartCase {
    int i1;
    int j1;
    bool fits;
};

void PrintTo(const SelfPartCase& c, std::ostream* os) { *os << "(" << c.i1 << ", " << c.j1 << ")"; }

class SetPartSelf : public testing::TestWithParam<SelfPartCase> {};

TEST_P(SetPartSelf, FitsOnlyAtTopLeft)
{
    const SelfPartCase c = GetParam();
    Matrix a;
    setRows(a, kA);
    ErrorCapture capture;
    a.setPart(c.i1, c.j1, a);
    EXPECT_EQ(capture.codes(), c.fits ? Codes{} : Codes{21});
    // At (1, 1) every element is written onto itself and elsewhere nothing may be written, so kA
    // is expected either way; the codes tell the two outcomes apart.
    EXPECT_EQ(rowsOf(a), kA);
}

INSTANTIATE_TEST_SUITE_P(Positions, SetPartSelf,
                         testing::Values(SelfPartCase{1, 1, true}, SelfPartCase{1, 2, false}, SelfPartCase{2, 1, false},
                                         SelfPartCase{2, 2, false}));

// ---------------------------------------------------------------------------
// Rows and columns

enum class Cut { Row, Col };

struct CutCase {
    const char* name;
    Cut cut;
    bool from_empty;  // else from kA
    int index;
    // Expected codes in the order they are reported; an empty list means a successful cut.
    Codes codes;
    // Expected result on failure as well: its shape follows from the matrix, not from the index.
    Rows result;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class GetRowCol : public testing::TestWithParam<CutCase> {};

TEST_P(GetRowCol, CopiesOrReportsWithResultShape)
{
    const CutCase& c = GetParam();
    Matrix a;
    if (!c.from_empty)
        setRows(a, kA);
    ErrorCapture capture;
    Matrix got(c.cut == Cut::Row ? a.getRow(c.index) : a.getCol(c.index));
    EXPECT_EQ(capture.codes(), c.codes);
    EXPECT_EQ(rowsOf(got), c.result);
    // With an empty source the result is empty too, so it has no element (1, 1) to write, and a
    // does not hold kA.
    if (!c.from_empty) {
        got(1, 1) = -1;
        EXPECT_EQ(rowsOf(a), kA) << "the result has storage of its own";
    }
}

// A bad index still yields a zero row of 4 or a zero column of 3. A row of an empty matrix would
// be 1 x 0, which the sizing refuses with 2 before the index is reported with 18, and the copy of
// the empty result adds 1.
const CutCase kCutCases[] = {
    {"FirstRow", Cut::Row, false, 1, {}, {{11, 12, 13, 14}}},
    {"LastRow", Cut::Row, false, 3, {}, {{31, 32, 33, 34}}},
    {"RowZero", Cut::Row, false, 0, {18}, zeros(1, 4)},
    {"RowPastEnd", Cut::Row, false, 4, {18}, zeros(1, 4)},
    {"RowNegative", Cut::Row, false, -1, {18}, zeros(1, 4)},
    {"RowOfEmpty", Cut::Row, true, 1, {2, 18, 1}, {}},
    {"FirstColumn", Cut::Col, false, 1, {}, {{11}, {21}, {31}}},
    {"LastColumn", Cut::Col, false, 4, {}, {{14}, {24}, {34}}},
    {"ColumnZero", Cut::Col, false, 0, {19}, zeros(3, 1)},
    {"ColumnPastEnd", Cut::Col, false, 5, {19}, zeros(3, 1)},
    {"ColumnOfEmpty", Cut::Col, true, 1, {2, 19, 1}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, GetRowCol, testing::ValuesIn(kCutCases), CaseName());

struct PutCase {
    const char* name;
    Cut cut;
    // The target varies by case so that a 1 x 1 source can be tried both as a row of a one-column
    // matrix and as a column of a one-row matrix.
    Rows target;
    int index;
    Rows source;
    bool accepted;
    Rows after;  // when accepted
};

void PrintTo(const PutCase& c, std::ostream* os) { *os << c.name; }

class SetRowCol : public testing::TestWithParam<PutCase> {};

TEST_P(SetRowCol, WritesOrReportsAndChangesNothing)
{
    const PutCase& c = GetParam();
    Matrix a;
    Matrix v;
    setRows(a, c.target);
    // An empty source table sizes v to 0 x 0, which setSize accepts silently.
    setRows(v, c.source);
    ErrorCapture capture;
    if (c.cut == Cut::Row)
        a.setRow(c.index, v);
    else
        a.setCol(c.index, v);
    if (c.accepted) {
        EXPECT_EQ(capture.text(), "");
        EXPECT_EQ(rowsOf(a), c.after);
    } else {
        // One code covers both causes of refusal: RowIndexZero and RowTooShort each expect 24, and
        // the column cases expect 25.
        EXPECT_EQ(capture.codes(), Codes{c.cut == Cut::Row ? 24 : 25});
        EXPECT_EQ(rowsOf(a), c.target);
    }
    EXPECT_EQ(rowsOf(v), c.source);
}

// The shape has to match exactly, not just the number of elements: RowFromColumn offers four
// values as 4 x 1 and is refused, and RowTooLong is refused rather than cut off.
const PutCase kPutCases[] = {
    {"Row", Cut::Row, kA, 2, {{-1, -2, -3, -4}}, true, {{11, 12, 13, 14}, {-1, -2, -3, -4}, {31, 32, 33, 34}}},
    {"LastRow", Cut::Row, kA, 3, {{-1, -2, -3, -4}}, true, {{11, 12, 13, 14}, {21, 22, 23, 24}, {-1, -2, -3, -4}}},
    {"RowIntoOneColumn", Cut::Row, {{1}, {2}, {3}}, 2, {{-5}}, true, {{1}, {-5}, {3}}},
    {"RowFromColumn", Cut::Row, kA, 1, {{-1}, {-2}, {-3}, {-4}}, false, {}},
    {"RowFromTwoRows", Cut::Row, kA, 1, {{-1, -2, -3, -4}, {-5, -6, -7, -8}}, false, {}},
    {"RowTooShort", Cut::Row, kA, 1, {{-1, -2, -3}}, false, {}},
    {"RowTooLong", Cut::Row, kA, 1, {{-1, -2, -3, -4, -5}}, false, {}},
    {"RowFromEmpty", Cut::Row, kA, 1, {}, false, {}},
    {"RowIndexZero", Cut::Row, kA, 0, {{-1, -2, -3, -4}}, false, {}},
    {"RowIndexPastEnd", Cut::Row, kA, 4, {{-1, -2, -3, -4}}, false, {}},
    {"Column", Cut::Col, kA, 3, {{-1}, {-2}, {-3}}, true, {{11, 12, -1, 14}, {21, 22, -2, 24}, {31, 32, -3, 34}}},
    {"ColumnIntoOneRow", Cut::Col, {{1, 2, 3}}, 3, {{-5}}, true, {{1, 2, -5}}},
    {"ColumnFromRow", Cut::Col, kA, 1, {{-1, -2, -3}}, false, {}},
    {"ColumnFromTwoColumns", Cut::Col, kA, 1, {{-1, -2}, {-3, -4}, {-5, -6}}, false, {}},
    {"ColumnTooShort", Cut::Col, kA, 1, {{-1}, {-2}}, false, {}},
    {"ColumnFromEmpty", Cut::Col, kA, 1, {}, false, {}},
    {"ColumnIndexZero", Cut::Col, kA, 0, {{-1}, {-2}, {-3}}, false, {}},
    {"ColumnIndexPastEnd", Cut::Col, kA, 5, {{-1}, {-2}, {-3}}, false, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SetRowCol, testing::ValuesIn(kPutCases), CaseName());

// ---------------------------------------------------------------------------
// Swaps

struct SwapCase {
    const char* name;
    Cut cut;
    int first;
    int second;
    bool accepted;
    Rows after;  // when accepted
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class Swap : public testing::TestWithParam<SwapCase> {};

TEST_P(Swap, ExchangesOrReportsAndChangesNothing)
{
    const SwapCase& c = GetParam();
    Matrix a;
    setRows(a, kA);
    ErrorCapture capture;
    if (c.cut == Cut::Row)
        a.swapRow(c.first, c.second);
    else
        a.swapCol(c.first, c.second);
    if (c.accepted) {
        EXPECT_EQ(capture.text(), "");
        EXPECT_EQ(rowsOf(a), c.after);
    } else {
        EXPECT_EQ(capture.codes(), Codes{c.cut == Cut::Row ? 22 : 23});
        EXPECT_EQ(rowsOf(a), kA);
    }
}

// Bad indices appear in the first and in the second place, since each argument needs its own
// check. Equal indices are a valid swap that leaves kA as it was, and {3, 2} shows that the larger
// index may come first.
const SwapCase kSwapCases[] = {
    {"FirstAndLastRow", Cut::Row, 1, 3, true, {{31, 32, 33, 34}, {21, 22, 23, 24}, {11, 12, 13, 14}}},
    {"RowsReversedOrder", Cut::Row, 3, 2, true, {{11, 12, 13, 14}, {31, 32, 33, 34}, {21, 22, 23, 24}}},
    {"RowWithItself", Cut::Row, 2, 2, true, kA},
    {"RowZero", Cut::Row, 0, 1, false, {}},
    {"RowPastEnd", Cut::Row, 1, 4, false, {}},
    {"FirstRowPastEnd", Cut::Row, 4, 1, false, {}},
    {"SecondRowZero", Cut::Row, 1, 0, false, {}},
    {"RowNegative", Cut::Row, -1, 2, false, {}},
    {"FirstAndLastColumn", Cut::Col, 1, 4, true, {{14, 12, 13, 11}, {24, 22, 23, 21}, {34, 32, 33, 31}}},
    {"ColumnWithItself", Cut::Col, 3, 3, true, kA},
    {"ColumnZero", Cut::Col, 0, 1, false, {}},
    {"ColumnPastEnd", Cut::Col, 1, 5, false, {}},
    {"FirstColumnPastEnd", Cut::Col, 5, 1, false, {}},
    {"SecondColumnNegative", Cut::Col, 2, -1, false, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Swap, testing::ValuesIn(kSwapCases), CaseName());

// Rows are exchanged element by element: every row stays where it was
// allocated, so a reference into a row keeps pointing into the same row.
TEST(SwapRowStorage, RowsKeepTheirStorage)
{
    Matrix a;
    setRows(a, kA);
    double* first = &a(1, 1);
    double* last = &a(3, 4);
    a.swapRow(1, 3);
    // Exchanging row pointers would give the right values but fail here, because a(1, 1) would
    // then lie in the storage of the former third row.
    EXPECT_EQ(&a(1, 1), first);
    EXPECT_EQ(&a(3, 4), last);
    // Read through the old pointers: first pointed at 11 and now sees 31 from row 3, while last
    // pointed at 34 and now sees 14 from row 1.
    EXPECT_EQ(*first, 31);
    EXPECT_EQ(*last, 14);
}

TEST(SwapOnEmpty, ReportsItsCode)
{
    Matrix empty;
    ErrorCapture capture;
    // Equal indices do not bypass the range check: an empty matrix has no row 1 or column 1. No
    // matrix is returned, so codes 2 and 1 do not join in.
    empty.swapRow(1, 1);
    empty.swapCol(1, 1);
    EXPECT_EQ(capture.codes(), (Codes{22, 23}));
    EXPECT_EQ(rowsOf(empty), Rows{});
}

// ---------------------------------------------------------------------------
// Transpose

struct TransposeCase {
    const char* name;
    Rows rows;
    Rows transposed;
};

void PrintTo(const TransposeCase& c, std::ostream* os) { *os << c.name; }

class Transpose : public testing::TestWithParam<TransposeCase> {};

TEST_P(Transpose, ExchangesRowsAndColumnsAndTwiceIsIdentity)
{
    const TransposeCase& c = GetParam();
    Matrix a;
    setRows(a, c.rows);
    ErrorCapture capture;
    Matrix t(a.getTranspose());
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(rowsOf(t), c.transposed);
    // Transposing twice goes from 3 x 4 to 4 x 3 and back in the Rectangular case, so an error in
    // either direction shows against the original rows.
    Matrix back(t.getTranspose());
    EXPECT_EQ(rowsOf(back), c.rows);
    EXPECT_EQ(rowsOf(a), c.rows);
}

// In Rectangular the element 14 moves from (1, 4) to (4, 1). Square keeps its shape, so there only
// the values reveal whether a transpose took place.
const TransposeCase kTransposeCases[] = {
    {"RowToColumn", {{1, 2, 3}}, {{1}, {2}, {3}}},
    {"ColumnToRow", {{1}, {2}}, {{1, 2}}},
    {"OneByOne", {{5}}, {{5}}},
    {"Rectangular", kA, {{11, 21, 31}, {12, 22, 32}, {13, 23, 33}, {14, 24, 34}}},
    {"Square", {{1, 2}, {3, 4}}, {{1, 3}, {2, 4}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Transpose, testing::ValuesIn(kTransposeCases), CaseName());

TEST(TransposeOfEmpty, ReportsTwoThenOne)
{
    Matrix empty;
    ErrorCapture capture;
    Matrix t(empty.getTranspose());
    // There is no index or block to refuse, so no code of the transpose itself appears: 2 comes
    // from sizing the 0 x 0 result and 1 from copying it for the return.
    EXPECT_EQ(capture.codes(), (Codes{2, 1}));
    EXPECT_EQ(rowsOf(t), Rows{});
}

}  // namespace
