// TMatrix text members: the written layout (14-character fields, the size
// line, a flush after every line), reading elements and sizes with what the
// stream does on bad input, the entry test on the stream's state, and the two
// stream operators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "matrix/matrix6.h"
#include "tests/case_name.h"
#include "tests/error_capture.h"
#include "tests/flush_recorder.h"
#include "tests/matrix_rows.h"

namespace {

std::string spaces(int n) { return std::string(n, ' '); }

// What is left unread in the stream.
std::string rest(std::istream& in)
{
    // This drops the stream's state flags, so a test has to check fail() or rdstate() before it
    // calls rest(). The characters are consumed too, so a second call on the same stream would
    // return an empty string.
    in.clear();
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---------------------------------------------------------------------------
// Writing

struct WriteCase {
    const char* name;
    Rows rows;
    // The flag is set on the stream by the test, not passed to the matrix, so writeArray has to
    // pick it up from there. With it the table expects six decimals, as in 1.000000; without it
    // the short form, as in 1.
    bool showpoint;
    std::string expected;
};

// GoogleTest finds this overload by argument lookup and uses it when it reports a failing
// parameter. Without it the report would show the struct's raw bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteArray : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteArray, RightAlignsEveryElementInItsField)
{
    const WriteCase& c = GetParam();
    Matrix a;
    setRows(a, c.rows);
    std::ostringstream out;
    if (c.showpoint)
        out.setf(std::ios::showpoint);
    ErrorCapture capture;
    EXPECT_EQ(a.writeArray(out), 1);
    EXPECT_EQ(out.str(), c.expected);
    EXPECT_EQ(capture.text(), "");
    // Writing must leave the matrix as it was, so the elements are compared with the source rows
    // once more after the call.
    EXPECT_EQ(rowsOf(a), c.rows);
}

// The spaces are counted so that padding and text add up to 14: 13 + 1 for "1", 9 + 5 for "-2.25",
// 7 + 7 for "1234567". No separator stands between fields, which is why a text of 14 or more
// characters meets the one before it. The rows also fix that negative zero is written as a plain 0
// and that 16777216 already takes the exponent form.
const WriteCase kWriteCases[] = {
    {"ShowpointOff",
     {{1, -2.25, 0.5}, {1e-7, 1234567, 0}},
     false,
     spaces(13) + "1" + spaces(9) + "-2.25" + spaces(11) + "0.5\n" + spaces(9) + "1e-07" + spaces(7) + "1234567"
         + spaces(13) + "0\n"},
    {"ShowpointOn",
     {{1, -2.25, 0.5}},
     true,
     spaces(6) + "1.000000" + spaces(5) + "-2.250000" + spaces(6) + "0.500000\n"},
    // A text of 14 characters fills its field and touches its neighbour; one
    // of 15 runs over it.
    {"FourteenCharactersTouch", {{1, 1234567}}, true, spaces(6) + "1.000000" + "1234567.000000\n"},
    {"FifteenCharactersTouch", {{1, -1234567}}, true, spaces(6) + "1.000000" + "-1234567.000000\n"},
    {"TouchingAtLineStart", {{-1234567, 1}}, true, "-1234567.000000" + spaces(6) + "1.000000\n"},
    {"ScientificFromTwoTo24", {{16777216.0}, {1e100}}, false, spaces(2) + "1.677722e+07\n" + spaces(8) + "1e+100\n"},
    {"Column", {{0.5}, {-0.0}, {1.0 / 3}}, false, spaces(11) + "0.5\n" + spaces(13) + "0\n" + spaces(6) + "0.333333\n"},
    {"EmptyWritesNothing", {}, false, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteArray, testing::ValuesIn(kWriteCases), CaseName());

TEST(WriteArrayLines, EachLineEndIsFlushed)
{
    Matrix a;
    setRows(a, {{1, 2}, {3, 4}, {5, 6}});
    FlushRecorder buffer;
    // The stream keeps a bare pointer to the buffer, so the buffer is declared first and outlives
    // it.
    std::ostream out(&buffer);
    EXPECT_EQ(a.writeArray(out), 1);
    // The positions are the numbers of characters written when each flush came. A line here is two
    // fields and a line end, 2 * 14 + 1 = 29, so three lines flush at 29, 58 and 87. One flush at
    // the end of the matrix would give just 87 and fail.
    EXPECT_EQ(buffer.flushedAt, (std::vector<std::size_t>{29, 58, 87}));
}

struct SizeLineCase {
    const char* name;
    Rows rows;
    std::string expected;
};

void PrintTo(const SizeLineCase& c, std::ostream* os) { *os << c.name; }

class WriteSize : public testing::TestWithParam<SizeLineCase> {};

TEST_P(WriteSize, WritesRowsSpaceColumnsAndFlushedLineEnd)
{
    const SizeLineCase& c = GetParam();
    Matrix a;
    setRows(a, c.rows);
    FlushRecorder buffer;
    std::ostream out(&buffer);
    EXPECT_EQ(a.writeSize(out), 1);
    EXPECT_EQ(buffer.str(), c.expected);
    // Exactly one flush is accepted, after the line end: "2 3\n" gives 4. The braces matter, since
    // they make a vector holding this one number, where parentheses would make a vector of that
    // many zeros.
    EXPECT_EQ(buffer.flushedAt, std::vector<std::size_t>{c.expected.size()});
}

// An empty matrix still writes its size line, "0 0", although writeArray writes nothing for it.
// That line lets a reader of several matrices in a row find where the next one starts.
INSTANTIATE_TEST_SUITE_P(Cases, WriteSize,
                         testing::Values(SizeLineCase{"TwoByThree", filled(2, 3, 1), "2 3\n"},
                                         SizeLineCase{"Empty", {}, "0 0\n"},
                                         SizeLineCase{"Wide", filled(1, 12, 1), "1 12\n"}),
                         CaseName());

// ---------------------------------------------------------------------------
// The entry test

enum class Member { ReadSize, ReadArray, WriteSize, WriteArray };

// The parameter pairs one of the four members with one failing state, so the same body checks
// reading and writing.
class FailedStream : public testing::TestWithParam<std::tuple<Member, std::ios::iostate>> {};

// A stream that has failed gets 0 back and is touched no further; the matrix
// is left alone.
TEST_P(FailedStream, ReturnsZeroAndChangesNothing)
{
    const auto [member, state] = GetParam();
    const Rows before = {{1, 2}, {3, 4}};
    Matrix a;
    setRows(a, before);
    // The text would be valid input for both reading members. If the entry test were skipped,
    // readSize would change the shape to 3 by 3 and readArray would overwrite the elements, and
    // either would show below.
    std::istringstream in("3 3 5 6 7 8 9 10 11 12 13");
    std::ostringstream out;
    in.setstate(state);
    out.setstate(state);
    ErrorCapture capture;
    // The start value is neither of the two results the members give, so a 0 afterwards must come
    // from the call.
    int result = -1;
    switch (member) {
    case Member::ReadSize: result = a.readSize(in); break;
    case Member::ReadArray: result = a.readArray(in); break;
    case Member::WriteSize: result = a.writeSize(out); break;
    case Member::WriteArray: result = a.writeArray(out); break;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(rowsOf(a), before);
    // The state is compared as a whole, not just through fail(). A standard formatted read on a
    // stream with badbit alone would add failbit, so an unchanged state shows that no such read
    // was tried.
    EXPECT_EQ(in.rdstate(), state);
    EXPECT_EQ(out.rdstate(), state);
    // This comes after the state checks because rest() clears the flags.
    EXPECT_EQ(rest(in), "3 3 5 6 7 8 9 10 11 12 13");
    EXPECT_EQ(out.str(), "");
}

// GoogleTest accepts letters, digits and underscores in a parameter name and needs the names to be
// distinct. The parts are joined to give names such as ReadSize_Bad.
std::string entryCaseName(const testing::TestParamInfo<std::tuple<Member, std::ios::iostate>>& info)
{
    // The enumerator's number is the index here, so this list must keep the order of Member. A new
    // enumerator needs its name at the same position.
    static const char* const members[] = {"ReadSize", "ReadArray", "WriteSize", "WriteArray"};
    // The state is compared by equality, not by testing a bit. That way failbit together with
    // eofbit does not match the first choice and falls through to "_FailAtEnd".
    const std::ios::iostate s = std::get<1>(info.param);
    return std::string(members[static_cast<int>(std::get<0>(info.param))])
        + (s == std::ios::failbit      ? "_Fail"
               : s == std::ios::badbit ? "_Bad"
                                       : "_FailAtEnd");
}

// Four members times three states give 12 tests.
INSTANTIATE_TEST_SUITE_P(
    States, FailedStream,
    testing::Combine(testing::Values(Member::ReadSize, Member::ReadArray, Member::WriteSize, Member::WriteArray),
                     testing::Values(std::ios::failbit, std::ios::badbit, std::ios::failbit | std::ios::eofbit)),
    entryCaseName);

// Having reached the end of the input is not a failure: the members do their
// (empty) work and return 1.
TEST(StreamAtEnd, PassesEntryTestAndReadsNothing)
{
    const Rows before = {{1, 2}, {3, 4}};
    Matrix a;
    setRows(a, before);
    std::istringstream in("7");
    // Extracting the 7 runs into the end of the text while looking for another digit. This sets
    // eofbit but not failbit, which is the state the test needs; the two ASSERT lines confirm it
    // before going on.
    int seven = 0;
    in >> seven;
    ASSERT_TRUE(in.eof());
    ASSERT_FALSE(in.fail());
    ErrorCapture capture;
    EXPECT_EQ(a.readArray(in), 1);
    EXPECT_EQ(rowsOf(a), before);
    // clear() with an argument replaces the whole state, so just eofbit remains. A failbit left
    // behind by readArray would otherwise make readSize return 0 at its entry test.
    in.clear(std::ios::eofbit);
    EXPECT_EQ(a.readSize(in), 1);
    EXPECT_EQ(rowsOf(a), before);
    EXPECT_EQ(capture.text(), "");
}

// ---------------------------------------------------------------------------
// Reading elements

struct ReadArrayCase {
    const char* name;
    int rows;
    int cols;
    std::string text;
    Rows after;          // starting from every element 9
    bool failed;         // the stream's state afterwards
    // When a text is given it also shows where reading stopped: after the last number taken, or at
    // the character that could not start one.
    const char* unread;  // what is left in the stream, nullptr: not checked
};

void PrintTo(const ReadArrayCase& c, std::ostream* os) { *os << c.name; }

class ReadArray : public testing::TestWithParam<ReadArrayCase> {};

TEST_P(ReadArray, ReadsRowByRowUntilNumbersRunOut)
{
    const ReadArrayCase& c = GetParam();
    Matrix a;
    // The 9 marks elements that were not reached: whatever still holds it afterwards was not
    // written by readArray.
    setRows(a, filled(c.rows, c.cols, 9));
    std::istringstream in(c.text);
    ErrorCapture capture;
    // The result is 1 even in the cases where the numbers run out. The return value tells that the
    // entry test was passed, and the stream's fail() tells whether the reading was complete.
    EXPECT_EQ(a.readArray(in), 1);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(rowsOf(a), c.after);
    EXPECT_EQ(in.fail(), c.failed);
    if (c.unread != nullptr) {
        // rest() clears the stream's state, so it must follow the fail() check above.
        EXPECT_EQ(rest(in), c.unread);
    }
}

// In "1 x 3 4" the x stops the reading for good: the 3 and 4 behind it are not used, and elements
// two to four keep their 9. Overflow is no such stop. 1e999 is stored as DBL_MAX and the -2 after
// it is still read, unlike the standard extraction of a double, which sets failbit there.
const ReadArrayCase kReadArrayCases[] = {
    {"OneLine", 2, 2, "1 2 3 4", {{1, 2}, {3, 4}}, false, ""},
    {"TwoLines", 2, 2, "1 2\n3 4", {{1, 2}, {3, 4}}, false, ""},
    {"CrLfBetweenNumbers", 2, 2, "1 2\r\n3 4\r\n", {{1, 2}, {3, 4}}, false, "\r\n"},
    {"AnyWhiteSpace", 2, 2, "\t1\n\n 2\t3\r\n\r\n  4", {{1, 2}, {3, 4}}, false, ""},
    {"EarlyEndKeepsLastElement", 2, 2, "1 2 3", {{1, 2}, {3, 9}}, true, ""},
    {"MalformedKeepsItAndAllLater", 2, 2, "1 x 3 4", {{1, 9}, {9, 9}}, true, "x 3 4"},
    {"LoneSignIsMalformed", 1, 3, "1 - 2", {{1, 9, 9}}, true, nullptr},
    {"NoInputKeepsAll", 2, 2, "", filled(2, 2, 9), true, ""},
    {"OverflowIsLargestDouble", 1, 2, "1e999 -2", {{DBL_MAX, -2}}, false, ""},
    {"NegativeOverflow", 1, 2, "-1e999 5", {{-DBL_MAX, 5}}, false, ""},
    {"NumberForms", 1, 5, "+1.5e+2 -.5 7. 1E-3 -0", {{150, -0.5, 7, 0.001, 0}}, false, ""},
    {"LaterNumbersStayUnread", 1, 2, "1 2 3", {{1, 2}}, false, " 3"},
    {"EmptyMatrixReadsNothing", 0, 0, "1 2", {}, false, "1 2"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadArray, testing::ValuesIn(kReadArrayCases), CaseName());

// ---------------------------------------------------------------------------
// Reading sizes

struct ReadSizeCase {
    const char* name;
    std::string text;
    // The error codes expected from the call, empty when none is. Shapes that are refused give 6,
    // while a size that cannot be read gives no code and shows in the failed flag.
    Codes codes;
    Rows after;  // starting from {{1, 2}, {3, 4}}
    bool failed;
};

void PrintTo(const ReadSizeCase& c, std::ostream* os) { *os << c.name; }

class ReadSize : public testing::TestWithParam<ReadSizeCase> {};

TEST_P(ReadSize, ResizesThroughSetSize)
{
    const ReadSizeCase& c = GetParam();
    Matrix a;
    setRows(a, {{1, 2}, {3, 4}});
    std::istringstream in(c.text);
    ErrorCapture capture;
    // readSize returns 1 for a refused shape and for an unreadable one too. A caller has to look
    // at the reported error or at the stream to tell these from success.
    EXPECT_EQ(a.readSize(in), 1);
    EXPECT_EQ(capture.codes(), c.codes);
    EXPECT_EQ(rowsOf(a), c.after);
    EXPECT_EQ(in.fail(), c.failed);
}

// This must stay equal to the rows the test above sets before reading, since the refused and
// unreadable cases expect them back.
const Rows kKept = {{1, 2}, {3, 4}};

// A size that is accepted gives zeros, even "2 2", which matches the old shape but does not keep
// the old elements. "0 0" is a valid way to empty the matrix, while "2 0" is refused. 40000 lies
// above 32767, the largest signed 16-bit value. In "2.5 3" the first number read is 2, and the
// second fails at the point.
const ReadSizeCase kReadSizeCases[] = {
    {"TwoByThree", "2 3", {}, filled(2, 3, 0), false},
    {"AcrossLines", "1\r\n4\r\n", {}, filled(1, 4, 0), false},
    {"SameShapeRenewsStorage", "2 2", {}, filled(2, 2, 0), false},
    {"ZeroZeroEmpties", "0 0", {}, {}, false},
    {"ZeroColumnsRefused", "2 0", {6}, kKept, false},
    {"NegativeRefused", "-1 2", {6}, kKept, false},
    {"Above16BitsRefused", "40000 1", {6}, kKept, false},
    // A size that cannot be read leaves the matrix as it is.
    {"SecondUnreadable", "2 x", {}, kKept, true},
    {"FirstUnreadable", "x 2", {}, kKept, true},
    {"SecondMissing", "2", {}, kKept, true},
    {"NothingToRead", "", {}, kKept, true},
    {"NotAnInteger", "2.5 3", {}, kKept, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadSize, testing::ValuesIn(kReadSizeCases), CaseName());

TEST(ReadSizeOnly, LeavesTheElementsInTheStream)
{
    Matrix a;
    std::istringstream in("1 3 7 8 9");
    EXPECT_EQ(a.readSize(in), 1);
    EXPECT_EQ(rowsOf(a), filled(1, 3, 0));
    // The rest begins with the space right after the 3, so readSize takes nothing beyond the
    // second number. A following readArray would find 7 as its first element.
    EXPECT_EQ(rest(in), " 7 8 9");
}

// ---------------------------------------------------------------------------
// The stream operators

TEST(OutputOperator, WritesSizeLineThenElementLinesAndChains)
{
    Matrix a;
    Matrix b;
    Matrix empty;
    setRows(a, {{1, -2.25, 0.5}, {1e-7, 1234567, 0}});
    setRows(b, {{4}});
    std::ostringstream out;
    // The empty matrix stands in the middle to show that its size line alone separates its
    // neighbours.
    std::ostream& returned = out << a << empty << b;
    EXPECT_EQ(&returned, &out);
    EXPECT_EQ(out.str(),
              "2 3\n" + spaces(13) + "1" + spaces(9) + "-2.25" + spaces(11) + "0.5\n" + spaces(9) + "1e-07" + spaces(7)
                  + "1234567" + spaces(13) + "0\n" + "0 0\n" + "1 1\n" + spaces(13) + "4\n");
}

TEST(InputOperator, ReadsSizeThenElementsAndChains)
{
    Matrix a;
    Matrix b;
    setRows(b, filled(3, 3, 9));
    // The size and the elements of the first matrix share a line, while the second is spread over
    // several, so line ends count as plain white space. After 5 and 6 the first matrix is full,
    // and the next number, 2, is the row count of the second.
    std::istringstream in("1 2 5 6\r\n2 1\r\n7\r\n8\r\n");
    std::istream& returned = in >> a >> b;
    EXPECT_EQ(&returned, &in);
    EXPECT_EQ(rowsOf(a), (Rows{{5, 6}}));
    EXPECT_EQ(rowsOf(b), (Rows{{7}, {8}}));
}

// The elements are read even when the shape was refused: into the matrix as
// it was.
TEST(InputOperator, RefusedShapeReadsIntoKeptMatrix)
{
    Matrix a;
    setRows(a, filled(1, 2, 9));
    // The shape 2 by 0 is refused with code 6 and the matrix stays 1 by 2. It then takes 1 and 2,
    // and the 3 is left over.
    std::istringstream in("2 0 1 2 3");
    ErrorCapture capture;
    in >> a;
    EXPECT_EQ(capture.codes(), Codes{6});
    EXPECT_EQ(rowsOf(a), (Rows{{1, 2}}));
    EXPECT_EQ(rest(in), " 3");
}

struct RoundTripCase {
    const char* name;
    Rows rows;
    bool showpoint;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Written and read back, into an empty matrix and into one of another shape,
// a matrix keeps its shape and its values to the precision of the text.
TEST_P(RoundTrip, GivesSameShapeAndValues)
{
    const RoundTripCase& c = GetParam();
    Matrix a;
    setRows(a, c.rows);
    std::ostringstream out;
    if (c.showpoint)
        out.setf(std::ios::showpoint);
    out << a;
    Matrix into_empty;
    Matrix into_sized;
    setRows(into_sized, filled(5, 4, 9));
    // The text is doubled so that one stream serves both matrices. The second read comes out right
    // only if the first stopped exactly at the end of its own elements.
    std::istringstream in(out.str() + out.str());
    in >> into_empty >> into_sized;
    EXPECT_FALSE(in.fail());
    for (Matrix* read : {&into_empty, &into_sized}) {
        const Rows got = rowsOf(*read);
        // The sizes are asserted, not just expected, because the loops below index both sets of
        // rows by them.
        ASSERT_EQ(got.size(), c.rows.size());
        for (std::size_t i = 0; i < got.size(); i++) {
            ASSERT_EQ(got[i].size(), c.rows[i].size());
            for (std::size_t j = 0; j < got[i].size(); j++) {
                const double v = c.rows[i][j];
                // The tolerance is absolute up to magnitude 1 and relative above. 1/3 comes back
                // as 0.333333, off by about 3.3e-7, and 16777216 as 16777220, off by 4 where about
                // 16.8 is allowed. Very small values such as 1e-300 would pass even if read as 0.
                EXPECT_NEAR(got[i][j], v, 1e-6 * std::max(1.0, std::fabs(v))) << "(" << i + 1 << ", " << j + 1 << ")";
            }
        }
    }
}

// The showpoint row has 123456 where the first row has 1234567. The longer number is written as
// 1234567.000000, which fills its 14 characters and would run into the element before it, so the
// text could not be split again. 123456.000000 has 13 and leaves a space.
const RoundTripCase kRoundTripCases[] = {
    {"MixedValues", {{1, -2.25, 0.5}, {1e-7, 1234567, 0}}, false},
    {"MixedValuesShowpoint", {{1, -2.25, 0.5}, {1e-7, 123456, 0}}, true},
    {"Rounded", {{1.0 / 3, -2.0 / 3}, {3.14159265, 0.00012345}}, false},
    {"Scientific", {{-1e100, 16777216.0, 1e-300}}, false},
    {"OneByOne", {{-4}}, true},
    {"Empty", {}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, RoundTrip, testing::ValuesIn(kRoundTripCases), CaseName());

}  // namespace
