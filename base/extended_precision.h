// The working precision of all arithmetic: binary floating point with a 64-bit
// significand and rounding to nearest. Results are rounded to double only when
// they are stored into a matrix element or a double variable.
//
// The number text and the solver depend on this format bit for bit, so it is
// chosen here, once: the x87's own type where the hardware has it (x86-64,
// whose long double is the x87 80-bit format), the software type with the
// x87's results everywhere else, or everywhere when GAUSSCO1_SOFT_EXTENDED is
// defined (the CMake option of that name, for testing the software type on
// x86-64). Nothing else in the project names long double: a test keeps it so.
#ifndef GAUSSCO1_BASE_EXTENDED_PRECISION_H
#define GAUSSCO1_BASE_EXTENDED_PRECISION_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/soft_exact_update.h"
#include "base/soft_extended.h"

#if defined(__x86_64__) && !defined(__FAST_MATH__)
#define GAUSSCO1_HAS_X87_EXTENDED 1
// The x87's type, for the comparisons of the software type against it.
using HardwareExtended = long double;
static_assert(std::numeric_limits<HardwareExtended>::digits == 64,
              "long double on x86-64 must be the x87 80-bit format (64-bit significand)");
#endif

#if defined(GAUSSCO1_HAS_X87_EXTENDED) && !defined(GAUSSCO1_SOFT_EXTENDED)
using extended = HardwareExtended;
inline constexpr bool kSoftExtended = false;
#else
#define GAUSSCO1_EXTENDED_IS_SOFT 1
using extended = SoftExtended;
inline constexpr bool kSoftExtended = true;
#endif

// A working-precision value rounded to double, as storing it into a matrix
// element or a double variable rounds it.
constexpr double stored(extended v) { return static_cast<double>(v); }

// The solver's update of a by b * c: the product and the difference in the
// working precision, the difference stored. On the x87 it is the expression
// itself; the software type has it fused, with the same bits.
[[gnu::always_inline]] inline double exactUpdate(double a, double b, double c)
{
#ifdef GAUSSCO1_EXTENDED_IS_SOFT
    return softExactUpdate(a, b, c);
#else
    return stored(static_cast<extended>(a) - static_cast<extended>(b) * static_cast<extended>(c));
#endif
}

// |v|, by the sign bit alone.
inline extended extendedFabs(extended v)
{
    using std::fabs;
    return fabs(v);
}

// The x87 layout of a value: the 64-bit significand with its explicit integer
// bit, and the sign (bit 15) with the biased exponent.
struct ExtendedBits {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
};

inline ExtendedBits extendedBits(extended v)
{
#ifdef GAUSSCO1_EXTENDED_IS_SOFT
    return {v.significand(), v.signExponent()};
#else
    ExtendedBits bits{};
    unsigned char bytes[sizeof(extended)];
    std::memcpy(bytes, &v, sizeof bytes);
    std::memcpy(&bits.significand, bytes, sizeof bits.significand);
    std::memcpy(&bits.sign_exponent, bytes + sizeof bits.significand, sizeof bits.sign_exponent);
    return bits;
#endif
}

static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "double must be IEEE 754 double precision");

#endif
