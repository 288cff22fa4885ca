// Fuzz target: the number text of arbitrary doubles.
//
// Input: the double's 8 bytes (little endian; a shorter input is padded with
// zero bytes), then optionally one byte, a stream precision (signed), for a
// pass that only has to stay within the text's room and read back whole.
//
// Checked for precision 6, showpoint on and off:
//   - the field form is the text right-aligned in 14 characters, or the text
//     alone when it fills the field;
//   - the text without showpoint is the showpoint text with the trailing zeros
//     of its fraction (and a bare point) removed;
//   - the project's own number reader reads the text whole, and wherever the
//     text is shorter than the field it gives the value back within half a
//     unit of the last printed digit (one unit where scientific notation
//     rounded one digit beyond the last, because the exponent estimate fell
//     short), plus the reader's own rounding to double.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "base/extended_precision.h"
#include "matrix/number_reading.h"
#include "matrix/number_text.h"

namespace {

const int kPrecision = 6;
const int kField = 14;

void fail(const char* what, double value, const std::string& text)
{
    std::fprintf(stderr, "number_text_fuzz: %s: %a -> \"%s\"\n", what, value, text.c_str());
    std::abort();
}

std::string numberText(double value, int precision, bool showpoint)
{
    std::string text;
    appendNumberText(text, value, precision, showpoint);
    return text;
}

// The showpoint text with the zeros at the end of its fraction removed, then
// the point if nothing follows it; the exponent part stays.
std::string withoutTrailingZeros(const std::string& text)
{
    const std::size_t e = text.find('e');
    std::string digits = text.substr(0, e);
    const std::string exponent = e == std::string::npos ? "" : text.substr(e);
    if (digits.find('.') != std::string::npos) {
        while (digits.back() == '0')
            digits.pop_back();
        if (digits.back() == '.')
            digits.pop_back();
    }
    return digits + exponent;
}

// Reads text with the project's reader; false unless it is one whole number.
bool readsWhole(const std::string& text, double& back)
{
    std::istringstream in(text);
    return extractNumber(in, back) && in.eof() && !in.fail();
}

// 10^(exponent - precision), in extended: below double's range for the
// smallest values.
extended unitOfLastDigit(const std::string& text, int precision)
{
    const std::size_t e = text.find('e');
    const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
    const int k = exponent - precision;
    return k >= 0 ? number_text_detail::powerOfTen(k) : 1 / number_text_detail::powerOfTen(-k);
}

// The decimal exponent of a finite nonzero double, from its exact expansion.
int decimalExponent(double value)
{
    char digits[80];
    std::snprintf(digits, sizeof digits, "%.40e", value);
    return std::atoi(std::strchr(digits, 'e') + 1);
}

// Scientific notation adds half a unit of the p-th digit after the scaled
// value's point; when the exponent estimate fell one short, that is one digit
// beyond the last printed one, and the printed digits are truncated.
bool roundsBeyondTheLastDigit(double value, const std::string& text)
{
    const int estimate = std::ilogb(value) * 2466 / 8192;
    return text.find('e') != std::string::npos && decimalExponent(value) > estimate;
}

void checkReadBack(double value, const std::string& text)
{
    double back = 0;
    if (!readsWhole(text, back))
        fail("the reader does not take the text whole", value, text);
    if (text.size() >= static_cast<std::size_t>(kField) || value == 0) {
        if (value == 0 && back != 0)
            fail("zero reads back as another value", value, text);
        return;
    }
    const extended units = roundsBeyondTheLastDigit(value, text) ? 1.0 : 0.5;
    const extended error = extendedFabs(static_cast<extended>(back) - value);
    const extended reader_rounding = extendedFabs(static_cast<extended>(std::nextafter(back, 0.0)) - back);
    const extended bound = units * unitOfLastDigit(text, kPrecision) * (extended(1) + 1e-9) + reader_rounding;
    if (!(error <= bound))
        fail("the text reads back outside its printed precision", value, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
    const double value = std::bit_cast<double>(bits);

    const std::string shown = numberText(value, kPrecision, true);
    const std::string plain = numberText(value, kPrecision, false);
    for (bool showpoint : {false, true}) {
        const std::string& text = showpoint ? shown : plain;
        std::string field;
        appendNumberField(field, value, kField, ' ', kPrecision, showpoint);
        const std::size_t pad = text.size() < static_cast<std::size_t>(kField) ? kField - text.size() : 0;
        if (field != std::string(pad, ' ') + text)
            fail("the field is not the text right-aligned", value, text);
        if (std::isfinite(value))
            checkReadBack(value, text);
        else if (text != "nan" && text != "inf" && text != "-inf")
            fail("a value that is not finite has another text", value, text);
    }
    if (std::isfinite(value) && plain != withoutTrailingZeros(shown))
        fail("the text without showpoint is not the showpoint text less its trailing zeros", value, plain);

    if (size > sizeof bits && std::isfinite(value)) {
        const int precision = static_cast<std::int8_t>(data[sizeof bits]);
        for (bool showpoint : {false, true}) {
            const std::string text = numberText(value, precision, showpoint);
            double back = 0;
            if (text.size() > number_text_detail::maxTextLength(precision))
                fail("the text is longer than its room", value, text);
            if (!readsWhole(text, back))
                fail("the reader does not take the text whole", value, text);
        }
    }
    return 0;
}
