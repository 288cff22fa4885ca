/*
 * Checks that one number is read the same way from a stream, with extractNumber and
 * extractInteger, and from bytes in memory, with parseNumberText and parseIntegerText. The cases
 * sit in tables whose rows give the input, whether a number is read, its value, the unread rest
 * and the stream's state. A row is run through both ways of reading, so a change to one parser
 * that the other does not follow makes a row fail. Variables start at a marker value, and rows
 * without a number expect that marker back. The remaining tests call the stream functions
 * repeatedly, or on a failed stream, to show when reading stops.
 */
#include "matrix/number_reading.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

namespace {

// Everything the stream has not handed out yet, whatever its state.
std::string remainder(std::istream& in)
{
    // The iterator works on the buffer and passes by the stream's flags, so a failed stream can
    // still be emptied and stateOf() gives the same answer before and after. The characters are
    // consumed, so a second call would return nothing.
    return std::string(std::istreambuf_iterator<char>(in.rdbuf()), std::istreambuf_iterator<char>());
}

// A buffer that shows one character at a time, so that every look-ahead
// crosses a refill.
class OneCharBuffer : public std::streambuf {
public:
    explicit OneCharBuffer(std::string text) : text_(std::move(text)) {}

protected:
    // The stream buffer calls this when its get area is used up, and expects the next character
    // back without having it consumed.
    int_type underflow() override
    {
        // While the one character shown has not been taken, it is returned again. Loading another
        // here would skip it.
        if (gptr() == egptr()) {
            if (next_ == text_.size())
                return traits_type::eof();
            // The character is copied to a member because the get area points at it after this
            // call has returned.
            current_ = text_[next_++];
            // The area is one character long, so moving past it forces another underflow(). After
            // that refill the earlier character cannot be put back, so a parser that relied on
            // stepping back would fail here.
            setg(&current_, &current_, &current_ + 1);
        }
        // The conversion goes through unsigned values, which keeps a character such as 0xff
        // distinct from end of file.
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string text_;
    // Index of the next character to load, one past the character now shown.
    std::size_t next_ = 0;
    char current_ = 0;
};

// The pairings of "end was reached" and "reading failed". A number that runs up to the last
// character gives eof, because the parser had to look for more; one followed by another character
// gives good. eofFail means that the input ended before a number was complete, fail that a wrong
// character stood in the way.
enum class State { good, eof, fail, eofFail };

State stateOf(const std::istream& in)
{
    // fail() is also true for badbit, so a broken stream would be counted as fail or eofFail here.
    if (in.fail())
        return in.eof() ? State::eofFail : State::fail;
    return in.eof() ? State::eof : State::good;
}

// Rows without a number carry this as their expected value, so comparing the values also proves
// that a failed read did not write to the caller's variable.
constexpr double unchanged = 42.0;

struct NumberCase {
    std::string input;
    bool read;
    double value;  // unchanged when not read
    // What must be left after the read. For malformed input it starts at the character that could
    // not continue the number, so "1ex" leaves "x".
    std::string rest;
    State state;
};

// The start of an input, quoted, with control characters escaped.
std::string shown(const std::string& input)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    // The cut to 40 characters keeps inputs of a million digits readable in a report. The loop
    // variable is unsigned because a negative char would give a negative index into the hex digits
    // below.
    for (unsigned char c : input.substr(0, 40)) {
        if (c >= ' ' && c < 127) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            // The high half of the byte comes first, then the low half: a carriage return, 13,
            // becomes \x0d.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + (input.size() > 40 ? "...\"" : "\"");
}

void PrintTo(const NumberCase& c, std::ostream* os) { *os << shown(c.input); }

// A row added to one of the tables below has to hold in four tests: from a string stream, through
// the one-character buffer, from bytes, and from bytes with a space behind them.
class ExtractNumberTable : public testing::TestWithParam<NumberCase> {};

TEST_P(ExtractNumberTable, ReadsOneNumber)
{
    const NumberCase& c = GetParam();
    std::istringstream in(c.input);
    double value = unchanged;
    EXPECT_EQ(extractNumber(in, value), c.read);
    EXPECT_EQ(value, c.value);
    // 0.0 and -0.0 compare equal, so the sign is checked separately. Without this line, reading
    // "-0" or "-1e-400" as positive zero would go unnoticed.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << value;
    EXPECT_EQ(stateOf(in), c.state);
    EXPECT_EQ(remainder(in), c.rest);
}

// A parser that took the end of the get area for the end of the token would read "-2.25" as a lone
// sign here.
TEST_P(ExtractNumberTable, ReadsTheSameThroughATinyBuffer)
{
    const NumberCase& c = GetParam();
    // The stream holds a pointer to the buffer, so the buffer has to be declared first.
    OneCharBuffer buffer(c.input);
    std::istream in(&buffer);
    double value = unchanged;
    EXPECT_EQ(extractNumber(in, value), c.read);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(stateOf(in), c.state);
    EXPECT_EQ(remainder(in), c.rest);
}

// The same parser over bytes in memory: the token from the first byte after
// the white space, and where it stops is where the stream's rest begins.
std::string_view afterSpace(const std::string& input)
{
    // The result points into the caller's string, so that string must outlive it. A temporary
    // passed here would leave the view dangling once the full expression ends.
    std::string_view text(input);
    while (!text.empty() && isNumberSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

TEST_P(ExtractNumberTable, ParsesTheSameFromBytes)
{
    const NumberCase& c = GetParam();
    const std::string_view text = afterSpace(c.input);
    const TextNumber number = parseNumberText(text.data(), text.data() + text.size());
    EXPECT_EQ(number.good, c.read);
    // The value is compared just for rows that read a number. The other rows hold the marker,
    // which belongs to the stream tests' variable and says nothing about the parser's own result.
    if (c.read) {
        EXPECT_EQ(number.value, c.value);
        EXPECT_EQ(std::signbit(number.value), std::signbit(c.value)) << number.value;
    }
    // The stop position is turned into the text behind it, so it can be compared with what the
    // stream left unread.
    EXPECT_EQ(std::string(number.stop, text.data() + text.size()), c.rest);
    // cut tells that the parser ran into the end of the bytes, so that more bytes might have
    // continued the token. It is expected for "-2.25" and also for the incomplete "1e", but not
    // for "1 2 3", where the space ended the number. This matches the rows where the stream
    // reports the end of input.
    EXPECT_EQ(number.cut, c.rest.empty());
}

// The same with white space after the token, where the usual number ends:
// it is no longer cut, and stops where it stopped.
TEST_P(ExtractNumberTable, ParsesTheSameFromBytesFollowedBySpace)
{
    const NumberCase& c = GetParam();
    // The string needs a name, because the parser's stop pointer refers to its bytes until the
    // checks below are done.
    const std::string text = std::string(afterSpace(c.input)) + " ";
    const TextNumber number = parseNumberText(text.data(), text.data() + text.size());
    EXPECT_EQ(number.good, c.read);
    if (c.read) {
        EXPECT_EQ(number.value, c.value);
        EXPECT_EQ(std::signbit(number.value), std::signbit(c.value)) << number.value;
    }
    EXPECT_EQ(std::string(number.stop, text.data() + text.size()), c.rest + " ");
    // With the space behind it even "1e" is no longer open-ended: it is still malformed, but now
    // stops at a character that settles it.
    EXPECT_FALSE(number.cut);
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, ExtractNumberTable,
    testing::Values(NumberCase{"1 2 3", true, 1.0, " 2 3", State::good},
                    NumberCase{" \t\n\v\f\r7x", true, 7.0, "x", State::good},
                    NumberCase{"1\r\n2", true, 1.0, "\r\n2", State::good},
                    NumberCase{"-2.25", true, -2.25, "", State::eof}, NumberCase{"+5", true, 5.0, "", State::eof},
                    NumberCase{"1.", true, 1.0, "", State::eof}, NumberCase{".5", true, 0.5, "", State::eof},
                    NumberCase{"-.5e1", true, -5.0, "", State::eof}, NumberCase{"007.50", true, 7.5, "", State::eof},
                    NumberCase{"-0", true, -0.0, "", State::eof}, NumberCase{"1E-2 ", true, 0.01, " ", State::good},
                    NumberCase{"1e+5x", true, 1e5, "x", State::good}, NumberCase{"1.2.3", true, 1.2, ".3", State::good},
                    NumberCase{"0x10", true, 0.0, "x10", State::good},
                    NumberCase{"1e0000000000000000000002", true, 100.0, "", State::eof}));

// Characters once taken are not given back. In "1ex" the "1e" is gone when the x shows that the
// exponent has no digits, so the read fails and does not fall back to 1. Words such as inf and nan
// are refused at their first letter and stay whole in the stream.
INSTANTIATE_TEST_SUITE_P(Malformed, ExtractNumberTable,
                         testing::Values(NumberCase{"", false, unchanged, "", State::eofFail},
                                         NumberCase{" \r\n ", false, unchanged, "", State::eofFail},
                                         NumberCase{"x 3", false, unchanged, "x 3", State::fail},
                                         NumberCase{"inf", false, unchanged, "inf", State::fail},
                                         NumberCase{"nan", false, unchanged, "nan", State::fail},
                                         NumberCase{"-", false, unchanged, "", State::eofFail},
                                         NumberCase{"- 5", false, unchanged, " 5", State::fail},
                                         NumberCase{"+-5", false, unchanged, "-5", State::fail},
                                         NumberCase{".", false, unchanged, "", State::eofFail},
                                         NumberCase{".e1", false, unchanged, "e1", State::fail},
                                         NumberCase{"1e", false, unchanged, "", State::eofFail},
                                         NumberCase{"1e+", false, unchanged, "", State::eofFail},
                                         NumberCase{"1ex", false, unchanged, "x", State::fail},
                                         NumberCase{"1e-+2", false, unchanged, "+2", State::fail}));

// Numbers out of range still count as read: too large gives DBL_MAX with the sign kept, too small
// gives a zero with the sign kept. "0.1e310" is 1e309, so point and exponent must be weighed
// together. "0e999999" stays 0 despite its exponent. 2.4703282292062328e-324 lies just above half
// the smallest denormal and so rounds up to it.
INSTANTIATE_TEST_SUITE_P(
    Range, ExtractNumberTable,
    testing::Values(
        NumberCase{"1e999", true, DBL_MAX, "", State::eof}, NumberCase{"-1e999 -2", true, -DBL_MAX, " -2", State::good},
        NumberCase{"0.1e310", true, DBL_MAX, "", State::eof},
        NumberCase{"1e99999999999999999999", true, DBL_MAX, "", State::eof},
        NumberCase{"1.7976931348623158e308", true, DBL_MAX, "", State::eof},  // rounds down to it
        NumberCase{"1e-400", true, 0.0, "", State::eof}, NumberCase{"-1e-400", true, -0.0, "", State::eof},
        NumberCase{"1e-99999999999999999999", true, 0.0, "", State::eof},
        NumberCase{"0e999999", true, 0.0, "", State::eof},
        NumberCase{"4.9406564584124654e-324", true, std::numeric_limits<double>::denorm_min(), "", State::eof},
        NumberCase{"2.4703282292062328e-324", true, std::numeric_limits<double>::denorm_min(), "", State::eof},
        NumberCase{"2.2250738585072011e-308", true, 2.2250738585072011e-308, "", State::eof}));

// Digit strings far longer than any buffer; every digit counts.
INSTANTIATE_TEST_SUITE_P(
    LongTokens, ExtractNumberTable,
    testing::Values(NumberCase{std::string(1000000, '0') + "1 ", true, 1.0, " ", State::good},
                    NumberCase{"0." + std::string(1000000, '0') + "1e1000001", true, 1.0, "", State::eof},
                    NumberCase{"1" + std::string(1000000, '0') + "e-1000000", true, 1.0, "", State::eof},
                    NumberCase{"0." + std::string(1000000, '9'), true, 1.0, "", State::eof},
                    NumberCase{"0." + std::string(1000000, '0') + "1", true, 0.0, "", State::eof},
                    NumberCase{"-" + std::string(100, '0') + "1" + std::string(400, '0'), true, -DBL_MAX, "",
                               State::eof},
                    NumberCase{"0.1000000000000000055511151231257827021181583404541015625", true, 0.1, "", State::eof},
                    // exactly halfway between 1 and the next double: ties to even, unless a
                    // digit far behind says it is above halfway
                    NumberCase{"1.00000000000000011102230246251565404236316680908203125", true, 1.0, "", State::eof},
                    NumberCase{"1.00000000000000011102230246251565404236316680908203125" + std::string(200, '0') + "1",
                               true, 1.0 + DBL_EPSILON, "", State::eof}));

TEST(ExtractNumber, StopsForGoodAtTheFirstMissingNumber)
{
    // The first read takes the 1, and the second stops at the x and sets failbit. The later calls
    // then return false without moving on, so the 3 and 4 are not stored in the wrong places.
    std::istringstream in("1 x 3 4");
    double v[4] = {unchanged, unchanged, unchanged, unchanged};
    EXPECT_TRUE(extractNumber(in, v[0]));
    EXPECT_FALSE(extractNumber(in, v[1]));
    EXPECT_FALSE(extractNumber(in, v[2]));
    EXPECT_FALSE(extractNumber(in, v[3]));
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], unchanged);
    EXPECT_EQ(v[3], unchanged);
    EXPECT_EQ(remainder(in), "x 3 4");
}

TEST(ExtractNumber, EndOfInputAfterANumberEndsTheReading)
{
    std::istringstream in("1 2\r\n3");
    double v[4] = {unchanged, unchanged, unchanged, unchanged};
    // The results are ignored on purpose: a caller may loop over its variables and look at the
    // stream afterwards. The third read takes the 3 and reaches the end, and the fourth finds no
    // number, leaves its variable alone and adds failbit.
    for (double& x : v)
        extractNumber(in, x);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 2.0);
    EXPECT_EQ(v[2], 3.0);
    EXPECT_EQ(v[3], unchanged);
    EXPECT_EQ(stateOf(in), State::eofFail);
}

TEST(ExtractNumber, FailedStreamIsNotRead)
{
    std::istringstream in("5");
    // The text holds a good number, so the refusal can come from the stream's state alone.
    in.setstate(std::ios::failbit);
    double value = unchanged;
    EXPECT_FALSE(extractNumber(in, value));
    EXPECT_EQ(value, unchanged);
    EXPECT_EQ(remainder(in), "5");
}

struct IntegerCase {
    std::string input;
    std::ios::fmtflags base;  // the basefield bits
    bool read;
    long long value;  // unchanged when not read
    std::string rest;
    State state;
};

// The base is printed with the input because the same text occurs with several bases: "010" is 8
// when the base is detected and 10 when it is decimal.
void PrintTo(const IntegerCase& c, std::ostream* os)
{
    *os << shown(c.input) << " basefield " << std::hex << static_cast<unsigned>(c.base);
}

constexpr long long unchangedInteger = 42;
// With no basefield bit set, the prefix chooses the base: 0x for hexadecimal, a leading 0 for
// octal, otherwise decimal.
constexpr std::ios::fmtflags detect{};
constexpr std::ios::fmtflags dec = std::ios::dec;
constexpr std::ios::fmtflags hex = std::ios::hex;
constexpr std::ios::fmtflags oct = std::ios::oct;

class ExtractIntegerTable : public testing::TestWithParam<IntegerCase> {};

TEST_P(ExtractIntegerTable, ReadsOneInteger)
{
    const IntegerCase& c = GetParam();
    std::istringstream in(c.input);
    // The mask clears the old base bits first. A new stream starts as decimal, so without the mask
    // hex would be added to dec, and detect would change nothing.
    in.setf(c.base, std::ios::basefield);
    long long value = unchangedInteger;
    EXPECT_EQ(extractInteger(in, value), c.read);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(stateOf(in), c.state);
    EXPECT_EQ(remainder(in), c.rest);
}

TEST_P(ExtractIntegerTable, ParsesTheSameFromBytes)
{
    const IntegerCase& c = GetParam();
    // This stream has no text and is not read. It carries the base flags to baseOf(), so the byte
    // parser works with the same base as the stream test.
    std::istringstream flags;
    flags.setf(c.base, std::ios::basefield);
    const std::string_view text = afterSpace(c.input);
    const TextInteger integer =
        parseIntegerText(text.data(), text.data() + text.size(), number_reading_detail::baseOf(flags));
    EXPECT_EQ(integer.good, c.read);
    if (c.read) {
        EXPECT_EQ(integer.value, c.value);
    }
    // The parser must stop at the same character as the stream, also when no integer was read:
    // "0xg" stops at the g.
    EXPECT_EQ(std::string(integer.stop, text.data() + text.size()), c.rest);
}

// The prefix settles the base before the digits are seen. "08" is therefore octal, reads 0 and
// leaves the 8, and "019" reads 1 and leaves the 9; neither is an error, since a valid integer
// came first.
INSTANTIATE_TEST_SUITE_P(Detection, ExtractIntegerTable,
                         testing::Values(IntegerCase{"12", detect, true, 12, "", State::eof},
                                         IntegerCase{"010", detect, true, 8, "", State::eof},
                                         IntegerCase{"0x2 ", detect, true, 2, " ", State::good},
                                         IntegerCase{"0X1f", detect, true, 31, "", State::eof},
                                         IntegerCase{"-0x10", detect, true, -16, "", State::eof},
                                         IntegerCase{"+010", detect, true, 8, "", State::eof},
                                         IntegerCase{"0", detect, true, 0, "", State::eof},
                                         IntegerCase{"08", detect, true, 0, "8", State::good},
                                         IntegerCase{"019", detect, true, 1, "9", State::good},
                                         IntegerCase{" \r\n-7 ", detect, true, -7, " ", State::good},
                                         // "0x" promises hex digits; without one it is malformed
                                         IntegerCase{"0x", detect, false, unchangedInteger, "", State::eofFail},
                                         IntegerCase{"0xg", detect, false, unchangedInteger, "g", State::fail},
                                         IntegerCase{"x1", detect, false, unchangedInteger, "x1", State::fail},
                                         IntegerCase{"-", detect, false, unchangedInteger, "", State::eofFail},
                                         IntegerCase{"", detect, false, unchangedInteger, "", State::eofFail}));

// A fixed base turns prefixes into ordinary text, except that hexadecimal accepts an optional 0x.
// So "0x10" in decimal is 0 with "x10" left over, while "0xg" in hexadecimal fails because the
// prefix calls for a digit. Leading zeros have no limit: 100000 of them before a 7 still give 7
// and not an overflow.
INSTANTIATE_TEST_SUITE_P(
    FixedBase, ExtractIntegerTable,
    testing::Values(
        IntegerCase{"010", dec, true, 10, "", State::eof}, IntegerCase{"0x10", dec, true, 0, "x10", State::good},
        IntegerCase{"-42 ", dec, true, -42, " ", State::good}, IntegerCase{"1.5", dec, true, 1, ".5", State::good},
        IntegerCase{"10", dec | hex, true, 10, "", State::eof},  // no single base set: decimal
        IntegerCase{std::string(100000, '0') + "7", dec, true, 7, "", State::eof},
        IntegerCase{"ff", hex, true, 255, "", State::eof}, IntegerCase{"0x1F", hex, true, 31, "", State::eof},
        IntegerCase{"-A", hex, true, -10, "", State::eof}, IntegerCase{"0g", hex, true, 0, "g", State::good},
        IntegerCase{"0xg", hex, false, unchangedInteger, "g", State::fail},
        IntegerCase{"g", hex, false, unchangedInteger, "g", State::fail},
        IntegerCase{"17", oct, true, 15, "", State::eof}, IntegerCase{"0x1", oct, true, 0, "x1", State::good},
        IntegerCase{"8", oct, false, unchangedInteger, "8", State::fail}));

// Values out of range are held at the nearest limit and count as read, and the surplus digits are
// consumed, so the long row of nines leaves just " 1". The negative range reaches one further than
// the positive: -9223372036854775808 is exact, while the same digits without the sign are already
// one too many and give LLONG_MAX.
INSTANTIATE_TEST_SUITE_P(
    Saturation, ExtractIntegerTable,
    testing::Values(IntegerCase{"9223372036854775807", dec, true, LLONG_MAX, "", State::eof},
                    IntegerCase{"9223372036854775808", dec, true, LLONG_MAX, "", State::eof},
                    IntegerCase{"99999999999999999999999 1", dec, true, LLONG_MAX, " 1", State::good},
                    IntegerCase{"-9223372036854775807", dec, true, -LLONG_MAX, "", State::eof},
                    IntegerCase{"-9223372036854775808", dec, true, LLONG_MIN, "", State::eof},
                    IntegerCase{"-9223372036854775809", dec, true, LLONG_MIN, "", State::eof},
                    IntegerCase{"0x7fffffffffffffff", detect, true, LLONG_MAX, "", State::eof},
                    IntegerCase{"0xFFFFFFFFFFFFFFFFFFFF", detect, true, LLONG_MAX, "", State::eof},
                    IntegerCase{"-0x8000000000000000", detect, true, LLONG_MIN, "", State::eof},
                    IntegerCase{"-01777777777777777777777", detect, true, LLONG_MIN, "", State::eof}));

TEST(ExtractInteger, StreamAtEndOfInputIsNotRead)
{
    // Nothing follows the 5, so the first call meets the end while looking for another digit and
    // sets eofbit with its success. The second call cannot read in that state, adds failbit and
    // leaves its variable as it was.
    std::istringstream in("5");
    long long first = 0;
    EXPECT_TRUE(extractInteger(in, first));
    EXPECT_EQ(stateOf(in), State::eof);
    long long second = unchangedInteger;
    EXPECT_FALSE(extractInteger(in, second));
    EXPECT_EQ(second, unchangedInteger);
    EXPECT_EQ(stateOf(in), State::eofFail);
}

}  // namespace
