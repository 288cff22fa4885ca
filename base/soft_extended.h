// The x87 80-bit extended format in software, for platforms whose hardware
// has no such type: a sign, a 15-bit biased exponent and a 64-bit significand
// with an explicit integer bit, laid out as the x87 keeps them.
//
// Every operation gives the x87's bits with precision control at 64 bits and
// rounding to nearest even, all exceptions masked. The rules and where they
// come from ("SDM" is Intel's 64 and IA-32 Architectures Software Developer's
// Manual, volume 1 unless a volume is named):
//   - one rounding of the infinitely precise result to 64 bits, ties to even
//     (SDM 4.8.4 "Rounding", 8.1.5.2 "Precision Control Field", 8.1.5.3
//     "Rounding Control Field"), at every exponent;
//   - below the smallest normal, the exact result rounded once at the
//     denormal position, gradual underflow (SDM 4.8.3.2 "Normalized and
//     Denormalized Finite Numbers", 4.9.1.5 "Numeric Underflow Exception",
//     masked response); above the largest, infinity (4.9.1.4 "Numeric
//     Overflow Exception", masked response under rounding to nearest);
//   - the NaN policy, below at propagated(): an invalid operation gives the
//     real indefinite; a NaN operand passes through quieted;
//   - negation and fabs change the sign bit alone, of NaNs too (SDM volume 2,
//     FCHS and FABS);
//   - the store to double rounds once, with double's subnormals, and keeps a
//     NaN's sign and the top of its significand (SDM volume 2, FST/FSTP);
//     the load from double is exact and quiets a signalling NaN (volume 2,
//     FLD: the masked response to #IA);
//   - a conversion to an integer that does not fit gives the integer
//     indefinite, the most negative value (SDM 8.2.1 "Indefinites"; volume
//     2, FISTTP).
// Only the encodings that these operations make are handled: zeros,
// denormals, normals, infinities and NaNs, never the x87's unnormals or
// pseudo-denormals (SDM 8.2.2, "Unsupported Double Extended-Precision
// Floating-Point Encodings and Pseudo-Denormals").
//
// Two rules are the hardware's and not the manual's, confirmed only by
// comparing with the x87 itself (tests/soft_extended_test.cpp and the fuzz
// target soft_extended, on x86-64): of two NaNs with equal significands the
// positive one wins, and a NaN subtrahend passes through with its own sign,
// not negated.
//
// The operations are inline and take the common case, finite normal operands
// and a normal result, with few branches: the 64 x 64-bit product and the
// alignment are 128-bit integer arithmetic. Each fast path (add, multiply,
// the inline store to double) hands every other case to its general path
// (addAny, multiplyAny, toDoubleAny). Both paths are held to the x87's bits
// by the same checks, so to each other: soft_extended_test's edge table
// (every pair of its values, which reaches both paths of every operation)
// and its random operands of every class, the fuzz target, and
// soft_exact_update_test for the solver's update; the same tests built with
// GAUSSCO1_PORTABLE_WIDE hold the two-word Wide to the compiler's.
#ifndef GAUSSCO1_BASE_SOFT_EXTENDED_H
#define GAUSSCO1_BASE_SOFT_EXTENDED_H

#include <bit>
#include <cstdint>
#include <utility>

#include "base/wide_unsigned.h"

namespace soft_extended_detail {

// The compiler's 128-bit integer where it has one; else two words, with the
// same results. GAUSSCO1_PORTABLE_WIDE chooses the words anyway, to test them.
#if defined(__SIZEOF_INT128__) && !defined(GAUSSCO1_PORTABLE_WIDE)
__extension__ typedef unsigned __int128 Wide;
#else
using Wide = WideUnsigned;
#endif

inline constexpr int kBias = 16383;
inline constexpr std::uint16_t kMaxField = 0x7FFF;
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

constexpr int leadingZeros(Wide m)
{
    const auto high = static_cast<std::uint64_t>(m >> 64);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(m));
}

