// The software type's fused update a - b * c gives the x87's bits of
// double(extended(a) - extended(b) * extended(c)): on cases made for each of
// its roundings and ranges, on every triple of a table of edge values, then on
// millions of random triples of every class, many of them cancelling; and the
// update over rows, element by element the same.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#ifndef GAUSSCO1_PORTABLE_WIDE  // the row update is built on the compiler's own wide integer
#include "base/soft_exact_update_row.h"
#endif
#include "tests/x87_reference.h"

namespace {

using x87_reference::Outcome;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Counts the triples on which the fused update and the x87 differ, keeping
// the first few.
class Mismatches {
public:
    void check(double a, double b, double c, const char* what = "")
    {
        check(a, b, c, x87_reference::fusedUpdate(a, b, c), what);
    }
    void check(double a, double b, double c, Outcome fused, const char* what)
    {
        const Outcome hardware = x87_reference::hardwareUpdate(a, b, c);
        if (fused == hardware) [[likely]]
            return;
        if (++count_ <= 10) {
            char line[256];
            std::snprintf(line, sizeof line, "%s %a - %a * %a: fused %a, x87 %a\n", what, a, b, c,
                          std::bit_cast<double>(fused.significand), std::bit_cast<double>(hardware.significand));
            first_ += line;
        }
    }
    ~Mismatches() { EXPECT_EQ(count_, 0) << first_; }

private:
    long count_ = 0;
    std::string first_;
};

struct Triple {
    const char* what;
    double a, b, c;
};

// Each made to meet one rounding or one range on its own.
const std::vector<Triple> kMadeCases = {
    // The product's rounding to 64 bits.
    {"product tie, to even (down)", 0x1p-80, 1 + 0x1p-32, 1 + 0x1p-32},
    {"product tie, to even (up)", 0x1p-80, 1 + 0x1p-32, 1 + 0x3p-32},
    {"product just past its tie", 0x1p-80, 1 + 0x1p-32, 1 + 0x1.0000000000001p-32},
    {"product rounds to 2^64 - 1 ulps up into the next power", 1.0, 1 + 0x1p-52, 2 - 0x1p-51},
    {"product of the largest significands", -1.0, 2 - 0x1p-52, 2 - 0x1p-52},
    // The difference's rounding to 64 bits.
    {"difference tie, to even (down)", 2.0, -0x1p-63, 1.0},
    {"difference tie, to even (up)", 2 + 0x1p-51, 0x1p-62 + 0x1p-63, -1.0},
    {"difference below a tie", 2.0, 0x1p-63, 1.0},
    {"difference carries into the exponent", 2 - 0x1p-52, -0x1p-52, 1.0},
    {"difference far below: sticky only", 1.0, 0x1p-200, 1 + 0x1p-52},
    {"difference at a shift of 64", 1.0, 0x1p-64, 1 + 0x1p-52},
    {"difference at a shift of 127", 1.0, 0x1p-127, 1 + 0x1p-52},
    // The rounding to double after it: ties made by the first rounding.
    {"double tie, to even", 1.0, -0x1p-53, 1.0},
    {"double tie, up", 1 + 0x1p-52, -0x1p-53, 1.0},
    {"double tie made by the first rounding", 1.0, -(0x1p-53 + 0x1p-65), 1.0},
    {"double tie kept by the first rounding", 1.0, -(0x1p-53 + 0x1p-63), 1.0},
    {"double rounds up into the exponent", 2 - 0x1p-52, -0x1p-53, 1.0},
    // Cancellation.
    {"exact cancellation is +0", 0.75, 0.5, 1.5},
    {"exact cancellation of negatives is +0", -0.75, -0.5, 1.5},
    {"cancellation to the product's rounding error", 0.1 * 3, 0.1, 3.0},
    {"cancellation to one ulp", 1 + 0x1p-52, 1.0, 1.0},
    {"difference below zero at equal exponents", 1.0, 1 + 0x1p-52, 1.0},
    // Zeros of both signs.
    {"+0 - (+0)", 0.0, 0.0, 1.0},
    {"-0 - (+0)", -0.0, 0.0, 1.0},
    {"-0 - (-0)", -0.0, -0.0, 1.0},
    {"+0 - (-0)", 0.0, 1.0, -0.0},
    {"a - 0", 3.0, 0.0, 5.0},
    {"0 - b * c", 0.0, 3.0, 5.0},
    // Below and above double's normals.
    {"subnormal result from normals", 0x1.0000000000001p-1022, 0x1p-1022, 1.0},
    {"subnormal result, rounded", 0x1p-1022, 0x1.8p-1023, 1 + 0x1p-52},
    {"result below the subnormals", 0x1p-1022, 0x1p-1022, 1 - 0x1p-53},
    {"subnormal operand", 0x1p-1060, 0x1p-1070, 2.0},
    {"product far below double", 1.0, 0x1p-1000, 0x1p-1000},
    {"product far above double, finite", 0x1p1000, 0x1p600, 0x1p-600},
    {"overflow of the difference", DBL_MAX, -DBL_MAX, 1.0},
    {"overflow by the rounding to double", DBL_MAX, -0x1p970, 1.0},
    {"largest below the overflow", DBL_MAX, -0x1p969, 1.0},
    {"product overflows double, difference does not", 0x1p1023, 0x1p1000, 0x1p24},
    // Infinities and NaNs.
    {"inf - finite", kInf, 1.0, 2.0},
    {"finite - inf", 1.0, kInf, 2.0},
    {"inf - inf", kInf, kInf, 1.0},
    {"0 * inf", 1.0, 0.0, kInf},
    {"NaN a", kNaN, 1.0, 1.0},
    {"NaN b", 1.0, -kNaN, 1.0},
    {"NaN c with inf", kInf, 1.0, kNaN},
};

TEST(SoftExactUpdate, MadeCases)
{
    Mismatches m;
    for (const Triple& t : kMadeCases)
        m.check(t.a, t.b, t.c, t.what);
}

const std::vector<double> kEdgeDoubles = {
    0.0,
    -0.0,
    0x1p-1074,
    -0x1p-1074,
    0x0.fffffffffffffp-1022,
    0x1p-1022,
    -0x1.0000000000001p-1022,
    DBL_MAX,
    -DBL_MAX,
    0x1p1023,
    1.0,
    -1.0,
    1 + 0x1p-52,
    2 - 0x1p-52,
    -(2 - 0x1p-51),
    1 + 0x1p-32,
    1 + 0x3p-32,
    0x1p-53,
    -(0x1p-53 + 0x1p-65),
    0x1p-63,
    0x1p-64,
    0.1,
    1e-6,
    3.0,
    1.0 / 3,
    0x1p-537,
    0x1p-511,
    0x1p+512,
    kInf,
    -kInf,
    kNaN,
    std::bit_cast<double>(std::uint64_t{0xFFF8000000000123}),
};

TEST(SoftExactUpdate, EveryTripleOfEdgeValues)
{
    Mismatches m;
    for (double a : kEdgeDoubles)
        for (double b : kEdgeDoubles)
            for (double c : kEdgeDoubles)
                m.check(a, b, c);
}

// Random triples: of any bits and class, as the solver's matrices hold
// them, or made so that a nearly cancels b * c, the product lands near the
// bottom or the top of double's range, or a and the product lie far apart.
// Short significands make ties of every rounding frequent.
class TripleSource {
public:
    explicit TripleSource(std::uint64_t seed) : random_(seed), operands_(seed) {}

