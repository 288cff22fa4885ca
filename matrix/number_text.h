// The text that a double becomes when a matrix is written.
//
// This is not printf's %g: fixed notation shows `precision` digits after the
// point (not significant digits), the notation is chosen from an estimated
// decimal exponent before rounding, and the digits come from extended
// precision arithmetic with a fixed sequence of operations. Every step below
// is one of those operations, in that order, so that the text is the same to
// the last character on every build.
//
//   scaleToLeadingDigit   value = m * 10^d with 1 <= m < 21
//   usesFixed             the notation, chosen once, from d
//   roundAt               add half a unit of the last digit, renormalise once
//   DigitSource           digits by truncation
//   writeFixed / writeScientific, dropTrailingZeros, writeExponent
//
// The text is built in a local buffer; no allocation per number unless the
// precision is so large that the text cannot fit in it.
#ifndef GAUSSCO1_MATRIX_NUMBER_TEXT_H
#define GAUSSCO1_MATRIX_NUMBER_TEXT_H

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#include "base/extended_precision.h"

namespace number_text_detail {

// A stream precision of 0 or less means the default of 6.
inline int effectivePrecision(int precision) { return precision > 0 ? precision : 6; }

// Binary exponent e of a finite nonzero magnitude, with magnitude = f * 2^e
// and 1 <= f < 2. Read from the bits: subnormals have exponent field 0 and
// their exponent follows from the position of the top set mantissa bit.
inline int binaryExponent(double magnitude)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    if (field != 0)
        return field - 1023;
    const std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    return -1074 + static_cast<int>(std::bit_width(mantissa)) - 1;
}

// 10^k by repeated squaring: square the base while the remaining exponent is
// even, multiply it into the result when odd. The rounding of each product is
// part of the text, so this exact sequence must be kept.
inline extended powerOfTenBySquaring(int k)
{
    extended result = 1;
    extended base = 10;
    while (k != 0) {
        if (k % 2 == 0) {
            base = base * base;
            k /= 2;
        } else {
            result = result * base;
            k -= 1;
        }
    }
    return result;
}

// The decimal exponent estimate of a double lies in [-323, 307].
inline constexpr int maxScaleExponent = 323;

// powerOfTenBySquaring for every exponent that scaling needs, computed once
// by the same loop, so the values are identical.
inline extended powerOfTen(int k)
{
    static const std::array<extended, maxScaleExponent + 1> table = [] {
        std::array<extended, maxScaleExponent + 1> t{};
        for (int i = 0; i <= maxScaleExponent; ++i)
            t[i] = powerOfTenBySquaring(i);
        return t;
    }();
    return k <= maxScaleExponent ? table[k] : powerOfTenBySquaring(k);
}

// magnitude = m * 10^d. After scaling, 1 <= m < 21; m >= 10 means the estimate
// fell one short and d is one less than the true decimal exponent.
struct Scaled {
    extended m;
    int d;
};

inline Scaled scaleToLeadingDigit(double magnitude)
{
    // 2466/8192 is just below log10(2); the division truncates toward zero.
    int d = binaryExponent(magnitude) * 2466 / 8192;
    extended m = magnitude;
    if (d > 0)
        m = m / powerOfTen(d);
    else if (d < 0)
        m = m * powerOfTen(-d);
    while (m < 1) {
        m = m * 10;
        d = d - 1;
    }
    return {m, d};
}

// The double nearest to 0.5 * 10^-n. The literals are correctly rounded by the
// compiler; other n (negative, or beyond the table for a large precision) get
// the same correctly rounded value from from_chars.
inline double roundingAddend(long long n)
{
    static constexpr std::array<double, 21> table = {0.5,   0.05,  0.005, 5e-4,  5e-5,  5e-6,  5e-7,
                                                     5e-8,  5e-9,  5e-10, 5e-11, 5e-12, 5e-13, 5e-14,
                                                     5e-15, 5e-16, 5e-17, 5e-18, 5e-19, 5e-20, 5e-21};
    if (n >= 0 && n < static_cast<long long>(table.size()))
        return table[static_cast<std::size_t>(n)];
    char text[32] = {'5', 'e'};
    const auto written = std::to_chars(text + 2, text + sizeof text, -(n + 1));
    double addend = 0;
    const auto parsed = std::from_chars(text, written.ptr, addend);
    if (parsed.ec == std::errc::result_out_of_range)
        return 0.0;  // below the smallest subnormal
    return addend;
}

