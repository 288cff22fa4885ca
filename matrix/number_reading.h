// Extraction of one number from a text stream, as the matrix reader needs it,
// and the same parse over bytes in memory.
//
// The grammar is written once, over an input that is either the stream
// buffer (sgetc/snextc, one character of look ahead, nothing ever put back,
// no sentry or locale) or bytes in place. A stream whose buffer offers its
// bytes (ViewableStreambuf) is parsed in place, with the same results to the
// byte.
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
#include <cstdint>
#include <cstring>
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

// Where a parser takes its characters from: a stream buffer one character at
// a time (sgetc/snextc, nothing ever put back), or bytes in memory, in place.
// The grammar below is written once over both; current() is the character
// the parser looks at, or the end of the input.
class StreamInput {
public:
    explicit StreamInput(std::streambuf& sb) : sb_(sb), c_(sb.sgetc()) {}

    Int current() const { return c_; }
    Int next() { return c_ = sb_.snextc(); }
    // A character of the number token, which the stream does not keep.
    void keep(char c) { token_.push(c); }

    // Takes the digits from current() on, kept; returns how many.
    std::size_t takeDigitRun()
    {
        std::size_t count = 0;
        Int c = c_;
        for (; isDigit(c); c = sb_.snextc(), ++count)
            token_.push(static_cast<char>(c));
        c_ = c;
        return count;
    }

    const TokenBuffer& token() const { return token_; }

private:
    std::streambuf& sb_;
    Int c_;
    TokenBuffer token_;
};

class ByteInput {
public:
    ByteInput(const char* first, const char* last) : p_(first), last_(last) {}

    Int current() const { return p_ == last_ ? Traits::eof() : Traits::to_int_type(*p_); }
    Int next()
    {
        ++p_;
        return current();
    }
    // The token is the bytes themselves.
    void keep(char) {}

    std::size_t takeDigitRun()
    {
        const char* const start = p_;
        while (last_ - p_ >= 8 && eightDigits(p_))  // most of a long digit string
            p_ += 8;
        while (p_ != last_ && isDigit(*p_))
            ++p_;
        return static_cast<std::size_t>(p_ - start);
    }

    const char* position() const { return p_; }

private:
    // Whether the 8 bytes at p are all digits: every byte is 0x30 to 0x39, so
    // its high half is 3, and adding 6 keeps it 3.
    static bool eightDigits(const char* p)
    {
        std::uint64_t v;
        std::memcpy(&v, p, sizeof v);
        constexpr std::uint64_t high = 0xF0F0F0F0F0F0F0F0;
        return ((v & high) | (((v + 0x0606060606060606) & high) >> 4)) == 0x3333333333333333;
    }

    const char* p_;
    const char* last_;
};

template <class Input>
Int takeDigits(Input& in, std::size_t& count)
{
    count += in.takeDigitRun();
    return in.current();
}

// Like takeDigits, but leading zeros are kept as one only, so that a digit
// string of any length stays short when it is mostly leading zeros.
template <class Input>
Int takeIntegerDigits(Input& in, Int c, std::size_t& count)
{
    if (c == '0') {
        do {
            c = in.next();
            ++count;
        } while (c == '0');
        if (!isDigit(c))
            in.keep('0');
    }
    return takeDigits(in, count);
}

// The number grammar: [sign] (digits [. [digits]] | . digits) [(e|E) [sign] digits].
// Characters are taken while they can still continue a number; the token is
// malformed if it stops short of a complete one ("-", ".", "1e", "1e+").
template <class Input>
bool scanNumber(Input& in)
{
    Int c = in.current();
    if (c == '+' || c == '-') {
        in.keep(static_cast<char>(c));
        c = in.next();
    }
    std::size_t mantissa_digits = 0;
    c = takeIntegerDigits(in, c, mantissa_digits);
    if (c == '.') {
        in.keep('.');
        in.next();
        c = takeDigits(in, mantissa_digits);
    }
    if (mantissa_digits == 0)
        return false;
    if (c == 'e' || c == 'E') {
        in.keep('e');
        c = in.next();
        if (c == '+' || c == '-') {
            in.keep(static_cast<char>(c));
            c = in.next();
        }
        std::size_t exponent_digits = 0;
        c = takeIntegerDigits(in, c, exponent_digits);
        if (exponent_digits == 0)
            return false;
    }
    return true;
}

