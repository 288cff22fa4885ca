// TMatrix storage and lifecycle: construction, copying, assignment, resizing,
// checked element access, the filling members, the error line, and what a
// matrix does when its storage cannot be allocated.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "matrix/matrix6.h"
#include "tests/case_name.h"
#include "tests/error_capture.h"
#include "tests/matrix_rows.h"

namespace {

const Rows kTwoByTwo = {{1, 2}, {3, 4}};

// ---------------------------------------------------------------------------
// Construction

TEST(MatrixConstruction, DefaultIsEmptyAndSilent)
{
    ErrorCapture capture;
    Matrix a;
    EXPECT_EQ(a.getSizeRow(), 0);
    EXPECT_EQ(a.getSizeCol(), 0);
    EXPECT_EQ(capture.text(), "");
}

struct Shape {
    int rows;
    int cols;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.rows << " x " << s.cols; }

class SizingAccepted : public testing::TestWithParam<Shape> {};

TEST_P(SizingAccepted, GivesZeroFilledMatrixSilently)
{
    const Shape s = GetParam();
    ErrorCapture capture;
    Matrix a(s.rows, s.cols);
    EXPECT_EQ(capture.text(), "");
    ASSERT_EQ(a.getSizeRow(), s.rows);
    ASSERT_EQ(a.getSizeCol(), s.cols);
    EXPECT_EQ(rowsOf(a), zeros(s.rows, s.cols));
}

INSTANTIATE_TEST_SUITE_P(Shapes, SizingAccepted,
                         testing::Values(Shape{1, 1}, Shape{3, 4}, Shape{4, 3}, Shape{1, 32767}, Shape{32767, 1}));

class SizingRefused : public testing::TestWithParam<Shape> {};

TEST_P(SizingRefused, ReportsCode2AndGivesEmptyMatrix)
{
    const Shape s = GetParam();
    ErrorCapture capture;
    Matrix a(s.rows, s.cols);
    EXPECT_EQ(capture.codes(), Codes{2});
    EXPECT_EQ(a.getSizeRow(), 0);
    EXPECT_EQ(a.getSizeCol(), 0);
}

// Above 32767 a size does not fit the 16-bit size fields.
INSTANTIATE_TEST_SUITE_P(Shapes, SizingRefused,
                         testing::Values(Shape{0, 0}, Shape{2, -1}, Shape{-1, 2}, Shape{0, 3}, Shape{3, 0},
                                         Shape{-32768, -32768}, Shape{32768, 1}, Shape{1, 32768}, Shape{65537, 1},
                                         Shape{1, 100000}));

TEST(MatrixCopy, CopiesEveryElementIntoOwnStorage)
{
    Matrix a;
    setRows(a, {{1, 2, 3}, {4, 5, 6}});
    ErrorCapture capture;
    Matrix b(a);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(rowsOf(b), rowsOf(a));
    b(1, 1) = 9;
    a(2, 3) = 8;
    EXPECT_EQ(rowsOf(a), (Rows{{1, 2, 3}, {4, 5, 8}}));
    EXPECT_EQ(rowsOf(b), (Rows{{9, 2, 3}, {4, 5, 6}}));
}

TEST(MatrixCopy, OfEmptyReportsCode1AndIsEmpty)
{
    Matrix a;
    ErrorCapture capture;
    Matrix b(a);
    EXPECT_EQ(capture.codes(), Codes{1});
    EXPECT_EQ(b.getSizeRow(), 0);
    EXPECT_EQ(b.getSizeCol(), 0);
}

// A large matrix is copied on several threads: every row must still land in
// its own place, from a few long rows to many short ones, whether the copy
// is made by the copy constructor or by an assignment.
class LargeCopy : public testing::TestWithParam<Shape> {};

TEST_P(LargeCopy, EveryElementLandsInItsPlace)
{
    const Shape s = GetParam();
    Matrix a(s.rows, s.cols);
    for (int i = 1; i <= s.rows; i++)
        for (int j = 1; j <= s.cols; j++)
            a(i, j) = i * 40000.0 + j;
    ErrorCapture capture;
    Matrix constructed(a);
    Matrix assigned;
    assigned = a;
    Matrix sized(s.rows, s.cols);
    sized = a;
    EXPECT_EQ(capture.text(), "");
    const Rows expected = rowsOf(a);
    EXPECT_EQ(rowsOf(constructed), expected);
    EXPECT_EQ(rowsOf(assigned), expected);
    EXPECT_EQ(rowsOf(sized), expected);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LargeCopy,
                         testing::Values(Shape{2, 32767}, Shape{3, 32767}, Shape{256, 256}, Shape{301, 300},
                                         Shape{32767, 3}));

// ---------------------------------------------------------------------------
// setSize

struct SetSizeCase {
    const char* name;
    Rows before;
    int rows;
    int cols;
    Codes codes;
    Rows after;
};

void PrintTo(const SetSizeCase& c, std::ostream* os) { *os << c.name; }

class SetSize : public testing::TestWithParam<SetSizeCase> {};

TEST_P(SetSize, GivesShapeOrReportsCode6)
{
    const SetSizeCase& c = GetParam();
    Matrix a;
    setRows(a, c.before);
    ErrorCapture capture;
    a.setSize(c.rows, c.cols);
    EXPECT_EQ(capture.codes(), c.codes);
    EXPECT_EQ(rowsOf(a), c.after);
}

const SetSizeCase kSetSizeCases[] = {
    {"ZeroZeroEmptiesSizedMatrix", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 0, 0, {}, {}},
    {"ZeroZeroOnEmptyStaysEmpty", {}, 0, 0, {}, {}},
    {"SameShapeDiscardsValues", kTwoByTwo, 2, 2, {}, zeros(2, 2)},
    {"NewShapeIsZeroFilled", kTwoByTwo, 3, 5, {}, zeros(3, 5)},
    {"EmptyGetsShape", {}, 1, 4, {}, zeros(1, 4)},
    {"RowsOnlyRefused", kTwoByTwo, 3, 0, {6}, kTwoByTwo},
    {"ColsOnlyRefused", kTwoByTwo, 0, 3, {6}, kTwoByTwo},
    {"NegativeRefused", kTwoByTwo, -2, -2, {6}, kTwoByTwo},
    {"NegativeRowsRefused", kTwoByTwo, -1, 2, {6}, kTwoByTwo},
    {"RowsAbove16BitsRefused", kTwoByTwo, 32768, 2, {6}, kTwoByTwo},
    {"ColsAbove16BitsRefused", kTwoByTwo, 2, 32768, {6}, kTwoByTwo},
    {"RefusedOnEmptyStaysEmpty", {}, 0, 1, {6}, {}},
};

// setSizeForOverwrite takes and refuses the same sizes, with the same codes,
// and says whether it gave new storage; only the new elements' values are
// left to the caller.
TEST_P(SetSize, ForOverwriteGivesTheSameShapesAndCodes)
{
    const SetSizeCase& c = GetParam();
    Matrix a;
    setRows(a, c.before);
    ErrorCapture capture;
    const bool resized = a.setSizeForOverwrite(c.rows, c.cols);
    EXPECT_EQ(capture.codes(), c.codes);
    const bool new_storage = c.codes.empty() && !c.after.empty();
    EXPECT_EQ(resized, new_storage);
    if (new_storage) {
        EXPECT_EQ(a.getSizeRow(), c.rows);
        EXPECT_EQ(a.getSizeCol(), c.cols);
    } else {
        EXPECT_EQ(rowsOf(a), c.after);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SetSize, testing::ValuesIn(kSetSizeCases), CaseName());

// addRowsForOverwrite: the rows there are keep their elements and their
// place, the new ones follow them; a shape it cannot give is refused with
// code 6 and the matrix stays as it was.
struct AddRowsCase {
    const char* name;
    Rows before;
    int more;
    int cols;
    Codes codes;
    int rowsAfter;  // 0: refused
};

void PrintTo(const AddRowsCase& c, std::ostream* os) { *os << c.name; }

class AddRows : public testing::TestWithParam<AddRowsCase> {};

TEST_P(AddRows, KeepsTheRowsThereAreAndAddsTheRest)
{
    const AddRowsCase& c = GetParam();
    Matrix a;
    setRows(a, c.before);
    ErrorCapture capture;
    const bool added = a.addRowsForOverwrite(c.more, c.cols);
    EXPECT_EQ(capture.codes(), c.codes);
    EXPECT_EQ(added, c.rowsAfter != 0);
    if (!added) {
        EXPECT_EQ(rowsOf(a), c.before);
        return;
    }
    ASSERT_EQ(a.getSizeRow(), c.rowsAfter);
    ASSERT_EQ(a.getSizeCol(), c.cols);
    Rows expected = c.before;
    for (int i = static_cast<int>(c.before.size()) + 1; i <= c.rowsAfter; i++) {
        expected.emplace_back();
        for (int j = 1; j <= c.cols; j++) {
            a(i, j) = 10.0 * i + j;
            expected.back().push_back(10.0 * i + j);
        }
    }
    EXPECT_EQ(rowsOf(a), expected);
}

const AddRowsCase kAddRowsCases[] = {
    {"EmptyStartsWithThem", {}, 2, 3, {}, 2},
    {"SizedKeepsItsRows", {{1, 2, 3}, {4, 5, 6}}, 3, 3, {}, 5},
    {"OneRowAtATime", {{1, 2}}, 1, 2, {}, 2},
    {"UpToTheLargestSize", {{1}}, 32766, 1, {}, 32767},
    {"OtherColumnsRefused", {{1, 2, 3}}, 1, 2, {6}, 0},
    {"NoRowsRefused", {{1, 2}}, 0, 2, {6}, 0},
    {"PastTheLargestSizeRefused", {{1}, {2}}, 32766, 1, {6}, 0},
    {"NoColumnsRefused", {}, 1, 0, {6}, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, AddRows, testing::ValuesIn(kAddRowsCases), CaseName());

// ---------------------------------------------------------------------------
// Assignment

struct AssignCase {
    const char* name;
    Rows target;
    Rows source;
    Codes codes;
    Rows after;
};

void PrintTo(const AssignCase& c, std::ostream* os) { *os << c.name; }

class Assignment : public testing::TestWithParam<AssignCase> {};

TEST_P(Assignment, CopiesOrReportsCode3)
{
    const AssignCase& c = GetParam();
    Matrix x;
    Matrix y;
    setRows(x, c.target);
    setRows(y, c.source);
    ErrorCapture capture;
    Matrix& returned = (x = y);
    EXPECT_EQ(&returned, &x);
    EXPECT_EQ(capture.codes(), c.codes);
    EXPECT_EQ(rowsOf(x), c.after);
    EXPECT_EQ(rowsOf(y), c.source);
}

const AssignCase kAssignCases[] = {
    {"EmptyTargetTakesShape", {}, {{1}, {2}, {3}}, {}, {{1}, {2}, {3}}},
    {"EmptyToEmpty", {}, {}, {}, {}},
    {"SameShapeCopies", kTwoByTwo, {{5, 6}, {7, 8}}, {}, {{5, 6}, {7, 8}}},
    {"OtherShapeRefused", {{1}, {2}, {3}}, kTwoByTwo, {3}, {{1}, {2}, {3}}},
    {"TransposedShapeRefused", {{1, 2, 3}, {4, 5, 6}}, {{1, 2}, {3, 4}, {5, 6}}, {3}, {{1, 2, 3}, {4, 5, 6}}},
    {"EmptySourceToSizedRefused", kTwoByTwo, {}, {3}, kTwoByTwo},
};

INSTANTIATE_TEST_SUITE_P(Cases, Assignment, testing::ValuesIn(kAssignCases), CaseName());

// The first assignment sizes a default matrix; from then on its shape is fixed.
TEST(AssignmentSequence, FirstAssignmentFixesTheShape)
{
    Matrix x;
    Matrix y;
    Matrix z;
    setRows(y, {{1}, {2}, {3}});
    setRows(z, kTwoByTwo);
    ErrorCapture capture;
    x = y;
    EXPECT_EQ(capture.text(), "");
    x = z;
    EXPECT_EQ(capture.codes(), Codes{3});
    EXPECT_EQ(rowsOf(x), (Rows{{1}, {2}, {3}}));
}

TEST(AssignmentSequence, TargetOwnsItsCopy)
{
    Matrix x;
    Matrix y;
    setRows(y, kTwoByTwo);
    x = y;
    x(1, 1) = 9;
    y(2, 2) = 8;
    EXPECT_EQ(rowsOf(x), (Rows{{9, 2}, {3, 4}}));
    EXPECT_EQ(rowsOf(y), (Rows{{1, 2}, {3, 8}}));
}

TEST(AssignmentSequence, SelfAssignmentIsSilentAndChangesNothing)
{
    Matrix sized;
    setRows(sized, kTwoByTwo);
    Matrix empty;
    ErrorCapture capture;
    sized = sized;
    empty = empty;
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(rowsOf(sized), kTwoByTwo);
    EXPECT_EQ(rowsOf(empty), Rows{});
}

// A matrix returned by value is assigned like any other: copied, and the shape
// rule holds for it too.
TEST(AssignmentSequence, FromReturnedMatrix)
{
    Matrix source;
    setRows(source, {{1, 2, 3}, {4, 5, 6}});
    Matrix x;
    Matrix fixed(2, 2);
    ErrorCapture capture;
    x = source.getRow(2);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(rowsOf(x), (Rows{{4, 5, 6}}));
    fixed = source.getRow(1);
    EXPECT_EQ(capture.codes(), Codes{3});
    EXPECT_EQ(rowsOf(fixed), zeros(2, 2));
}

// ---------------------------------------------------------------------------
// Element access

struct AccessCase {
    int row;
    int col;
    bool valid;
};

void PrintTo(const AccessCase& c, std::ostream* os) { *os << "(" << c.row << ", " << c.col << ")"; }

class ElementAccess : public testing::TestWithParam<AccessCase> {};

// On a 3 x 4 matrix holding 10 * i + j.
TEST_P(ElementAccess, InRangeOrCode4AndFirstElement)
{
    const AccessCase c = GetParam();
    Matrix a;
    setRows(a, {{11, 12, 13, 14}, {21, 22, 23, 24}, {31, 32, 33, 34}});
    ErrorCapture capture;
    double& e = a(c.row, c.col);
    if (c.valid) {
        EXPECT_EQ(capture.text(), "");
        EXPECT_EQ(e, 10.0 * c.row + c.col);
    } else {
        EXPECT_EQ(capture.codes(), Codes{4});
        EXPECT_EQ(&e, &a(1, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Indices, ElementAccess,
                         testing::Values(AccessCase{1, 1, true}, AccessCase{3, 4, true}, AccessCase{2, 3, true},
                                         AccessCase{0, 1, false}, AccessCase{4, 1, false}, AccessCase{1, 5, false},
                                         AccessCase{1, 0, false}, AccessCase{-1, -1, false}, AccessCase{4, 5, false}));

TEST(ElementAccessWrite, ThroughFailedAccessChangesFirstElement)
{
    Matrix a(3, 4);
    ErrorCapture capture;
    a(0, 1) = 7.0;
    EXPECT_EQ(capture.codes(), Codes{4});
    Rows expected = zeros(3, 4);
    expected[0][0] = 7.0;
    EXPECT_EQ(rowsOf(a), expected);
}

struct VectorAccessCase {
    const char* name;
    int rows;
    int cols;
    int k;
    int row;  // element answered, 0 for code 5 and element (1, 1)
    int col;
};

void PrintTo(const VectorAccessCase& c, std::ostream* os) { *os << c.name; }

class VectorAccess : public testing::TestWithParam<VectorAccessCase> {};

TEST_P(VectorAccess, AnswersVectorElementOrCode5)
{
    const VectorAccessCase& c = GetParam();
    Matrix a(c.rows, c.cols);
    for (int i = 1; i <= c.rows; i++)
        for (int j = 1; j <= c.cols; j++)
            a(i, j) = 10.0 * i + j;
    ErrorCapture capture;
    double& e = a[c.k];
    if (c.row != 0) {
        EXPECT_EQ(capture.text(), "");
        EXPECT_EQ(&e, &a(c.row, c.col));
    } else {
        EXPECT_EQ(capture.text(), "TMatrix ERROR: #5\n");
        EXPECT_EQ(&e, &a(1, 1));
    }
}

const VectorAccessCase kVectorAccessCases[] = {
    {"RowMiddle", 1, 3, 2, 1, 2},      {"RowLast", 1, 3, 3, 1, 3},         {"RowPastEnd", 1, 3, 4, 0, 0},
    {"RowZero", 1, 3, 0, 0, 0},        {"ColumnMiddle", 3, 1, 2, 2, 1},    {"ColumnLast", 3, 1, 3, 3, 1},
    {"ColumnPastEnd", 3, 1, 4, 0, 0},  {"ColumnNegative", 3, 1, -1, 0, 0}, {"OneByOneOnly", 1, 1, 1, 1, 1},
    {"OneByOneSecond", 1, 1, 2, 0, 0}, {"SquareFirst", 2, 2, 1, 0, 0},     {"SquareSecond", 2, 2, 2, 0, 0},
    {"SquareFourth", 2, 2, 4, 0, 0},   {"WideMatrix", 2, 3, 2, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, VectorAccess, testing::ValuesIn(kVectorAccessCases), CaseName());

// An empty matrix has no element (1, 1): a failed access yields an element of
// no matrix, so a write through it changes no matrix, and a later failed
// access does not see that write.
TEST(EmptyMatrixAccess, YieldsStrayElement)
{
    Matrix empty;
    Matrix other;
    setRows(other, kTwoByTwo);
    ErrorCapture capture;
    empty(1, 1) = 5.0;
    empty[1] = 6.0;
    EXPECT_EQ(capture.codes(), (Codes{4, 5}));
    EXPECT_EQ(empty.getSizeRow(), 0);
    EXPECT_EQ(empty.getSizeCol(), 0);
    EXPECT_EQ(rowsOf(other), kTwoByTwo);
    EXPECT_EQ(empty(1, 1), 0.0);
    EXPECT_EQ(empty[2], 0.0);
}

TEST(ErrorLine, IsPrefixCodeAndLineEnd)
{
    Matrix a(2, 2);
    ErrorCapture capture;
    (void)a[1];
    (void)a(3, 1);
    EXPECT_EQ(capture.text(), "TMatrix ERROR: #5\nTMatrix ERROR: #4\n");
}

// ---------------------------------------------------------------------------
// Filling

TEST(Init, SetsEveryElement)
{
    Matrix a(2, 3);
    ErrorCapture capture;
    a.init(2.5);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(rowsOf(a), (Rows{{2.5, 2.5, 2.5}, {2.5, 2.5, 2.5}}));
}

TEST(Init, LeavesEmptyMatrixEmpty)
{
    Matrix a;
    ErrorCapture capture;
    a.init(2.5);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(rowsOf(a), Rows{});
}

enum class Filler { Stat, Dynam };

struct FillCase {
    const char* name;
    int size_r;
    int size_c;
    Codes codes;
    Rows after;  // starting from kTwoByTwo
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillFromArray : public testing::TestWithParam<std::tuple<Filler, FillCase>> {};

// The source holds 101, 102, ... row after row; initDynam sees the same values
// through a table of row pointers. With sizes that are refused the source is
// larger than the matrix kept, so a copy would show.
TEST_P(FillFromArray, ResizesAndCopiesRowByRow)
{
    const auto [filler, c] = GetParam();
    std::vector<double> flat(64);
    for (std::size_t k = 0; k < flat.size(); k++)
        flat[k] = 101.0 + static_cast<double>(k);
    const int stride = c.size_c > 0 && c.size_c <= 8 ? c.size_c : 8;
    std::vector<double*> table(8);
    for (std::size_t i = 0; i < table.size(); i++)
        table[i] = flat.data() + i * stride;
    const bool nothing_to_read = c.size_r == 0 && c.size_c == 0;

    Matrix a;
    setRows(a, kTwoByTwo);
    ErrorCapture capture;
    if (filler == Filler::Stat)
        a.initStat(nothing_to_read ? nullptr : flat.data(), c.size_r, c.size_c);
    else
        a.initDynam(nothing_to_read ? nullptr : table.data(), c.size_r, c.size_c);
    EXPECT_EQ(capture.codes(), c.codes);
    EXPECT_EQ(rowsOf(a), c.after);
}

const FillCase kFillCases[] = {
    {"TwoByThree", 2, 3, {}, {{101, 102, 103}, {104, 105, 106}}},
    {"ThreeByTwo", 3, 2, {}, {{101, 102}, {103, 104}, {105, 106}}},
    {"SameShape", 2, 2, {}, {{101, 102}, {103, 104}}},
    {"OneByOne", 1, 1, {}, {{101}}},
    {"ZeroZeroEmptiesAndReadsNothing", 0, 0, {}, {}},
    {"RowsOnlyRefusedCopiesNothing", 3, 0, {6}, kTwoByTwo},
    {"ColsOnlyRefusedCopiesNothing", 0, 2, {6}, kTwoByTwo},
    {"NegativeRefusedCopiesNothing", -1, 2, {6}, kTwoByTwo},
    {"Above16BitsRefusedCopiesNothing", 32768, 2, {6}, kTwoByTwo},
};

INSTANTIATE_TEST_SUITE_P(Cases, FillFromArray,
                         testing::Combine(testing::Values(Filler::Stat, Filler::Dynam), testing::ValuesIn(kFillCases)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param) == Filler::Stat ? "Stat_" : "Dynam_")
                                 + std::get<1>(row.param).name;
                         });

struct SingleCase {
    const char* name;
    Rows before;
    int n;
    Codes codes;
    Rows after;
};

void PrintTo(const SingleCase& c, std::ostream* os) { *os << c.name; }

class SetSingle : public testing::TestWithParam<SingleCase> {};

TEST_P(SetSingle, MakesIdentityOrReportsAndKeepsMatrix)
{
    const SingleCase& c = GetParam();
    Matrix a;
    setRows(a, c.before);
    ErrorCapture capture;
    Matrix& returned = a.setSingle(c.n);
    EXPECT_EQ(&returned, &a);
    EXPECT_EQ(capture.codes(), c.codes);
    EXPECT_EQ(rowsOf(a), c.after);
}

const Rows kIdentity3 = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const Rows kNines2x5 = {{9, 9, 9, 9, 9}, {9, 9, 9, 9, 9}};

const SingleCase kSingleCases[] = {
    {"FromEmpty", {}, 3, {}, kIdentity3},
    {"FromOtherShape", kNines2x5, 3, {}, kIdentity3},
    {"FromSameShape", {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}, 3, {}, kIdentity3},
    {"OneByOne", kNines2x5, 1, {}, {{1}}},
    {"ZeroRefused", kNines2x5, 0, {28}, kNines2x5},
    {"NegativeRefused", kNines2x5, -1, {28}, kNines2x5},
    {"Above16BitsRefusedBySetSize", kNines2x5, 32768, {6}, kNines2x5},
};

INSTANTIATE_TEST_SUITE_P(Cases, SetSingle, testing::ValuesIn(kSingleCases), CaseName());

// ---------------------------------------------------------------------------
// Storage that cannot be allocated
//
// Each case runs in a child process whose address space is limited to what it
// already uses plus a margin, so that the operation's storage cannot be had.
// The child reports what went wrong on stderr, and its exit code says whether
// all was as expected.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAddressSpaceLimitUsable = false;  // the sanitizers reserve terabytes
#else
constexpr bool kAddressSpaceLimitUsable = true;
#endif

std::string memoryLine(int rows, int cols)
{
    return "Не хватает памяти для матрицы " + std::to_string(rows) + " x " + std::to_string(cols) + "\n";
}

[[noreturn]] void runUnderLimit(long long margin, const std::function<std::string()>& work)
{
    // Without fast bins, freed small rows go back to the heap at once, so the
    // capture of the console can still grow after a failure among them.
    mallopt(M_MXFAST, 0);
    long long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const long long limit = pages * sysconf(_SC_PAGESIZE) + margin;
    const rlimit lim{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (pages == 0 || setrlimit(RLIMIT_AS, &lim) != 0) {
        std::fputs("cannot limit the address space\n", stderr);
        std::_Exit(2);
    }
    const std::string problem = work();
    if (problem.empty())
        std::_Exit(0);
    std::fputs(problem.c_str(), stderr);
    std::_Exit(1);
}

std::string shapeProblem(const char* what, Matrix& a, int rows, int cols)
{
    if (a.getSizeRow() == rows && a.getSizeCol() == cols)
        return "";
    return std::string(what) + " is " + std::to_string(a.getSizeRow()) + " x " + std::to_string(a.getSizeCol())
        + ", expected " + std::to_string(rows) + " x " + std::to_string(cols) + "\n";
}

constexpr long long kMiB = 1LL << 20;

struct AllocationCase {
    const char* name;
    Shape source;  // allocated before the limit; 0 x 0 for none
    long long margin;
    // Performs the operation, leaving in result the matrix it gave.
    std::function<void(Matrix& source, Matrix& result)> operation;
    std::string expected_text;
    Shape after;  // fits in the margin only if the failed storage was freed
};

void PrintTo(const AllocationCase& c, std::ostream* os) { *os << c.name; }

class AllocationFailure : public testing::TestWithParam<AllocationCase> {};

[[noreturn]] void runAllocationCase(const AllocationCase& c)
{
    Matrix source;
    source.setSize(c.source.rows, c.source.cols);
    runUnderLimit(c.margin, [&]() -> std::string {
        std::string text;
        std::string problem;
        {
            Matrix result;
            ErrorCapture capture;
            c.operation(source, result);
            text = capture.text();
            problem += shapeProblem("result", result, 0, 0);
        }
        if (text != c.expected_text)
            problem += "console: \"" + text + "\", expected \"" + c.expected_text + "\"\n";
        Matrix after(c.after.rows, c.after.cols);
        problem += shapeProblem("a matrix allocated afterwards", after, c.after.rows, c.after.cols);
        return problem;
    });
}

// The matrix is left empty, the one memory line is printed, and the program
// goes on: what had been allocated was freed, so most of the margin can be
// allocated afterwards. A result that could not be allocated is empty, and its
// copy for the return reports code 1.
TEST_P(AllocationFailure, LeavesEmptyMatrixPrintsOneLineAndGoesOn)
{
    if (!kAddressSpaceLimitUsable)
        GTEST_SKIP() << "the address space cannot be limited under a sanitizer";
    // The child starts afresh, so that no memory freed by earlier tests lies
    // in its heap within the limit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runAllocationCase(GetParam()), testing::ExitedWithCode(0), "");
}

constexpr int kLarge = 4000;  // 4000 x 4000 doubles: 128 MB, twice the margin
const Shape kNoSource = {0, 0};
const Shape kLargeSource = {kLarge, kLarge};
const Shape kFiftyMiB = {200, 32767};

const AllocationCase kAllocationCases[] = {
    {"SizingConstructor", kNoSource, 64 * kMiB,
     [](Matrix&, Matrix& result) {
         Matrix a(32767, 32767);
         result = a;  // result takes a's shape
     },
     memoryLine(32767, 32767), kFiftyMiB},
    {"SetSize", kNoSource, 64 * kMiB,
     [](Matrix&, Matrix& result) {
         result.setSize(2, 2);
         result.setSize(32767, 32767);
     },
     memoryLine(32767, 32767), kFiftyMiB},
    {"SetSizeForOverwrite", kNoSource, 64 * kMiB,
     [](Matrix&, Matrix& result) {
         result.setSize(2, 2);
         if (result.setSizeForOverwrite(32767, 32767))
             std::cout << "new storage reported\n";
     },
     memoryLine(32767, 32767), kFiftyMiB},
    {"CopyConstructor", kLargeSource, 64 * kMiB,
     [](Matrix& source, Matrix& result) {
         Matrix copy(source);
         result = copy;
     },
     memoryLine(kLarge, kLarge), kFiftyMiB},
    {"AssignmentToEmpty", kLargeSource, 64 * kMiB, [](Matrix& source, Matrix& result) { result = source; },
     memoryLine(kLarge, kLarge), kFiftyMiB},
    {"TransposeResult", kLargeSource, 64 * kMiB, [](Matrix& source, Matrix& result) { result = source.getTranspose(); },
     memoryLine(kLarge, kLarge) + "TMatrix ERROR: #1\n", kFiftyMiB},
    {"PartResult", kLargeSource, 64 * kMiB,
     [](Matrix& source, Matrix& result) { result = source.getPart(1, 1, kLarge, kLarge); },
     memoryLine(kLarge, kLarge) + "TMatrix ERROR: #1\n", kFiftyMiB},
    // 32767 rows of one element and their table: well over 1 MB.
    {"ColumnResult",
     {32767, 1},
     kMiB / 4,
     [](Matrix& source, Matrix& result) { result = source.getCol(1); },
     memoryLine(32767, 1) + "TMatrix ERROR: #1\n",
     {4000, 1}},
};

INSTANTIATE_TEST_SUITE_P(Cases, AllocationFailure, testing::ValuesIn(kAllocationCases), CaseName());

}  // namespace
