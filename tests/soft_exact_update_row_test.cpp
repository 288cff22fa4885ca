// The software type's update over a row gives, element by element, the bits
// of its fused update one element at a time, on every platform: on random
// rows, half of them cancelling, with zeros, subnormals, infinities and NaNs
// among the operands. On x86-64 soft_exact_update_test holds both against
// the x87.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "base/soft_exact_update.h"
#include "base/soft_exact_update_row.h"

namespace {

class Operands {
public:
    explicit Operands(std::uint64_t seed) : random_(seed) {}

    // ±m * 2^e with a short, long or near-all-ones significand; now and
    // then a zero, a subnormal, an infinity or a NaN.
    double any(int spread)
    {
        const std::uint64_t raw = random_();
        switch (raw % 64) {
        case 0: return raw & 64 ? 0.0 : -0.0;
        case 1: return std::bit_cast<double>(random_() >> 12);  // subnormal
        case 2: return raw & 64 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
        case 3: return std::bit_cast<double>(random_() | 0x7FF8000000000000);  // NaN
        default: break;
        }
        std::uint64_t fraction = 0;
        switch (raw >> 6 & 3) {
        case 0: fraction = random_() >> 12; break;
        case 1: fraction = (random_() >> 58) << 46; break;
        case 2: fraction = ((std::uint64_t{1} << 52) - 1) - (raw >> 8 & 0xF); break;
        default: fraction = (random_() >> 32) << 20; break;
        }
        const double m = std::bit_cast<double>(std::uint64_t{1023} << 52 | fraction);
        const int e = static_cast<int>(random_() % static_cast<unsigned>(2 * spread + 1)) - spread;
        return std::ldexp(raw & 16 ? -m : m, e);
    }

    // b * c rounded as the type rounds it, moved a few ulps.
    double nearProduct(double b, double c)
    {
        const auto p = static_cast<double>(SoftExtended(b) * SoftExtended(c));
        return std::bit_cast<double>(std::bit_cast<std::uint64_t>(p) + random_() % 9 - 4);
    }

    std::uint64_t next() { return random_(); }

private:
    std::mt19937_64 random_;
};

TEST(SoftExactUpdateRow, RandomRowsGiveTheFusedUpdatesBits)
{
    Operands operands(31);
    long mismatches = 0;
    for (int row = 0; row < 6000; ++row) {
        const int spread = row % 3 == 0 ? 300 : 8;
        const auto length = static_cast<int>(operands.next() % 700);
        const double c = operands.any(spread);
        std::vector<double> a(static_cast<std::size_t>(length)), b(a.size());
        for (std::size_t j = 0; j < a.size(); j++) {
            b[j] = operands.any(spread);
            a[j] = row % 2 ? operands.any(spread) : operands.nearProduct(b[j], c);
        }
        std::vector<double> updated = a;
        softExactUpdateRow(updated.data(), b.data(), c, length);
        for (std::size_t j = 0; j < a.size(); j++) {
            const double fused = softExactUpdate(a[j], b[j], c);
            if (std::bit_cast<std::uint64_t>(updated[j]) != std::bit_cast<std::uint64_t>(fused) && ++mismatches <= 10)
                ADD_FAILURE() << std::hexfloat << a[j] << " - " << b[j] << " * " << c << ": row " << updated[j]
                              << ", fused " << fused;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
