// A 128-bit unsigned integer in two 64-bit words, with the operators of the
// compiler's unsigned __int128 that the software extended type uses, and
// their results: wrapping arithmetic modulo 2^128, shifts by 0 to 127 bits.
// It stands in where the compiler has no 128-bit type (MSVC); where it has
// one, that is used instead (soft_extended.h).
#ifndef GAUSSCO1_BASE_WIDE_UNSIGNED_H
#define GAUSSCO1_BASE_WIDE_UNSIGNED_H

#include <bit>
#include <cstdint>

class WideUnsigned {
public:
    constexpr WideUnsigned() = default;
    // Implicit, as an integer converts to unsigned __int128.
    constexpr WideUnsigned(std::uint64_t low) : low_(low) {}  // NOLINT
    constexpr WideUnsigned(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

    // The low word, as a cast of unsigned __int128 gives it.
    explicit constexpr operator std::uint64_t() const { return low_; }

    constexpr std::uint64_t high() const { return high_; }
    constexpr std::uint64_t low() const { return low_; }

    friend constexpr WideUnsigned operator+(WideUnsigned a, WideUnsigned b)
    {
        const std::uint64_t low = a.low_ + b.low_;
        return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
    }
    friend constexpr WideUnsigned operator-(WideUnsigned a, WideUnsigned b)
    {
        return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
    }
    // The low 128 bits of the product: the four 32 x 32-bit products of the
    // low words, then the cross terms into the high word.
    friend constexpr WideUnsigned operator*(WideUnsigned a, WideUnsigned b)
    {
        const std::uint64_t mask = 0xFFFFFFFF;
        const std::uint64_t a0 = a.low_ & mask, a1 = a.low_ >> 32;
        const std::uint64_t b0 = b.low_ & mask, b1 = b.low_ >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const std::uint64_t middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
        const std::uint64_t low = (middle << 32) | (p00 & mask);
        const std::uint64_t high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
        return {high + a.high_ * b.low_ + a.low_ * b.high_, low};
    }
    // Long division a bit at a time from the divisor's leading bit: the
    // callers' quotients have at most 65 bits. b != 0.
    friend constexpr WideUnsigned operator/(WideUnsigned a, WideUnsigned b)
    {
        WideUnsigned remainder;
        return divided(a, b, remainder);
    }
    friend constexpr WideUnsigned operator%(WideUnsigned a, WideUnsigned b)
    {
        WideUnsigned remainder;
        divided(a, b, remainder);
        return remainder;
    }

    friend constexpr WideUnsigned operator|(WideUnsigned a, WideUnsigned b)
    {
        return {a.high_ | b.high_, a.low_ | b.low_};
    }
    friend constexpr WideUnsigned operator&(WideUnsigned a, WideUnsigned b)
    {
        return {a.high_ & b.high_, a.low_ & b.low_};
    }
    friend constexpr WideUnsigned operator^(WideUnsigned a, WideUnsigned b)
    {
        return {a.high_ ^ b.high_, a.low_ ^ b.low_};
    }
    friend constexpr WideUnsigned operator<<(WideUnsigned a, int shift)
    {
        if (shift == 0)
            return a;
        if (shift >= 64)
            return {a.low_ << (shift - 64), 0};
        return {(a.high_ << shift) | (a.low_ >> (64 - shift)), a.low_ << shift};
    }
    friend constexpr WideUnsigned operator>>(WideUnsigned a, int shift)
    {
        if (shift == 0)
            return a;
        if (shift >= 64)
            return {0, a.high_ >> (shift - 64)};
        return {a.high_ >> shift, (a.low_ >> shift) | (a.high_ << (64 - shift))};
    }
    constexpr WideUnsigned& operator<<=(int shift) { return *this = *this << shift; }
    constexpr WideUnsigned& operator>>=(int shift) { return *this = *this >> shift; }
    constexpr WideUnsigned& operator-=(WideUnsigned b) { return *this = *this - b; }
    constexpr WideUnsigned& operator|=(WideUnsigned b) { return *this = *this | b; }

    friend constexpr bool operator==(WideUnsigned a, WideUnsigned b) = default;
    friend constexpr bool operator<(WideUnsigned a, WideUnsigned b)
    {
        return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
    }
    friend constexpr bool operator>(WideUnsigned a, WideUnsigned b) { return b < a; }

private:
    static constexpr int leadingZeros(WideUnsigned a)
    {
        return a.high_ != 0 ? std::countl_zero(a.high_) : 64 + std::countl_zero(a.low_);
    }

    // The quotient a / b, and the remainder.
    static constexpr WideUnsigned divided(WideUnsigned a, WideUnsigned b, WideUnsigned& remainder)
    {
        WideUnsigned quotient;
        remainder = a;
        if (a < b)
            return quotient;
        const int shift = leadingZeros(b) - leadingZeros(a);
        WideUnsigned divisor = b << shift;
        for (int k = shift; k >= 0; k--) {
            if (!(remainder < divisor)) {
                remainder -= divisor;
                quotient |= WideUnsigned(1) << k;
            }
            divisor >>= 1;
        }
        return quotient;
    }

    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

#endif