// m >> shift for 0 < shift, the bits shifted out kept as a sticky lowest bit.
constexpr Wide shiftRightSticky(Wide m, int shift)
{
    if (shift >= 128)
        return m != 0;
    return (m >> shift) | static_cast<Wide>((m << (128 - shift)) != 0);
}

}  // namespace soft_extended_detail

class SoftExtended {
public:
    constexpr SoftExtended() = default;

    // Every double is exact in extended; a signalling NaN is quieted, as the
    // x87 loads it.
    [[gnu::always_inline]] constexpr SoftExtended(double v)  // NOLINT: converts implicitly, as the x87 type does
    {
        using namespace soft_extended_detail;
        const auto bits = std::bit_cast<std::uint64_t>(v);
        const auto sign = static_cast<std::uint16_t>((bits >> 48) & 0x8000);
        const auto field = static_cast<int>((bits >> 52) & 0x7FF);
        const std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
        if (field != 0 && field != 0x7FF) [[likely]] {
            sign_exponent_ = static_cast<std::uint16_t>(sign | (field - 1023 + kBias));
            significand_ = kIntegerBit | mantissa << 11;
        } else if (field == 0x7FF) {
            sign_exponent_ = sign | kMaxField;
            significand_ = kIntegerBit | mantissa << 11 | (mantissa != 0 ? kQuietBit : 0);
        } else if (mantissa == 0) {
            sign_exponent_ = sign;
            significand_ = 0;
        } else {
            const int zeros = std::countl_zero(mantissa);
            sign_exponent_ = static_cast<std::uint16_t>(sign | (-1074 + 63 - zeros + kBias));
            significand_ = mantissa << zeros;
        }
    }
    constexpr SoftExtended(int v) : SoftExtended(static_cast<long long>(v)) {}   // NOLINT
    constexpr SoftExtended(long v) : SoftExtended(static_cast<long long>(v)) {}  // NOLINT
    constexpr SoftExtended(long long v)                                          // NOLINT
        : SoftExtended(v < 0, v < 0 ? 0 - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v))
    {
    }
    constexpr SoftExtended(unsigned v) : SoftExtended(false, v) {}            // NOLINT
    constexpr SoftExtended(unsigned long v) : SoftExtended(false, v) {}       // NOLINT
    constexpr SoftExtended(unsigned long long v) : SoftExtended(false, v) {}  // NOLINT

    // One rounding to double, with double's subnormals, as a store from the
    // x87 rounds; a NaN keeps its sign and the top of its significand.
    [[gnu::always_inline]] explicit constexpr operator double() const
    {
        using namespace soft_extended_detail;
        // Inline where the result is a normal double (or rounds up to
        // infinity, which the carry into the field gives by itself).
        const int biased = field() - kBias + 1023;
        if (static_cast<unsigned>(biased - 1) < 2046) [[likely]] {
            std::uint64_t kept = significand_ >> 11;
            kept += ((significand_ & 0x7FF) + 0x3FF + (kept & 1)) >> 11;
            const std::uint64_t sign = static_cast<std::uint64_t>(sign_exponent_ & 0x8000) << 48;
            return std::bit_cast<double>(sign | ((static_cast<std::uint64_t>(biased - 1) << 52) + kept));
        }
        return toDoubleAny();
    }

