// The working precision of all arithmetic: binary floating point with a 64-bit
// significand and rounding to nearest. Results are rounded to double only when
// they are stored into a matrix element or a double variable.
//
// The number text and the solver depend on this format bit for bit, so the
// assumption is checked here, once, at compile time.
#ifndef GAUSSCO1_BASE_EXTENDED_PRECISION_H
#define GAUSSCO1_BASE_EXTENDED_PRECISION_H

#include <limits>

using extended = long double;

// A working-precision value rounded to double, as storing it into a matrix
// element or a double variable rounds it.
constexpr double stored(extended v) { return static_cast<double>(v); }

static_assert(std::numeric_limits<extended>::digits == 64,
              "long double must be the x86 80-bit format (64-bit significand)");
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "double must be IEEE 754 double precision");

#endif
