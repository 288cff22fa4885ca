// The solver's update a - b * c on doubles in the software extended type,
// fused: the x87's bits of double(extended(a) - extended(b) * extended(c)),
// which are round53(round64(a - round64(b * c))), each rounding to nearest
// even.
//
// Where a, b and c are normal doubles neither the product nor the difference
// can leave extended's range, so the exact 106-bit product, its rounding, the
// aligned difference and its two roundings are a few 64- and 128-bit integer
// steps on the doubles' own bits. Any other operand, a cancellation of 60
// bits or more, an a far below the product, and a result that is not a
// normal double go to the general operations of the type.
#ifndef GAUSSCO1_BASE_SOFT_EXACT_UPDATE_H
#define GAUSSCO1_BASE_SOFT_EXACT_UPDATE_H

#include <bit>
#include <cstdint>

#include "base/soft_extended.h"

namespace soft_extended_detail {

[[gnu::noinline]] inline double exactUpdateAny(double a, double b, double c)
{
    return static_cast<double>(SoftExtended(a) - SoftExtended(b) * SoftExtended(c));
}

}  // namespace soft_extended_detail

[[gnu::always_inline]] inline double softExactUpdate(double a, double b, double c)
{
    using namespace soft_extended_detail;
    constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
    const auto bits_a = std::bit_cast<std::uint64_t>(a);
    const auto bits_b = std::bit_cast<std::uint64_t>(b);
    const auto bits_c = std::bit_cast<std::uint64_t>(c);
    const auto field_a = static_cast<int>(bits_a >> 52 & 0x7FF);
    const auto field_b = static_cast<int>(bits_b >> 52 & 0x7FF);
    const auto field_c = static_cast<int>(bits_c >> 52 & 0x7FF);
    const bool normal = static_cast<unsigned>(field_a - 1) < 0x7FE && static_cast<unsigned>(field_b - 1) < 0x7FE
        && static_cast<unsigned>(field_c - 1) < 0x7FE;
    if (!normal) [[unlikely]]
        return exactUpdateAny(a, b, c);

    // The product's leading bit weighs at most 2^(field_b + field_c - 2045),
    // a's 2^(field_a - 1023). With the product below a quarter of a's smaller
    // ulp, 2^-55 of a, both roundings give a. Tested before the product is
    // formed; after it, the product lies at most 56 places below a.
    if (field_a - field_b - field_c + 1022 >= 56)
        return a;

    // b * c: the two significands at the top of 64 bits, their product in
    // [2^126, 2^128); its top 64 bits kept and rounded. Only 2^64 - 1 can
    // round up past 64 bits: to 2^63, one place up.
    const Wide product = static_cast<Wide>(bits_b << 11 | kSign) * (bits_c << 11 | kSign);
    const auto high = static_cast<std::uint64_t>(product >> 64);
    const auto low = static_cast<std::uint64_t>(product);
    const std::uint64_t top = high >> 63;
    const std::uint64_t below = top ^ 1;
    std::uint64_t k_product = high << below | (low >> 63 & below);
    const std::uint64_t rest = low << below;
    k_product += (rest > kSign) | ((rest == kSign) & k_product);
    const std::uint64_t wrapped = k_product == 0;
    k_product |= wrapped << 63;
    // Exponents of the leading bits.
    const int lead_product = field_b + field_c - 2 * 1023 + static_cast<int>(top + wrapped);
    const int lead_a = field_a - 1023;
    const int apart = lead_a - lead_product;
    if (apart < -63) [[unlikely]]
        return exactUpdateAny(a, b, c);

    // a - b * c exactly: the larger's leading bit at 125, the smaller shifted
    // below it by at most 63 places, losing none of its bits (a's lowest 11
    // are 0, and the product shifts at most 56). The sum stays below 2^127,
    // so bit 127 is the sign of a difference. Masks, not branches: which is
    // larger, and the signs, are data.
    const int a_smaller = apart >> 31;  // all ones where a is the smaller
    const int shift_a = -apart & a_smaller;
    const int shift_product = apart & ~a_smaller;
    const int lead = lead_a - (apart & a_smaller);
    const auto aligned = [](std::uint64_t k, int shift) {
        const std::uint64_t high_word = (k >> 2) >> shift;
        const std::uint64_t low_word = (k << 62) >> shift | ((k >> 2) << 1) << (63 - shift);
        return static_cast<Wide>(high_word) << 64 | low_word;
    };
    const Wide w_a = aligned(bits_a << 11 | kSign, shift_a);
    const Wide w_product = aligned(k_product, shift_product);
    const std::uint64_t sign_a = bits_a & kSign;
    const std::uint64_t sign_product = (bits_b ^ bits_c) & kSign;
    // (x ^ mask) - mask is -x where mask is all ones, x where it is 0.
    const auto negatedWhere = [](Wide x, std::uint64_t mask) {
        const Wide wide_mask = static_cast<Wide>(mask) << 64 | mask;  // mask is 0 or all ones
        return (x ^ wide_mask) - wide_mask;
    };
    const Wide sum_signed = w_a + negatedWhere(w_product, 0 - static_cast<std::uint64_t>(sign_a == sign_product));
    const std::uint64_t negative = 0 - static_cast<std::uint64_t>(sum_signed >> 127);
    const Wide sum = negatedWhere(sum_signed, negative);
    const std::uint64_t sign = sign_a ^ (negative & kSign);
    std::uint64_t high_sum = static_cast<std::uint64_t>(sum >> 64);
    std::uint64_t low_sum = static_cast<std::uint64_t>(sum);
    if (high_sum == 0) [[unlikely]] {
        // An exact difference of zero is +0; one below 2^64 in this frame
        // (a cancellation of 60 bits or more) takes the general path.
        if (low_sum == 0)
            return 0.0;
        return exactUpdateAny(a, b, c);
    }

    // Normalised and rounded to 64 bits; the top bit weighs
    // 2^(lead + 2 - zeros).
    const int zeros = std::countl_zero(high_sum);
    high_sum = high_sum << zeros | (low_sum >> 1) >> (63 - zeros);
    low_sum <<= zeros;
    high_sum += (low_sum > kSign) | ((low_sum == kSign) & high_sum);
    const std::uint64_t carried = high_sum == 0;
    high_sum |= carried << 63;
    const int biased = lead + 2 - zeros + static_cast<int>(carried) + 1023;
    // Then to double; a subnormal or infinite result takes the general path.
    if (static_cast<unsigned>(biased - 1) >= 2046) [[unlikely]]
        return exactUpdateAny(a, b, c);
    std::uint64_t kept = high_sum >> 11;
    kept += ((high_sum & 0x7FF) + 0x3FF + (kept & 1)) >> 11;
    // A carry of kept into bit 53 moves the exponent up by one, as adding the
    // fields does, to infinity from the largest.
    return std::bit_cast<double>(sign | ((static_cast<std::uint64_t>(biased - 1) << 52) + kept));
}

#endif