private:
    [[gnu::noinline]] constexpr double toDoubleAny() const
    {
        using namespace soft_extended_detail;
        const std::uint64_t sign = static_cast<std::uint64_t>(sign_exponent_ & 0x8000) << 48;
        const int field = sign_exponent_ & kMaxField;
        if (field == kMaxField) [[unlikely]] {
            const std::uint64_t fraction = significand_ << 1;
            if (fraction == 0)
                return std::bit_cast<double>(sign | 0x7FF0000000000000);
            return std::bit_cast<double>(sign | 0x7FF8000000000000 | (significand_ & ~kIntegerBit) >> 11);
        }
        if (significand_ == 0) [[unlikely]]
            return std::bit_cast<double>(sign);
        // Biased double exponent of the leading bit; extended's denormals lie
        // far below double's range and need no normalising first.
        int biased = field - kBias + 1023;
        if (biased >= 0x7FF) [[unlikely]]
            return std::bit_cast<double>(sign | 0x7FF0000000000000);
        std::uint64_t m = significand_;
        if (biased < 1) [[unlikely]] {
            const int shift = 1 - biased;
            m = shift >= 64 ? m != 0 : (m >> shift) | ((m << (64 - shift)) != 0);
            biased = 0;
        }
        // 11 bits below double's last: round to nearest, ties to even.
        std::uint64_t kept = m >> 11;
        // Plus one where the rest is above half, or half and kept odd.
        kept += ((m & 0x7FF) + 0x3FF + (kept & 1)) >> 11;
        // A carry into bit 53 (or, from a subnormal, into bit 52) moves the
        // exponent up by one, as adding the fields does.
        const std::uint64_t field_bits = static_cast<std::uint64_t>(biased > 0 ? biased - 1 : 0) << 52;
        std::uint64_t bits = field_bits + kept;
        if (bits >= 0x7FF0000000000000) [[unlikely]]
            bits = 0x7FF0000000000000;
        return std::bit_cast<double>(sign | bits);
    }

public:
    // Truncation toward zero, as a C++ conversion does; where the value does
    // not fit, the x87's integer indefinite (the most negative value).
    explicit constexpr operator long long() const
    {
        using namespace soft_extended_detail;
        const int e = field() - kBias;
        if (e < 0)
            return 0;
        if (e >= 63)
            return static_cast<long long>(kIntegerBit);
        const auto magnitude = static_cast<long long>(significand_ >> (63 - e));
        return sign() != 0 ? -magnitude : magnitude;
    }
    explicit constexpr operator int() const
    {
        const auto v = static_cast<long long>(*this);
        return v >= -2147483647 - 1 && v <= 2147483647 ? static_cast<int>(v) : -2147483647 - 1;
    }

    // The x87 layout: the significand with its integer bit; the sign in bit
    // 15 of sign_exponent and the biased exponent below it.
    static constexpr SoftExtended fromBits(std::uint16_t sign_exponent, std::uint64_t significand)
    {
        SoftExtended r;
        r.sign_exponent_ = sign_exponent;
        r.significand_ = significand;
        return r;
    }
    constexpr std::uint16_t signExponent() const { return sign_exponent_; }
    constexpr std::uint64_t significand() const { return significand_; }

    [[gnu::always_inline]] friend constexpr SoftExtended operator-(SoftExtended a)
    {
        a.sign_exponent_ ^= 0x8000;
        return a;
    }
    [[gnu::always_inline]] friend constexpr SoftExtended operator+(SoftExtended a) { return a; }
    friend constexpr SoftExtended fabs(SoftExtended a)
    {
        a.sign_exponent_ &= 0x7FFF;
        return a;
    }
    friend constexpr bool isnan(SoftExtended a) { return a.isNaN(); }

    [[gnu::always_inline]] friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b)
    {
        return add(a, b, false);
    }
    [[gnu::always_inline]] friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b)
    {
        return add(a, b, true);
    }
    [[gnu::always_inline]] friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b)
    {
        return multiply(a, b);
    }
    [[gnu::always_inline]] friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b)
    {
        return divide(a, b);
    }
    constexpr SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    constexpr SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
    constexpr SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
    constexpr SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

    // Ordered comparisons and == are false with a NaN; -0 equals +0.
    friend constexpr bool operator<(SoftExtended a, SoftExtended b) { return less(a, b); }
    friend constexpr bool operator>(SoftExtended a, SoftExtended b) { return less(b, a); }
    friend constexpr bool operator<=(SoftExtended a, SoftExtended b) { return lessOrEqual(a, b); }
    friend constexpr bool operator>=(SoftExtended a, SoftExtended b) { return lessOrEqual(b, a); }
    friend constexpr bool operator==(SoftExtended a, SoftExtended b)
    {
        if (a.isNaN() || b.isNaN())
            return false;
        return (a.sign_exponent_ == b.sign_exponent_ && a.significand_ == b.significand_)
            || (a.significand_ == 0 && b.significand_ == 0 && ((a.sign_exponent_ | b.sign_exponent_) & 0x7FFF) == 0);
    }