    Triple next()
    {
        switch (random_() % 8) {
        case 0: return {"any", operands_.anyDouble(), operands_.anyDouble(), operands_.anyDouble()};
        case 1: return {"working", operands_.workingDouble(), operands_.workingDouble(), operands_.workingDouble()};
        case 2:
        case 3: {
            const double b = value(exponent(-300, 300)), c = value(exponent(-300, 300));
            return {"cancelling", nearProduct(b, c), b, c};
        }
        case 4: {
            const int eb = exponent(-1022, 0);
            const double b = value(eb), c = value(-1022 - eb + exponent(-60, 60));
            return {"near the bottom", random_() % 2 ? nearProduct(b, c) : value(exponent(-1075, -960)), b, c};
        }
        case 5: {
            const int eb = exponent(0, 1023);
            const double b = value(eb), c = value(1023 - eb + exponent(-3, 0));
            return {"near the top", random_() % 2 ? nearProduct(b, c) : value(exponent(1015, 1023)), b, c};
        }
        default: {
            const int ea = exponent(-200, 200);
            const double b = value(ea - exponent(-140, 140)), c = value(exponent(-4, 4));
            return {"apart", value(ea), b, c};
        }
        }
    }

    // The product rounded to double, moved a few ulps.
    double nearProduct(double b, double c)
    {
        volatile HardwareExtended vb = b, vc = c;
        const auto p = static_cast<double>(static_cast<HardwareExtended>(vb) * static_cast<HardwareExtended>(vc));
        // Unsigned, so that a few ulps below -0.0 wrap instead of overflowing.
        const auto bits = std::bit_cast<std::uint64_t>(p) + random_() % 9 - 4;
        return std::bit_cast<double>(bits);
    }

private:
    int exponent(int low, int high)
    {
        return low + static_cast<int>(random_() % static_cast<unsigned>(high - low + 1));
    }

