// The fused update over a row, on the doubles' own arithmetic.
//
// For each element the x87's result round53(round64(a - round64(b * c))) is
// found with error-free transformations, branch-free so that the compiler
// makes vectors of them:
//  1. b * c = ph + pl exactly (a product and an fma);
//  2. round64 of it is ph + pr, pr being pl rounded to the 64-bit grid of
//     ph's binade (adding and taking away 1.5 * 2^52 units of that grid);
//  3. a - ph - pr exactly as sh + sl, sh = round53 of it (two-sums);
//  4. round64 of that is sh + q, q being sl rounded to the 64-bit grid of
//     sh's binade, and the result is sh + q rounded, one double addition.
// Step 2 takes ph's binade for the exact product's, which is wrong only
// where ph is a power of two and pl is not 0; step 3 is exact only where
// a - ph's error less pr is a double. Such elements, and any operand out
// of the ranges where no step can overflow or lose bits below the
// subnormals, are left to the scalar update. Where b or c is 0, a - b * c
// in doubles is the x87's result, the signs of zeros included.
//
// Built with -fno-trapping-math and -fno-math-errno (the results are the
// same; without them the compiler keeps the selects as branches).
#include "base/soft_exact_update_row.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "base/soft_exact_update.h"

namespace {

using u64 = std::uint64_t;

// Elements per pass, with a flag for each that the pass left alone.
constexpr int kPass = 256;

#if defined(__x86_64__)
#define GAUSSCO1_ROW_TARGET __attribute__((target("avx2,fma")))
#else
#define GAUSSCO1_ROW_TARGET
#endif

// |x| in [2^-250, 2^250): a product of two such and its error are normal and
// far from overflow.
constexpr u64 inRange(u64 bits) { return ((bits >> 52 & 0x7FF) - (1023 - 250)) < 500; }
constexpr u64 isZero(u64 bits) { return (bits << 1) == 0; }

// Updates a[0 .. count) where it can, count <= kPass; hard[j] = 1 where it
// left a[j] as it was. Returns whether any was left.
GAUSSCO1_ROW_TARGET u64 updateWhereEasy(double* __restrict a, const double* __restrict b, double c, int count,
                                        u64* __restrict hard)
{
    constexpr u64 kExponent = 0x7FF0000000000000;
    constexpr u64 kFraction = 0x000FFFFFFFFFFFFF;
    const u64 bits_c = std::bit_cast<u64>(c);
    const u64 c_in_range = inRange(bits_c);
    const u64 c_zero = isZero(bits_c);
    for (int j = 0; j < count; j++) {
        const double x = a[j];
        const double y = b[j];
        const u64 bits_x = std::bit_cast<u64>(x);
        const u64 bits_y = std::bit_cast<u64>(y);
        const u64 x_finite = (bits_x & kExponent) != kExponent;
        const u64 y_in_range = inRange(bits_y);
        const u64 y_zero = isZero(bits_y);
        // 1.
        const double ph = y * c;
        const double pl = std::fma(y, c, -ph);
        // 2.
        const u64 bits_ph = std::bit_cast<u64>(ph);
        const double to_grid_p = std::bit_cast<double>(bits_ph & kExponent) * 0x1.8p-11;
        const double pr = (pl + to_grid_p) - to_grid_p;
        const u64 binade_differs = ((bits_ph & kFraction) == 0) & (pl != 0);
        // 3.
        const double s1 = x - ph;
        double back = s1 - x;
        const double e1 = (x - (s1 - back)) + (-ph - back);
        const double w = e1 - pr;
        back = w - e1;
        const double w_error = (e1 - (w - back)) + (-pr - back);
        const double sh = s1 + w;
        back = sh - s1;
        const double sl = (s1 - (sh - back)) + (w - back);
        // 4.
        const double to_grid_s = std::bit_cast<double>(std::bit_cast<u64>(sh) & kExponent) * 0x1.8p-11;
        const double q = (sl + to_grid_s) - to_grid_s;
        const double r = sh + q;

        const u64 easy = x_finite & y_in_range & c_in_range & (binade_differs ^ 1) & (w_error == 0);
        const u64 by_zero = x_finite & ((y_zero & (c_in_range | c_zero)) | (c_zero & y_in_range));
        const u64 left = (easy | by_zero) ^ 1;
        hard[j] = left;
        a[j] = left ? x : (by_zero ? s1 : r);
    }
    u64 any = 0;
    for (int j = 0; j < count; j++)
        any |= hard[j];
    return any;
}

bool hasVectorFma()
{
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
#else
    return true;
#endif
}

}  // namespace

void softExactUpdateRow(double* a, const double* b, double c, int count)
{
    // A multiplier that leaves every element to the fused update (infinite,
    // NaN, far out of the middle of the range), as the rows of a system with
    // infinities or NaNs soon have: the fused update alone.
    const u64 bits_c = std::bit_cast<u64>(c);
    if (!hasVectorFma() || !(inRange(bits_c) || isZero(bits_c))) {
        for (int j = 0; j < count; j++)
            a[j] = softExactUpdate(a[j], b[j], c);
        return;
    }
    u64 hard[kPass];
    for (int first = 0; first < count; first += kPass) {
        const int n = count - first < kPass ? count - first : kPass;
        double* const row = a + first;
        const double* const by = b + first;
        if (updateWhereEasy(row, by, c, n, hard)) {
            for (int j = 0; j < n; j++) {
                if (hard[j])
                    row[j] = softExactUpdate(row[j], by[j], c);
            }
        }
    }
}