private:
    using Wide = soft_extended_detail::Wide;

    constexpr SoftExtended(bool negative, unsigned long long magnitude)
    {
        using namespace soft_extended_detail;
        const auto sign = static_cast<std::uint16_t>(negative ? 0x8000 : 0);
        if (magnitude == 0) {
            sign_exponent_ = sign;
            significand_ = 0;
        } else {
            const int zeros = std::countl_zero(static_cast<std::uint64_t>(magnitude));
            sign_exponent_ = static_cast<std::uint16_t>(sign | (63 - zeros + kBias));
            significand_ = static_cast<std::uint64_t>(magnitude) << zeros;
        }
    }

    constexpr int field() const { return sign_exponent_ & soft_extended_detail::kMaxField; }
    constexpr bool isSpecial() const { return field() == soft_extended_detail::kMaxField; }
    constexpr bool isNaN() const { return isSpecial() && (significand_ << 1) != 0; }
    constexpr bool isZero() const { return significand_ == 0 && !isSpecial(); }
    constexpr std::uint16_t sign() const { return sign_exponent_ & 0x8000; }

    static constexpr SoftExtended infinity(std::uint16_t sign)
    {
        return fromBits(sign | soft_extended_detail::kMaxField, soft_extended_detail::kIntegerBit);
    }
    // The NaN policy, in one place. A NaN is quiet when the bit below the
    // integer bit is set (SDM 4.8.3.4 "NaNs").
    //   - An invalid operation, inf - inf, 0 * inf, 0 / 0 or inf / inf, gives
    //     the real indefinite: the negative quiet NaN with significand
    //     0xC000...0 (SDM 4.8.3.7 "QNaN Floating-Point Indefinite", table
    //     4-3; the masked responses of 8.5.1.2 "Invalid Arithmetic Operand
    //     Exception").
    //   - A NaN operand passes through quieted (SDM 4.8.3.5 "Operating on
    //     SNaNs and QNaNs", table 4-7, the x87's column): a quiet NaN wins over
    //     a signalling one; of two alike the larger significand wins; at equal
    //     significands the positive one (the hardware's, see above).
    //   - Comparisons with a NaN are false (operator==, less, lessOrEqual).
    static constexpr SoftExtended indefinite() { return fromBits(0xFFFF, 0xC000000000000000); }

    // The NaN that an operation with at least one NaN operand gives.
    static constexpr SoftExtended propagated(SoftExtended a, SoftExtended b)
    {
        using namespace soft_extended_detail;
        if (!a.isNaN())
            return quieted(b);
        if (!b.isNaN())
            return quieted(a);
        const bool a_quiet = (a.significand_ & kQuietBit) != 0;
        const bool b_quiet = (b.significand_ & kQuietBit) != 0;
        if (a_quiet != b_quiet)
            return a_quiet ? a : b;
        if (a.significand_ != b.significand_)
            return quieted(a.significand_ > b.significand_ ? a : b);
        return quieted(a.sign() == 0 ? a : b);
    }
    static constexpr SoftExtended quieted(SoftExtended a)
    {
        a.significand_ |= soft_extended_detail::kQuietBit;
        return a;
    }

    // Exponent of the leading bit (unbiased) and the significand with that
    // bit at the top, for a finite nonzero value.
    [[gnu::always_inline]] constexpr int normalise(std::uint64_t& m) const
    {
        using namespace soft_extended_detail;
        m = significand_;
        if (field() != 0) [[likely]]
            return field() - kBias;
        const int zeros = std::countl_zero(m);
        m <<= zeros;
        return 1 - kBias - zeros;
    }

    // The value m * 2^(e - 127), m != 0, rounded once: to 64 bits at a normal
    // exponent, at the denormal position below it, to infinity above.
    static constexpr SoftExtended rounded(std::uint16_t sign, int e, Wide m)
    {
        using namespace soft_extended_detail;
        const int zeros = leadingZeros(m);
        m <<= zeros;
        int biased = e - zeros + kBias;
        if (biased < 1) [[unlikely]] {
            m = shiftRightSticky(m, 1 - biased);
            biased = 1;
        }
        // Half a unit less one, plus one where the kept part is odd: the sum
        // carries into it exactly where rounding to nearest even goes up.
        const Wide up = m + (kIntegerBit - 1 + (static_cast<std::uint64_t>(m >> 64) & 1));
        auto kept = static_cast<std::uint64_t>(up >> 64);
        if (up < m) [[unlikely]] {  // carried to 2^128
            kept = kIntegerBit;
            ++biased;
        }
        if (biased >= kMaxField) [[unlikely]]
            return infinity(sign);
        // A denormal keeps field 0; one rounded up to 2^-16382 is normal.
        const int result_field = (kept & kIntegerBit) != 0 ? biased : 0;
        return fromBits(static_cast<std::uint16_t>(sign | result_field), kept);
    }

    // Any operands: the general path, out of line.
    [[gnu::noinline]] static constexpr SoftExtended addAny(SoftExtended a, SoftExtended b, bool subtract)
    {
        using namespace soft_extended_detail;
        if (a.isSpecial() || b.isSpecial()) [[unlikely]] {
            // A NaN passes through with its own sign, subtrahend or not.
            if (a.isNaN() || b.isNaN())
                return propagated(a, b);
            if (subtract)
                b.sign_exponent_ ^= 0x8000;
            if (a.isSpecial() && b.isSpecial())
                return a.sign() == b.sign() ? a : indefinite();
            return a.isSpecial() ? a : b;
        }
        if (subtract)
            b.sign_exponent_ ^= 0x8000;
        if (a.significand_ == 0 || b.significand_ == 0) [[unlikely]] {
            if (b.significand_ != 0)
                return b;
            if (a.significand_ != 0)
                return a;
            // -0 + -0 is -0; any other sum of zeros is +0.
            return fromBits(a.sign() & b.sign(), 0);
        }
        std::uint64_t ma = 0, mb = 0;
        const int ea = a.normalise(ma);
        const int eb = b.normalise(mb);
        // Which is larger in magnitude, and so the sign of the result, is
        // data: chosen by selects rather than branches.
        const bool swap = (static_cast<Wide>(static_cast<unsigned>(ea + kBias + 64)) << 64 | ma)
            < (static_cast<Wide>(static_cast<unsigned>(eb + kBias + 64)) << 64 | mb);
        const int e_large = swap ? eb : ea;
        const int shift = swap ? eb - ea : ea - eb;
        const std::uint64_t m_large = swap ? mb : ma;
        const std::uint64_t m_small = swap ? ma : mb;
        const std::uint16_t sign = swap ? b.sign() : a.sign();
        // The larger at bit 126, one bit of room for the carry of a sum; the
        // smaller aligned below it, its lost bits kept as a sticky bit.
        const Wide wa = static_cast<Wide>(m_large) << 63;
        Wide wb = static_cast<Wide>(m_small) << 63;
        if (shift >= 128) [[unlikely]]
            wb = 1;
        else
            wb = (wb >> shift) | static_cast<Wide>((wb & ((Wide{1} << shift) - 1)) != 0);
        const Wide sum = a.sign() == b.sign() ? wa + wb : wa - wb;
        if (sum == 0) [[unlikely]]
            return fromBits(0, 0);
        return rounded(sign, e_large + 1, sum);
    }

    [[gnu::noinline]] static constexpr SoftExtended multiplyAny(SoftExtended a, SoftExtended b)
    {
        using namespace soft_extended_detail;
        const std::uint16_t sign = a.sign() ^ b.sign();
        if (a.isSpecial() || b.isSpecial()) [[unlikely]] {
            if (a.isNaN() || b.isNaN())
                return propagated(a, b);
            if (a.isZero() || b.isZero())
                return indefinite();
            return infinity(sign);
        }
        if (a.significand_ == 0 || b.significand_ == 0) [[unlikely]]
            return fromBits(sign, 0);
        std::uint64_t ma = 0, mb = 0;
        const int ea = a.normalise(ma);
        const int eb = b.normalise(mb);
        // ma * mb * 2^(ea + eb - 126), the exact product.
        return rounded(sign, ea + eb + 1, static_cast<Wide>(ma) * mb);
    }

    // The common case inline: normal operands and a normal result. It is the
    // general path with what cannot happen there left out; anything else goes
    // to that path.
    static constexpr bool isNormal(SoftExtended a) { return static_cast<unsigned>(a.field() - 1) < 0x7FFE; }

    // m (its top bit set) * 2^(biased - kBias - 127) rounded to 64 bits,
    // biased in [1, 0x7FFE]. A carry past the top may reach field 0x7FFF with
    // significand 2^63: infinity, as it should be.
    [[gnu::always_inline]] static constexpr SoftExtended roundedNormal(std::uint16_t sign, int biased, Wide m)
    {
        using namespace soft_extended_detail;
        const Wide up = m + (kIntegerBit - 1 + (static_cast<std::uint64_t>(m >> 64) & 1));
        const bool carry = up < m;
        const std::uint64_t kept = carry ? kIntegerBit : static_cast<std::uint64_t>(up >> 64);
        return fromBits(static_cast<std::uint16_t>(sign | (biased + carry)), kept);
    }

    [[gnu::always_inline]] static constexpr SoftExtended add(SoftExtended a, SoftExtended b, bool subtract)
    {
        using namespace soft_extended_detail;
        if (!isNormal(a) || !isNormal(b)) [[unlikely]]
            return addAny(a, b, subtract);
        const std::uint16_t sign_b = b.sign() ^ (subtract ? 0x8000 : 0);
        const int fa = a.field(), fb = b.field();
        // Aligned on the larger exponent; at equal exponents the difference
        // may come out negative and is negated below.
        const bool swap = fa < fb;
        const int f_large = swap ? fb : fa;
        const int shift = swap ? fb - fa : fa - fb;
        const std::uint16_t sign_large = swap ? sign_b : a.sign();
        const std::uint64_t m_large = swap ? b.significand_ : a.significand_;
        const std::uint64_t m_small = swap ? a.significand_ : b.significand_;
        const Wide wa = static_cast<Wide>(m_large) << 63;
        // m_small << 63 has its 63 low bits zero: below a shift of 64 nothing
        // is lost.
        Wide wb;
        if (shift < 64) [[likely]] {
            wb = (static_cast<Wide>(m_small) << 63) >> shift;
        } else if (shift < 127) {
            const int s = shift - 63;
            wb = static_cast<Wide>((m_small >> s) | ((m_small << (64 - s)) != 0));
        } else {
            wb = 1;
        }
        const bool same_signs = a.sign() == sign_b;
        Wide sum = same_signs ? wa + wb : wa - wb;
        std::uint16_t sign = sign_large;
        // A difference below zero, only at equal exponents.
        if (!same_signs && static_cast<std::uint64_t>(sum >> 127) != 0) {
            sum = 0 - sum;
            sign ^= 0x8000;
        }
        if (sum == 0) [[unlikely]]
            return fromBits(0, 0);
        const int zeros = leadingZeros(sum);
        const int biased = f_large + 1 - zeros;
        if (static_cast<unsigned>(biased - 1) >= 0x7FFE) [[unlikely]]
            return addAny(a, b, subtract);
        return roundedNormal(sign, biased, sum << zeros);
    }

    [[gnu::always_inline]] static constexpr SoftExtended multiply(SoftExtended a, SoftExtended b)
    {
        using namespace soft_extended_detail;
        if (!isNormal(a) || !isNormal(b)) [[unlikely]]
            return multiplyAny(a, b);
        const Wide product = static_cast<Wide>(a.significand_) * b.significand_;
        const int top = static_cast<int>(static_cast<std::uint64_t>(product >> 127));
        const int biased = a.field() + b.field() - kBias + top;
        if (static_cast<unsigned>(biased - 1) >= 0x7FFE) [[unlikely]]
            return multiplyAny(a, b);
        return roundedNormal(static_cast<std::uint16_t>(a.sign() ^ b.sign()), biased, product << (1 - top));
    }

    [[gnu::noinline]] static constexpr SoftExtended divide(SoftExtended a, SoftExtended b)
    {
        using namespace soft_extended_detail;
        const std::uint16_t sign = a.sign() ^ b.sign();
        if (a.isSpecial() || b.isSpecial()) [[unlikely]] {
            if (a.isNaN() || b.isNaN())
                return propagated(a, b);
            if (a.isSpecial() && b.isSpecial())
                return indefinite();
            return a.isSpecial() ? infinity(sign) : fromBits(sign, 0);
        }
        if (a.significand_ == 0 || b.significand_ == 0) [[unlikely]] {
            if (a.significand_ == 0 && b.significand_ == 0)
                return indefinite();
            return a.significand_ == 0 ? fromBits(sign, 0) : infinity(sign);
        }
        std::uint64_t ma = 0, mb = 0;
        const int ea = a.normalise(ma);
        const int eb = b.normalise(mb);
        // A quotient of 64 bits with its leading bit set, then the round bit
        // and the sticky bit from the remainder.
        const bool below_one = ma < mb;
        const Wide numerator = static_cast<Wide>(ma) << (below_one ? 64 : 63);
        const auto quotient = static_cast<std::uint64_t>(numerator / mb);
        const Wide twice_rest = (numerator % mb) << 1;
        std::uint64_t tail = 0;
        if (twice_rest != 0)
            tail = twice_rest > mb ? 0xC000000000000000 : twice_rest == mb ? kIntegerBit : 1;
        // quotient * 2^(ea - eb - 63), or - 64 below one.
        return rounded(sign, ea - eb - (below_one ? 1 : 0), static_cast<Wide>(quotient) << 64 | tail);
    }

    // Magnitudes order as (field, significand): each finite value has one
    // encoding.
    static constexpr bool magnitudeLess(SoftExtended a, SoftExtended b)
    {
        return a.field() < b.field() || (a.field() == b.field() && a.significand_ < b.significand_);
    }
    static constexpr bool less(SoftExtended a, SoftExtended b)
    {
        if (a.isNaN() || b.isNaN())
            return false;
        if (a.sign() != b.sign())
            return a.sign() != 0 && !(a.isZero() && b.isZero());
        return a.sign() == 0 ? magnitudeLess(a, b) : magnitudeLess(b, a);
    }
    static constexpr bool lessOrEqual(SoftExtended a, SoftExtended b)
    {
        if (a.isNaN() || b.isNaN())
            return false;
        return !less(b, a);
    }

    std::uint64_t significand_ = 0;
    std::uint16_t sign_exponent_ = 0;
};

#endif