// Magnitude of an unsigned integer in `base`, saturating at ULLONG_MAX.
template <class Input>
Int takeMagnitude(Input& in, Int c, int base, unsigned long long& magnitude, std::size_t& count)
{
    // Constant divisors: no division per digit.
    const unsigned long long limit = base == 10 ? ULLONG_MAX / 10 : base == 16 ? ULLONG_MAX / 16 : ULLONG_MAX / 8;
    for (int v; (v = digitValue(c, base)) >= 0; c = in.next()) {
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
// Values beyond long long saturate.
template <class Input>
bool scanInteger(Input& in, int base, long long& value)
{
    Int c = in.current();
    const bool negative = c == '-';
    if (c == '+' || c == '-')
        c = in.next();
    unsigned long long magnitude = 0;
    std::size_t digits = 0;
    if ((base == 0 || base == 16) && c == '0') {
        c = in.next();
        if (c == 'x' || c == 'X') {
            c = in.next();
            takeMagnitude(in, c, 16, magnitude, digits);
            value = saturatedValue(magnitude, negative);
            return digits != 0;
        }
        digits = 1;  // the 0 itself
        if (base == 0)
            base = 8;
    }
    if (base == 0)
        base = 10;
    takeMagnitude(in, c, base, magnitude, digits);
    value = saturatedValue(magnitude, negative);
    return digits != 0;
}

// Common entry: a good stream whose next character, after the white space,
// is no end of input. Returns false (and sets the state) if there is nothing
// to read.
inline bool startExtraction(std::istream& in)
{
    if (!in.good()) {
        in.setstate(std::ios::failbit);
        return false;
    }
    if (isEnd(skipSpace(*in.rdbuf()))) {
        in.setstate(std::ios::eofbit | std::ios::failbit);
        return false;
    }
    return true;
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

}  // namespace number_reading_detail

// White space between numbers: space, \t, \n, \v, \f, \r.
inline bool isNumberSpace(char c) { return number_reading_detail::isSpace(static_cast<unsigned char>(c)); }

// One number of the grammar of extractNumber parsed from the bytes [first,
// last), which start at the token (no white space is skipped).
struct TextNumber {
    const char* stop;  // where the parser stopped taking characters
    bool good;         // [first, stop) is a complete number, whose value is `value`
    bool cut;          // stopped at `last`: the token may go on in bytes not yet seen
    double value;
};

namespace number_reading_detail {

// parseNumberText by the grammar alone, without its shortcut.
inline TextNumber parseNumberTextByGrammar(const char* first, const char* last)
{
    ByteInput in(first, last);
    const bool good = scanNumber(in);
    const char* stop = in.position();
    return {stop, good, stop == last, good ? convertText(first, stop) : 0.0};
}

}  // namespace number_reading_detail

// Flattened so that the cursor lives in registers: the parallel readers spend
// most of their time here.
//
// The usual token, a number followed by white space, is from_chars' alone:
// from a digit or a point, after one sign at most, from_chars takes what the
// grammar takes, so where it stops at white space the grammar's token ends
// there too, with from_chars' value (convertText's). Every other token (one
// that ends elsewhere or at `last`, out of range, or not starting so) is
// scanned by the grammar. The fuzz target number_reading holds the two equal
// on every input: the same verdict, stop, cut and value bits.
[[gnu::flatten]] inline TextNumber parseNumberText(const char* first, const char* last)
{
    using number_reading_detail::isDigit;
    const char* const body = first != last && (*first == '+' || *first == '-') ? first + 1 : first;
    if (body != last && (isDigit(*body) || *body == '.')) {
        double value = 0;
        const char* const digits = *first == '+' ? body : first;  // from_chars takes no '+'
        const auto result = std::from_chars(digits, last, value, std::chars_format::general);
        if (result.ec == std::errc() && result.ptr != last && isNumberSpace(*result.ptr))
            return {result.ptr, true, false, value};
    }
    return number_reading_detail::parseNumberTextByGrammar(first, last);
}

// One integer of the grammar of extractInteger parsed from the bytes [first,
// last), in `base` (8, 10, 16, or 0 for detection from the prefix).
struct TextInteger {
    const char* stop;  // where the parser stopped taking characters
    bool good;         // [first, stop) is a complete integer, whose value is `value`
    long long value;
};

inline TextInteger parseIntegerText(const char* first, const char* last, int base)
{
    number_reading_detail::ByteInput in(first, last);
    long long value = 0;
    const bool good = number_reading_detail::scanInteger(in, base, value);
    return {in.position(), good, good ? value : 0};
}

// Extracts one double: white space, then [sign] digits [. digits] [e [sign]
// digits]. Out of range magnitudes give +-DBL_MAX or +-0.0. "inf", "nan" and
// hexadecimal forms are not numbers ("0x10" reads 0 and leaves "x10").
inline bool extractNumber(std::istream& in, double& value)
{
    using namespace number_reading_detail;
    if (!startExtraction(in))
        return false;
    StreamInput input(*in.rdbuf());
    const bool good = scanNumber(input);
    if (good)
        value = convertText(input.token().begin(), input.token().end());
    finishExtraction(in, input.current(), good);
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
    if (!startExtraction(in))
        return false;
    StreamInput input(*in.rdbuf());
    long long read = 0;
    const bool good = scanInteger(input, baseOf(in), read);
    if (good)
        value = read;
    finishExtraction(in, input.current(), good);
    return good;
}

#endif
