// Extraction of one number from a text stream, as the matrix reader needs it.
//
// It works on the stream buffer directly (sgetc/snextc, one character of look
// ahead, nothing ever put back), without a sentry or the locale. A buffer that
// offers its bytes (ViewableStreambuf) is parsed in place instead, with the
// same results to the byte.
//
// Stream state, for both readers:
//   - a stream that is not good() on entry (failed, or already at the end of
//     its input) gets failbit and nothing is read;
//   - a missing or malformed number sets failbit, plus eofbit when the input
//     ended, and leaves the target unchanged;
//   - reaching the end of the input right after a good number sets eofbit
//     alone;
//   - a magnitude out of range saturates and does not fail the stream.
#ifndef GAUSSCO1_MATRIX_NUMBER_READING_H
#define GAUSSCO1_MATRIX_NUMBER_READING_H

#include <cfloat>
#include <charconv>
#include <climits>
#include <cstddef>
#include <ios>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

#include "base/viewable_streambuf.h"

namespace number_reading_detail {

using Traits = std::char_traits<char>;
using Int = Traits::int_type;

inline bool isEnd(Int c) { return Traits::eq_int_type(c, Traits::eof()); }

inline bool isSpace(Int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool isDigit(Int c) { return static_cast<unsigned>(c - '0') < 10u; }

// Value of c as a digit of `base` (8, 10 or 16), or -1.
inline int digitValue(Int c, int base)
{
    int v = -1;
    if (isDigit(c))
        v = static_cast<int>(c - '0');
    else if (c >= 'a' && c <= 'f')
        v = static_cast<int>(c - 'a') + 10;
    else if (c >= 'A' && c <= 'F')
        v = static_cast<int>(c - 'A') + 10;
    return v < base ? v : -1;
}

// Skips white space; returns the first other character, or end of input.
inline Int skipSpace(std::streambuf& sb)
{
    Int c = sb.sgetc();
    while (isSpace(c))
        c = sb.snextc();
    return c;
}

// The characters of one number token. Short tokens stay on the stack; a long
// one (a digit string of any length) moves to a string.
class TokenBuffer {
public:
    void push(char c)
    {
        if (size_ < sizeof small_)
            small_[size_++] = c;
        else
            pushLarge(c);
    }

    const char* begin() const { return large_.empty() ? small_ : large_.data(); }
    const char* end() const { return begin() + size_; }

private:
    void pushLarge(char c)
    {
        if (large_.empty())
            large_.assign(small_, size_);
        large_.push_back(c);
        ++size_;
    }

    char small_[64];
    std::size_t size_ = 0;
    std::string large_;
};

// For a nonzero decimal token that from_chars found out of range: whether it
// is too large (rather than too small). The decimal exponent of its leading
// digit is then at least 308 or at most -324, so its sign decides.
inline bool tokenOverflows(const char* p, const char* end)
{
    if (*p == '-' || *p == '+')
        ++p;
    long long integer_digits = 0;
    long long first_nonzero = -1;  // index among the integer digits
    for (; p != end && isDigit(*p); ++p, ++integer_digits)
        if (first_nonzero < 0 && *p != '0')
            first_nonzero = integer_digits;
    long long lead = 0;  // decimal exponent of the leading nonzero digit
    if (first_nonzero >= 0)
        lead = integer_digits - 1 - first_nonzero;
    if (p != end && *p == '.')
        ++p;
    for (long long position = -1; p != end && isDigit(*p); ++p, --position)
        if (first_nonzero < 0 && *p != '0') {
            first_nonzero = 0;
            lead = position;
        }
    long long exponent = 0;
    if (p != end) {  // at the e
        ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        for (; p != end; ++p)
            if (exponent < 1'000'000'000'000'000LL)  // far beyond any double
                exponent = exponent * 10 + (*p - '0');
        if (negative)
            exponent = -exponent;
    }
    return lead + exponent > 0;
}

// Converts the text of a complete number of the grammar below. Leading zeros
// and the case of the e make no difference to the value.
inline double convertText(const char* first, const char* last)
{
    const bool negative = *first == '-';
    const char* digits = *first == '+' ? first + 1 : first;  // from_chars takes no '+'
    double value = 0;
    const auto result = std::from_chars(digits, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        const double limit = tokenOverflows(first, last) ? DBL_MAX : 0.0;
        return negative ? -limit : limit;
    }
    return value;
}

inline double convertToken(const TokenBuffer& token) { return convertText(token.begin(), token.end()); }

inline Int takeDigits(std::streambuf& sb, Int c, TokenBuffer& token, std::size_t& count)
{
    for (; isDigit(c); c = sb.snextc()) {
        token.push(static_cast<char>(c));
        ++count;
    }
    return c;
}

// Like takeDigits, but leading zeros are kept as one only, so that a digit
// string of any length stays short when it is mostly leading zeros.
inline Int takeIntegerDigits(std::streambuf& sb, Int c, TokenBuffer& token, std::size_t& count)
{
    if (c == '0') {
        do {
            c = sb.snextc();
            ++count;
        } while (c == '0');
        if (!isDigit(c))
            token.push('0');
    }
    return takeDigits(sb, c, token, count);
}

// Common entry: a good stream, its buffer, and the first character after the
// white space. Returns nullptr (and sets the state) if there is nothing to
// read.
inline std::streambuf* startExtraction(std::istream& in, Int& c)
{
    if (!in.good()) {
        in.setstate(std::ios::failbit);
        return nullptr;
    }
    std::streambuf* sb = in.rdbuf();
    c = skipSpace(*sb);
    if (isEnd(c)) {
        in.setstate(std::ios::eofbit | std::ios::failbit);
        return nullptr;
    }
    return sb;
}

// The state after a token whose next character is c.
inline void finishExtraction(std::istream& in, Int c, bool good)
{
    std::ios::iostate state = good ? std::ios::goodbit : std::ios::failbit;
    if (isEnd(c))
        state |= std::ios::eofbit;
    if (state != std::ios::goodbit)
        in.setstate(state);
}

// The number grammar: [sign] (digits [. [digits]] | . digits) [(e|E) [sign] digits].
// Characters are taken while they can still continue a number; the token is
// malformed if it stops short of a complete one ("-", ".", "1e", "1e+").
inline bool scanNumber(std::streambuf& sb, Int& c, TokenBuffer& token)
{
    if (c == '+' || c == '-') {
        token.push(static_cast<char>(c));
        c = sb.snextc();
    }
    std::size_t mantissa_digits = 0;
    c = takeIntegerDigits(sb, c, token, mantissa_digits);
    if (c == '.') {
        token.push('.');
        c = sb.snextc();
        c = takeDigits(sb, c, token, mantissa_digits);
    }
    if (mantissa_digits == 0)
        return false;
    if (c == 'e' || c == 'E') {
        token.push('e');
        c = sb.snextc();
        if (c == '+' || c == '-') {
            token.push(static_cast<char>(c));
            c = sb.snextc();
        }
        std::size_t exponent_digits = 0;
        c = takeIntegerDigits(sb, c, token, exponent_digits);
        if (exponent_digits == 0)
            return false;
    }
    return true;
}

// The number grammar of scanNumber, on bytes in memory, in one pass of
// from_chars. from_chars reads the same decimal forms except for three
// things, which are settled around it: it takes no '+'; it also takes "inf"
// and "nan", which are not numbers here; and where an e is not followed by
// an exponent it stops before the e, while scanNumber takes the e (and its
// sign) and fails.
struct TextNumber {
    const char* stop;  // where scanNumber would stop taking characters
    bool good;         // a complete number, whose value is `value`
    bool cut;          // ran into `last`: the token may go on in bytes not yet seen
    double value;
};

// For a token that is not a number: scanNumber takes the sign and a point
// that follows it, and nothing more (a digit there would have made a number).
inline TextNumber notANumber(const char* p, const char* last)
{
    if (p != last && *p == '.')
        ++p;
    return {p, false, p == last, 0.0};
}

// Whether the number [body, stop) that from_chars took has an exponent part:
// its last digits follow an e, or an e and a sign.
inline bool endsInExponent(const char* body, const char* stop)
{
    const char* q = stop;
    while (q != body && isDigit(q[-1]))
        --q;
    if (q != body && (q[-1] == '+' || q[-1] == '-'))
        --q;
    return q != body && (q[-1] == 'e' || q[-1] == 'E');
}

inline TextNumber parseNumberText(const char* first, const char* last)
{
    const char* p = first;
    if (p != last && *p == '+') {
        ++p;
        if (p != last && *p == '-')  // from_chars would take "-5" after the '+'
            return {p, false, false, 0.0};
    }
    const char* body = p != last && *p == '-' ? p + 1 : p;
    if (body == last)
        return {body, false, true, 0.0};
    if (!isDigit(*body) && *body != '.')  // also "inf", "nan"
        return {body, false, false, 0.0};
    double value = 0;
    const auto result = std::from_chars(p, last, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return notANumber(body, last);
    const char* stop = result.ptr;
    if (stop == last)
        return {stop, false, true, 0.0};
    if ((*stop == 'e' || *stop == 'E') && !endsInExponent(body, stop)) {  // an e without an exponent
        ++stop;
        if (stop != last && (*stop == '+' || *stop == '-'))
            ++stop;
        return {stop, false, stop == last, 0.0};
    }
    if (result.ec == std::errc::result_out_of_range) {
        const double limit = tokenOverflows(first, stop) ? DBL_MAX : 0.0;
        value = body != p ? -limit : limit;
    }
    return {stop, true, false, value};
}

// Magnitude of an unsigned integer in `base`, saturating at ULLONG_MAX.
inline Int takeMagnitude(std::streambuf& sb, Int c, int base, unsigned long long& magnitude, std::size_t& count)
{
    // Constant divisors: no division per digit.
    const unsigned long long limit = base == 10 ? ULLONG_MAX / 10 : base == 16 ? ULLONG_MAX / 16 : ULLONG_MAX / 8;
    for (int v; (v = digitValue(c, base)) >= 0; c = sb.snextc()) {
        const auto digit = static_cast<unsigned long long>(v);
        if (magnitude > limit) {
            magnitude = ULLONG_MAX;
        } else {
            magnitude *= static_cast<unsigned>(base);
            magnitude = magnitude > ULLONG_MAX - digit ? ULLONG_MAX : magnitude + digit;
        }
        ++count;
    }
    return c;
}

inline long long saturatedValue(unsigned long long magnitude, bool negative)
{
    constexpr auto max = static_cast<unsigned long long>(LLONG_MAX);
    if (negative)
        return magnitude > max ? LLONG_MIN : -static_cast<long long>(magnitude);
    return magnitude > max ? LLONG_MAX : static_cast<long long>(magnitude);
}

// The base that the stream's basefield asks for, 0 meaning detection from the
// prefix (as for %i: none set).
inline int baseOf(const std::istream& in)
{
    const std::ios::fmtflags field = in.flags() & std::ios::basefield;
    if (field == std::ios::oct)
        return 8;
    if (field == std::ios::hex)
        return 16;
    if (field == std::ios::fmtflags{})
        return 0;
    return 10;
}

// [sign] then digits of the base. With base 16 or detection a "0x" or "0X"
// prefix may come first; detection also takes a leading 0 as octal. After
// "0x" at least one hex digit must follow, or the integer is malformed (the x
// is already taken then, as the stream cannot give back two characters).
inline bool scanInteger(std::streambuf& sb, Int& c, int base, unsigned long long& magnitude, bool& negative)
{
    negative = c == '-';
    if (c == '+' || c == '-')
        c = sb.snextc();
    std::size_t digits = 0;
    if ((base == 0 || base == 16) && c == '0') {
        c = sb.snextc();
        if (c == 'x' || c == 'X') {
            c = sb.snextc();
            c = takeMagnitude(sb, c, 16, magnitude, digits);
            return digits != 0;
        }
        digits = 1;  // the 0 itself
        if (base == 0)
            base = 8;
    }
    if (base == 0)
        base = 10;
    c = takeMagnitude(sb, c, base, magnitude, digits);
    return digits != 0;
}

}  // namespace number_reading_detail

// Extracts one double: white space, then [sign] digits [. digits] [e [sign]
// digits]. Out of range magnitudes give +-DBL_MAX or +-0.0. "inf", "nan" and
// hexadecimal forms are not numbers ("0x10" reads 0 and leaves "x10").
inline bool extractNumber(std::istream& in, double& value)
{
    using namespace number_reading_detail;
    Int c;
    std::streambuf* sb = startExtraction(in, c);
    if (sb == nullptr)
        return false;
    TokenBuffer token;
    const bool good = scanNumber(*sb, c, token);
    if (good)
        value = convertToken(token);
    finishExtraction(in, c, good);
    return good;
}

// extractNumber for a stream whose buffer is `buf`, parsing from the buffer's
// view instead of one character at a time. The values, the stream state and
// what stays unread are the same. A token that reaches the end of the view
// is left to extractNumber, which reads on through the refills.
inline bool extractNumberFromView(std::istream& in, ViewableStreambuf& buf, double& value)
{
    using namespace number_reading_detail;
    if (!in.good()) {
        in.setstate(std::ios::failbit);
        return false;
    }
    std::string_view text = buf.view();
    std::size_t start = 0;
    for (;;) {
        while (start < text.size() && isSpace(text[start]))
            ++start;
        if (start < text.size())
            break;
        buf.consume(start);
        start = 0;
        if (!buf.refill()) {
            in.setstate(std::ios::eofbit | std::ios::failbit);
            return false;
        }
        text = buf.view();
    }
    const TextNumber number = parseNumberText(text.data() + start, text.data() + text.size());
    if (number.cut) {
        buf.consume(start);
        return extractNumber(in, value);
    }
    buf.consume(static_cast<std::size_t>(number.stop - text.data()));
    if (!number.good) {
        in.setstate(std::ios::failbit);
        return false;
    }
    value = number.value;
    return true;
}

// Extracts one integer in the base of the stream's basefield (dec, oct, hex;
// none set detects 0x.. hexadecimal, 0.. octal, else decimal). Values beyond
// long long saturate at LLONG_MAX / LLONG_MIN. A "0x" prefix (hex or
// detection) with no hex digit after it is malformed: the "0x" is taken and
// the stream fails.
inline bool extractInteger(std::istream& in, long long& value)
{
    using namespace number_reading_detail;
    Int c;
    std::streambuf* sb = startExtraction(in, c);
    if (sb == nullptr)
        return false;
    unsigned long long magnitude = 0;
    bool negative = false;
    const bool good = scanInteger(*sb, c, baseOf(in), magnitude, negative);
    if (good)
        value = saturatedValue(magnitude, negative);
    finishExtraction(in, c, good);
    return good;
}

#endif
