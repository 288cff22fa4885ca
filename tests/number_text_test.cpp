#include "matrix/number_text.h"
#include "base/extended_precision.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string text(double value, int precision, bool showpoint)
{
    std::string out;
    appendNumberText(out, value, precision, showpoint);
    return out;
}

struct TextCase {
    double value;
    int precision;
    const char* plain;      // showpoint off
    const char* showpoint;  // showpoint on
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << std::hexfloat << c.value << " p=" << c.precision; }

class NumberTextTable : public testing::TestWithParam<TextCase> {};

TEST_P(NumberTextTable, GivesBothTexts)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(text(c.value, c.precision, false), c.plain);
    EXPECT_EQ(text(c.value, c.precision, true), c.showpoint);
}

// The layout that the matrix text uses, precision 6.
INSTANTIATE_TEST_SUITE_P(
    DefaultPrecision, NumberTextTable,
    testing::Values(TextCase{1.0, 6, "1", "1.000000"}, TextCase{0.5, 6, "0.5", "0.500000"},
                    TextCase{-2.25, 6, "-2.25", "-2.250000"}, TextCase{0.0, 6, "0", "0.000000"},
                    TextCase{1e-7, 6, "1e-07", "1.000000e-07"}, TextCase{1234567.0, 6, "1234567", "1234567.000000"},
                    TextCase{3.14159265, 6, "3.141593", "3.141593"}, TextCase{1.0 / 3.0, 6, "0.333333", "0.333333"},
                    TextCase{0.0001, 6, "0.0001", "0.000100"}, TextCase{0.00012345, 6, "0.000123", "0.000123"},
                    TextCase{0.00001, 6, "1e-05", "1.000000e-05"},
                    TextCase{12345678.0, 6, "12345678", "12345678.000000"},
                    TextCase{16777216.0, 6, "1.677722e+07", "1.677722e+07"},
                    TextCase{123456789.0, 6, "1.234567e+08", "1.234567e+08"},
                    TextCase{1e100, 6, "1e+100", "1.000000e+100"}));

// Where the notation changes: the estimated exponent decides, before rounding.
INSTANTIATE_TEST_SUITE_P(NotationBoundaries, NumberTextTable,
                         testing::Values(TextCase{0.00009999, 6, "9.999e-05", "9.999000e-05"},
                                         TextCase{9999999.5, 6, "9999999.5", "9999999.500000"},
                                         TextCase{16777215.0, 6, "16777215", "16777215.000000"},
                                         TextCase{10000000.0, 6, "10000000", "10000000.000000"},
                                         TextCase{-123456.7, 6, "-123456.7", "-123456.700000"},
                                         TextCase{1e-300, 6, "1e-300", "1.000000e-300"},
                                         TextCase{1e300, 6, "1e+300", "1.000000e+300"}));

// Rounding that carries into a new leading digit, and an estimate that fell
// one short of the decimal exponent (m >= 10 before rounding).
INSTANTIATE_TEST_SUITE_P(Carries, NumberTextTable,
                         testing::Values(TextCase{0.9999996, 6, "1", "1.000000"},
                                         TextCase{9.9999996e10, 6, "1e+11", "1.000000e+11"},
                                         TextCase{99.9999996, 6, "100", "100.000000"},
                                         // the carry adds an integer digit; the notation stays fixed
                                         TextCase{9999999.999999998, 6, "10000000", "10000000.000000"},
                                         // the carry lifts the exponent to -4; the notation stays scientific
                                         TextCase{0.000099999999, 6, "1e-04", "1.000000e-04"},
                                         TextCase{12.5, 6, "12.5", "12.500000"},
                                         TextCase{1.5e10, 6, "1.5e+10", "1.500000e+10"}));

INSTANTIATE_TEST_SUITE_P(
    Extremes, NumberTextTable,
    testing::Values(TextCase{-0.0, 6, "0", "0.000000"},
                    TextCase{std::numeric_limits<double>::denorm_min(), 6, "4.940656e-324", "4.940656e-324"},
                    TextCase{3 * std::numeric_limits<double>::denorm_min(), 6, "1.482197e-323", "1.482197e-323"},
                    TextCase{1e-310, 6, "1e-310", "1.000000e-310"},
                    TextCase{std::nextafter(DBL_MIN, 0.0), 6, "2.225074e-308", "2.225074e-308"},
                    TextCase{DBL_MIN, 6, "2.225074e-308", "2.225074e-308"},
                    TextCase{DBL_MAX, 6, "1.797693e+308", "1.797693e+308"},
                    TextCase{-DBL_MAX, 6, "-1.797693e+308", "-1.797693e+308"}));

INSTANTIATE_TEST_SUITE_P(
    OtherPrecisions, NumberTextTable,
    testing::Values(TextCase{3.14159265, 0, "3.141593", "3.141593"},  // 0 or less counts as 6
                    TextCase{3.14159265, -2, "3.141593", "3.141593"}, TextCase{3.14159265, 3, "3.142", "3.142"},
                    TextCase{12345.0, 3, "12345", "12345.000"},  // estimate 3 allows fixed
                    TextCase{12345.0, 1, "1.2e+04", "1.2e+04"},
                    TextCase{9995.0, 2, "1e+04", "1.00e+04"},  // rounding gives exactly 10
                    // rounding positions before the point: half a unit is 5, 50, 500
                    TextCase{0.0006, 3, "0.001", "0.001"}, TextCase{0.0001, 3, "0", "0.000"},
                    TextCase{0.00015, 1, "0", "0.0"},
                    // beyond the table of rounding terms, every digit of the double
                    TextCase{0.1, 25, "0.1000000000000000055511151", "0.1000000000000000055511151"},
                    TextCase{0.5, 25, "0.5", "0.5000000000000000000000000"},
                    // longer than the local buffer
                    TextCase{1.0, 60, "1", "1.000000000000000000000000000000000000000000000000000000000000"}));