    // ±m * 2^e, m in [1, 2), its fraction random, short or near all ones.
    double value(int e)
    {
        const std::uint64_t raw = random_();
        std::uint64_t fraction = 0;
        switch (raw % 4) {
        case 0: fraction = random_() >> 12; break;
        case 1: fraction = (random_() >> 60) << 48 | (raw >> 8 & 1); break;
        case 2: fraction = ((std::uint64_t{1} << 52) - 1) - (raw >> 8 & 0xF); break;
        default: fraction = (random_() >> 32) << 20; break;  // squares of these meet the product's tie
        }
        const double m = std::bit_cast<double>(std::uint64_t{1023} << 52 | fraction);
        return std::ldexp(raw & 16 ? -m : m, e);
    }

    std::mt19937_64 random_;
    x87_reference::OperandSource operands_;
};

#ifndef GAUSSCO1_PORTABLE_WIDE
// Each made to need one of the cases the row update leaves to the scalar
// one; in rows of a few, so that they fill every lane.
const std::vector<Triple> kRowCases = {
    {"the exact product just below ph, a power of two", 1 + 0x1p-52, 1 + 0x1p-32, 1 - 0x1p-32},
    {"the same, a below it", 1 - 0x1p-53, 1 + 0x1p-32, 1 - 0x1p-32},
    {"a - ph's error less pr is no double", 1.0, 0x1.1d4p-45, 0x1.cf171c0baabddp-3},
    {"b out of range", 1.0, 0x1p-300, 0x1p200},
    {"c out of range", 1.0, 0x1p200, 0x1p-300},
    {"b zero, a zero", -0.0, -0.0, 3.0},
    {"c zero, a zero", -0.0, 3.0, -0.0},
    {"a subnormal", 0x1p-1060, 0x1p-200, 0x1p-300},
    {"a infinite", kInf, 1.0, 2.0},
};

TEST(SoftExactUpdate, RowMadeCases)
{
    Mismatches m;
    for (const Triple& t : kRowCases) {
        for (int length : {1, 5, 8, 300}) {
            std::vector<double> a(static_cast<std::size_t>(length), t.a), b(a.size(), t.b);
            softExactUpdateRow(a.data(), b.data(), t.c, length);
            for (double updated : a)
                m.check(t.a, t.b, t.c, x87_reference::outcomeOf(updated), t.what);
        }
    }
}

// Rows of the random triples' a and b by one c: some c of the triples, 0 or
// -0; in every other row each a nearly cancels its b * c, and some b are
// zeros. The lengths cross the row update's passes.
TEST(SoftExactUpdate, RowsAreUpdatedElementByElement)
{
    TripleSource source(23);
    std::mt19937_64 random(29);
    Mismatches m;
    const double kZeros[] = {0.0, -0.0};
    for (int row = 0; row < 24'000; ++row) {
        const auto length = static_cast<int>(random() % 700);
        const double c = row % 50 == 0 ? kZeros[row / 50 % 2] : source.next().c;
        std::vector<double> a(static_cast<std::size_t>(length)), b(a.size());
        for (std::size_t j = 0; j < a.size(); j++) {
            const Triple t = source.next();
            b[j] = random() % 16 == 0 ? kZeros[random() % 2] : t.b;
            a[j] = row % 2 ? t.a : source.nearProduct(b[j], c);
        }
        std::vector<double> updated = a;
        softExactUpdateRow(updated.data(), b.data(), c, length);
        for (std::size_t j = 0; j < a.size(); j++)
            m.check(a[j], b[j], c, x87_reference::outcomeOf(updated[j]), "row");
    }
}
#endif

TEST(SoftExactUpdate, RandomTriples)
{
    TripleSource source(17);
    Mismatches m;
    for (int n = 0; n < 8'000'000; ++n) {
        const Triple t = source.next();
        m.check(t.a, t.b, t.c, t.what);
    }
}

}  // namespace