// Whether a value whose estimated decimal exponent is d is written in fixed
// notation: d from -4 to the precision. The choice is made once, before
// rounding. With precision 6 that is every magnitude from 0.0001 up to just
// below 2^24 = 16777216: 16777215 is "16777215" and 16777216 "1.677722e+07",
// 0.0001 is "0.0001" and 0.00009 "9e-05".
inline bool usesFixed(int d, int precision) { return d >= -4 && d <= precision; }

// Adds half a unit of the n-th digit after m's point and renormalises once if
// m reached 10 (a carry, or an estimate that fell short).
inline void roundAt(Scaled& s, long long n)
{
    s.m = s.m + static_cast<extended>(roundingAddend(n));
    if (s.m >= 10) {
        s.m = s.m / 10;
        s.d = s.d + 1;
    }
}

// Draws decimal digits from m, 1 <= m < 10, by truncation: the digit is the
// integer part of m, and m becomes (m - digit) * 10 in extended precision.
//
// The x87 unit takes some 30 cycles per digit for that (the conversions to
// integer and back lie on the chain), so the same arithmetic is done here on
// m's 64-bit significand in integers: m = significand / 2^shift exactly, the
// subtraction of the integer part is exact, and the product by 10 is rounded
// to 64 significant bits, to nearest with ties to even, as the x87 unit
// rounds it. The digits are the same to the last one.
class DigitSource {
public:
    explicit DigitSource(extended m)
    {
        // The 64-bit significand with its explicit leading bit, and the
        // biased exponent.
        const ExtendedBits bits = extendedBits(m);
        significand_ = bits.significand;
        // 1 <= m < 10 puts the shift between 60 and 63; it only falls from
        // there, and m stays below 10, so it never leaves that range.
        shift_ = 16383 + 63 - (bits.sign_exponent & 0x7FFF);
    }

    char next()
    {
        const std::uint64_t digit = significand_ >> shift_;
        const std::uint64_t fraction = significand_ & ((std::uint64_t{1} << shift_) - 1);
        // fraction < 2^63, so the product has at most 67 bits.
        const Wide product = static_cast<Wide>(fraction) * 10;
        const auto high = static_cast<std::uint64_t>(product >> 64);
        if (high == 0) {
            significand_ = static_cast<std::uint64_t>(product);  // exact
        } else {
            int dropped = static_cast<int>(std::bit_width(high));  // at most 64
            std::uint64_t kept = static_cast<std::uint64_t>(product >> dropped);
            const std::uint64_t rest = static_cast<std::uint64_t>(product) & ((std::uint64_t{1} << dropped) - 1);
            const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
            if (rest > half || (rest == half && (kept & 1) != 0)) {
                if (++kept == 0) {  // carried to 2^64
                    kept = std::uint64_t{1} << 63;
                    ++dropped;
                }
            }
            significand_ = kept;
            shift_ -= dropped;
        }
        return static_cast<char>('0' + digit);
    }

private:
    __extension__ typedef unsigned __int128 Wide;

    std::uint64_t significand_;
    int shift_;
};

// Integer digits (or a single 0), the point and `precision` fraction
// characters: first the zeros that stand between the point and the leading
// digit of a value below 1, then digits.
inline char* writeFixed(char* p, DigitSource& digits, int d, int precision)
{
    if (d >= 0) {
        for (int i = 0; i <= d; ++i)
            *p++ = digits.next();
    } else {
        *p++ = '0';
    }
    *p++ = '.';
    const long long leading_zeros = d < 0 ? -static_cast<long long>(d) - 1 : 0;
    for (long long i = 0; i < precision; ++i)
        *p++ = i < leading_zeros ? '0' : digits.next();
    return p;
}

// Removes the zeros at the end of the fraction, then the point if nothing
// follows it. `point` is the position of the point.
inline char* dropTrailingZeros(char* point, char* end)
{
    while (end - 1 > point && *(end - 1) == '0')
        --end;
    if (end - 1 == point)
        --end;
    return end;
}

// e, the sign of d, and |d| with at least two digits.
inline char* writeExponent(char* p, int d)
{
    *p++ = 'e';
    *p++ = d < 0 ? '-' : '+';
    const int magnitude = d < 0 ? -d : d;
    char digits[12];
    char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    if (end - digits < 2)
        *p++ = '0';
    for (char* q = digits; q != end; ++q)
        *p++ = *q;
    return p;
}