TEST(NumberText, NonFiniteValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (bool showpoint : {false, true}) {
        EXPECT_EQ(text(inf, 6, showpoint), "inf");
        EXPECT_EQ(text(-inf, 6, showpoint), "-inf");
        EXPECT_EQ(text(nan, 6, showpoint), "nan");
        EXPECT_EQ(text(-nan, 6, showpoint), "nan");
    }
}

TEST(NumberText, AppendsAfterExistingText)
{
    std::string out = "x=";
    appendNumberText(out, 0.5, 6, false);
    appendNumberText(out, -1.0, 6, false);
    EXPECT_EQ(out, "x=0.5-1");
}

struct FieldCase {
    double value;
    int width;
    char fill;
    bool showpoint;
    const char* expected;
};

class NumberFieldTable : public testing::TestWithParam<FieldCase> {};

TEST_P(NumberFieldTable, RightAlignsInTheField)
{
    const FieldCase& c = GetParam();
    std::string out = "|";
    appendNumberField(out, c.value, c.width, c.fill, 6, c.showpoint);
    EXPECT_EQ(out, std::string("|") + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, NumberFieldTable,
    testing::Values(FieldCase{1.0, 14, ' ', false, "             1"},
                    FieldCase{-2.25, 14, ' ', false, "         -2.25"},
                    FieldCase{1e-7, 14, ' ', false, "         1e-07"}, FieldCase{1.0, 14, ' ', true, "      1.000000"},
                    FieldCase{1234567.0, 14, ' ', true, "1234567.000000"},    // fills it exactly
                    FieldCase{-1234567.0, 14, ' ', true, "-1234567.000000"},  // longer: written whole
                    FieldCase{-2.25, 8, '*', false, "***-2.25"},              // padding before the sign
                    FieldCase{std::numeric_limits<double>::infinity(), 5, ' ', false, "  inf"},
                    FieldCase{0.5, 0, ' ', false, "0.5"}, FieldCase{0.5, -3, ' ', false, "0.5"}));

// Value of one unit of the last digit position of a text (trailing zeros
// that were removed count as printed: precision digits follow the point).
double unitOfLastDigit(const std::string& t, int precision)
{
    const auto e = t.find('e');
    const int exponent = e == std::string::npos ? 0 : std::stoi(t.substr(e + 1));
    return std::pow(10.0, exponent - precision);
}

// The decimal exponent of a nonzero double, from its exact expansion.
int decimalExponent(double value)
{
    char digits[80];
    std::snprintf(digits, sizeof digits, "%.40e", value);
    return std::atoi(std::strchr(digits, 'e') + 1);
}

// Scientific notation rounds half a unit of the p-th digit after m's point;
// when the estimated exponent fell one short, m >= 10 and that is one digit
// beyond the last printed one, so the printed digits come out truncated.
bool roundsBeyondTheLastDigit(double value, const std::string& t)
{
    const int estimate = std::ilogb(value) * 2466 / 8192;
    return t.find('e') != std::string::npos && decimalExponent(value) > estimate;
}

TEST(NumberText, ScientificWithAnEstimateThatFellShortIsTruncated)
{
    // 1.018980807953279e138: the estimate is 137, so half a unit of the 7th
    // digit is added and the 6th is not rounded up.
    EXPECT_EQ(text(-0x1.5e7bdaab5aaa5p+458, 6, true), "-1.018980e+138");
}

// Reading a text back gives the value within half a unit of the last digit
// (within one unit where the rounding falls beyond it), for every text short
// enough to stand in a matrix field with a space before it. Random bit
// patterns cover all exponents; log-uniform magnitudes cover fixed notation
// densely.
TEST(NumberText, ReadsBackWithinHalfAUnitOfTheLastDigit)
{
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> decades(-7.0, 9.0);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        double value;
        if (i % 2 == 0) {
            value = std::bit_cast<double>(random());
            if (!std::isfinite(value) || value == 0)
                continue;
        } else {
            value = std::pow(10.0, decades(random));
            if (random() % 2)
                value = -value;
        }
        for (bool showpoint : {false, true}) {
            const std::string t = text(value, 6, showpoint);
            if (t.size() >= 14)
                continue;
            double back = 0;
            const auto result = std::from_chars(t.data(), t.data() + t.size(), back);
            ASSERT_EQ(result.ec, std::errc{}) << t;
            ASSERT_EQ(result.ptr, t.data() + t.size()) << t;
            const extended units = roundsBeyondTheLastDigit(value, t) ? 1.0 : 0.5;
            const extended error = extendedFabs(static_cast<extended>(back) - value);
            const extended bound =
                units * unitOfLastDigit(t, 6) * (extended(1) + 1e-9) + std::fabs(std::nextafter(back, 0.0) - back);
            ASSERT_LE(error, bound) << std::hexfloat << value << " -> " << t;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100000);
}

}  // namespace