// Upper bound of the text length: fixed notation has at most precision + 2
// integer digits (the notation allows d <= precision and rounding may add one),
// the point and precision fraction digits; scientific needs less.
inline std::size_t maxTextLength(int precision)
{
    return 2 * static_cast<std::size_t>(effectivePrecision(precision)) + 16;
}

// Writes the number text of value at p and returns its end. p must have room
// for maxTextLength(precision) characters.
inline char* formatNumber(char* p, double value, int precision, bool showpoint)
{
    precision = effectivePrecision(precision);
    if (std::isnan(value)) {
        *p++ = 'n';
        *p++ = 'a';
        *p++ = 'n';
        return p;
    }
    if (value < 0)
        *p++ = '-';
    const double magnitude = std::fabs(value);
    if (std::isinf(magnitude)) {
        *p++ = 'i';
        *p++ = 'n';
        *p++ = 'f';
        return p;
    }
    if (magnitude == 0) {
        char* point = p + 1;
        *p++ = '0';
        *p++ = '.';
        for (int i = 0; i < precision; ++i)
            *p++ = '0';
        return showpoint ? p : dropTrailingZeros(point, p);
    }

    Scaled s = scaleToLeadingDigit(magnitude);
    const bool scientific = !usesFixed(s.d, precision);
    // Fixed notation rounds at the last digit after the value's point. The
    // scientific position is counted from m's point: when the estimate fell
    // short (m >= 10) it lies one digit beyond the last one printed, and the
    // printed digits are then truncated rather than rounded. That is the text
    // as defined, kept on purpose.
    roundAt(s, scientific ? precision : static_cast<long long>(s.d) + precision);

    DigitSource digits(s.m);
    char* point = p + (scientific || s.d < 0 ? 1 : s.d + 1);
    p = writeFixed(p, digits, scientific ? 0 : s.d, precision);
    if (!showpoint)
        p = dropTrailingZeros(point, p);
    if (scientific)
        p = writeExponent(p, s.d);
    return p;
}

// Calls write(first, last) with the number text, built on the stack when it
// fits, otherwise in a temporary string.
template <class Write>
void withNumberText(double value, int precision, bool showpoint, Write write)
{
    constexpr std::size_t stack_capacity = 128;
    const std::size_t needed = maxTextLength(precision);
    if (needed <= stack_capacity) {
        char text[stack_capacity];
        write(text, formatNumber(text, value, precision, showpoint));
    } else {
        std::string text(needed, '\0');
        write(text.data(), formatNumber(text.data(), value, precision, showpoint));
    }
}

}  // namespace number_text_detail

// Appends the number text of value for the given stream precision (0 or less
// means 6) and showpoint flag. Infinities are "inf" and "-inf", NaN is "nan".
inline void appendNumberText(std::string& out, double value, int precision, bool showpoint)
{
    number_text_detail::withNumberText(value, precision, showpoint,
                                       [&out](const char* first, const char* last) { out.append(first, last); });
}

// The room that writeNumberField needs.
inline std::size_t numberFieldCapacity(int width, int precision)
{
    const std::size_t text = number_text_detail::maxTextLength(precision);
    return width > 0 && static_cast<std::size_t>(width) > text ? static_cast<std::size_t>(width) : text;
}

// Writes the number text at p right-aligned in a field of `width` characters,
// as appendNumberField does, and returns its end. p must have room for
// numberFieldCapacity(width, precision) characters.
inline char* writeNumberField(char* p, double value, int width, char fill, int precision, bool showpoint)
{
    char* end = number_text_detail::formatNumber(p, value, precision, showpoint);
    const std::ptrdiff_t length = end - p;
    if (width > length) {
        const auto padding = static_cast<std::size_t>(width - length);
        std::memmove(p + padding, p, static_cast<std::size_t>(length));
        std::memset(p, fill, padding);
        end += padding;
    }
    return end;
}

// Appends the number text right-aligned in a field of `width` characters,
// padded with `fill` in front (in front of the sign too). A text that is as
// long as the field or longer is written whole.
inline void appendNumberField(std::string& out, double value, int width, char fill, int precision, bool showpoint)
{
    number_text_detail::withNumberText(value, precision, showpoint, [&](const char* first, const char* last) {
        const std::ptrdiff_t length = last - first;
        if (width > length)
            out.append(static_cast<std::size_t>(width - length), fill);
        out.append(first, last);
    });
}

#endif
