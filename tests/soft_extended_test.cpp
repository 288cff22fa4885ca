// The software extended type gives the x87's bits: every operation on a table
// of edge cases (every pair of them), then on millions of random operands of
// every class.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/x87_reference.h"

namespace {

using x87_reference::Outcome;

// The integer bit, which the extended format stores explicitly: it is set in normal numbers,
// infinities and NaNs, and clear in zeros and denormals.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
// The sign sits above the 15-bit exponent field, so the two are joined by |, as in kNeg | kOne for
// a negative number in (-2, -1].
constexpr std::uint16_t kNeg = 0x8000;
// It is also the exponent bias: a normal value is significand * 2^(field - 16383 - 63). So {kTop,
// kOne + 1} is 2^63 * 2^(1 - 63) = 2.
constexpr std::uint16_t kOne = 16383;  // the field of [1, 2)

// Values as (significand, sign and field).
const std::vector<Outcome> kEdgeValues = {
    {0, 0},
    {0, kNeg},
    {1, 0},  // extended's smallest denormal
    {1, kNeg},
    {kAllOnes >> 1, 0},  // its largest denormal
    {kTop >> 1, kNeg},
    {kTop, 1},  // its smallest normal
    {kTop | 1, kNeg | 1},
    {kAllOnes, 0x7FFE},  // its largest normal
    {kTop, kNeg | 0x7FFE},
    {kAllOnes, kNeg | 0x7FFD},
    {kTop, 16383 - 1074},                       // double's smallest subnormal
    {kTop, 16383 - 1075},                       // half of it: a tie
    {kTop | 1, 16383 - 1075},                   // just above the tie
    {kTop | kTop >> 1, kNeg | (16383 - 1075)},  // three halves of it: a tie
    {(kAllOnes >> 12) << 12, 16383 - 1023},     // double's largest subnormal
    {kTop, 16383 - 1022},                       // double's smallest normal
    {kAllOnes, 16383 - 1023},                   // rounds up to it
    {kAllOnes << 11, 16383 + 1023},             // double's largest
    {kAllOnes << 10, 16383 + 1023},             // halfway to 2^1024: overflows as a double
    {(kAllOnes << 10) - 1, kNeg | (16383 + 1023)},
    {kTop, kOne},  // 1
    {kTop, kNeg | kOne},
    {kTop, kOne - 1},                // 0.5
    {kTop | kTop >> 1, kOne},        // 1.5
    {kTop, kOne + 1},                // 2
    {kTop | kTop >> 1, kOne + 1},    // 3
    {0xA000000000000000, kOne + 3},  // 10
    {kTop | 1, kOne},                // 1 + 2^-63
    {kAllOnes, kOne},                // 2 - 2^-63: carries into the exponent
    {kAllOnes, kNeg | kOne},
    {kTop | 1 << 10, kOne},                 // 1 + 2^-53: a double's tie, to even
    {kTop | 3 << 10, kOne},                 // 1 + 3 * 2^-53: a double's tie, up
    {kTop | 1 << 10 | 1, kOne},             // just above a double's tie
    {kTop | std::uint64_t{1} << 31, kOne},  // 1 + 2^-32: its square is a tie
    {kTop, kOne - 64},                      // 2^-64: 1 plus it is a tie
    {kTop | kTop >> 1, kOne - 65},          // 3 * 2^-65
    {kTop, kNeg | (kOne - 63)},             // -2^-63
    {0xCCCCCCCCCCCCCCCD, kOne - 4},         // 0.1, rounded
    {0x8637BD05AF6C69B6, kOne - 20},        // 1e-6
    {kTop, 0x7FFF},                         // infinities
    {kTop, kNeg | 0x7FFF},
    {0xC000000000000000, kNeg | 0x7FFF},  // the real indefinite
    {0xC000000000000000, 0x7FFF},
    {0xC000000000000001, 0x7FFF},  // quiet NaNs
    {0xC000000000000001, kNeg | 0x7FFF},
    {0xFFFFFFFFFFFFFFFF, 0x7FFF},
    {kTop | 1, 0x7FFF},  // signalling NaNs
    {kTop | 5, kNeg | 0x7FFF},
    {kTop | 5, 0x7FFF},
    {0xBFFFFFFFFFFFFFFF, 0x7FFF},
};

// Some values matter through their products: 0x1p-537 squared is 2^-1074, double's smallest
// subnormal, and 0x1p+512 squared is 2^1024, too large for a double but finite in extended. The
// infinities and NaNs are given by their bits, which fixes each NaN's sign, payload and quiet bit.
const std::vector<double> kEdgeDoubles = {
    0.0,
    -0.0,
    0x1p-1074,
    -0x1p-1074,
    0x0.fffffffffffffp-1022,
    0x1p-1022,
    0x1.fffffffffffffp+1023,
    -0x1.fffffffffffffp+1023,
    1.0,
    -1.0,
    1 + 0x1p-52,
    0.1,
    1e-6,
    3.0,
    1.0 / 3,
    0x1p-537,
    0x1p+512,
    std::bit_cast<double>(std::uint64_t{0x7FF0000000000000}),  // infinity
    std::bit_cast<double>(std::uint64_t{0xFFF0000000000000}),
    std::bit_cast<double>(std::uint64_t{0x7FF8000000000000}),  // quiet NaN
    std::bit_cast<double>(std::uint64_t{0xFFF8000000000123}),
    std::bit_cast<double>(std::uint64_t{0x7FF0000000000001}),  // signalling NaN
    std::bit_cast<double>(std::uint64_t{0xFFF7FFFFFFFFFFFF}),
};

// Sign and field, then significand, both zero-padded: 1 is "3fff:8000000000000000". That takes 21
// characters and the terminator, well within the buffer.
std::string hex(const Outcome& o)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016llx", o.sign_exponent, static_cast<unsigned long long>(o.significand));
    return text;
}

// Counts the operands on which soft and hardware differ, keeping the first few.
class Mismatches {
public:
    // describe() names the operation and its operands, built only for a
    // mismatch.
    template <class Describe>
    void check(Describe describe, const Outcome& soft, const Outcome& hardware)
    {
        if (soft == hardware) [[likely]]
            return;
        // Each mismatch is counted, but describe() runs only for the first ten, so an operation
        // that fails on millions of operands still gives a short message.
        if (++count_ <= 10)
            first_ += describe() + ": software " + hex(soft) + ", x87 " + hex(hardware) + "\n";
    }
    // The verdict falls when the object goes out of scope, so its scope decides what one failure
    // covers. EXPECT lets the test go on to its other operations, and a passing object prints
    // nothing. A copy of an object would report its mismatches a second time.
    ~Mismatches() { EXPECT_EQ(count_, 0) << first_; }

private:
    long count_ = 0;
    std::string first_;
};

// Both sides start from the same bits, loaded once into the software type and once into the
// hardware's. The lambda may hold references because check() calls it, if at all, before
// returning.
void checkBinary(Mismatches& m, const x87_reference::BinaryOperation& op, const Outcome& x, const Outcome& y)
{
    m.check([&] { return hex(x) + " " + op.name + " " + hex(y); },
            op.soft(x87_reference::softOf(x), x87_reference::softOf(y)),
            op.hardware(x87_reference::hardwareOf(x), x87_reference::hardwareOf(y)));
}

void checkUnary(Mismatches& m, const x87_reference::UnaryOperation& op, const Outcome& x)
{
    m.check([&] { return std::string(op.name) + " " + hex(x); }, op.soft(x87_reference::softOf(x)),
            op.hardware(x87_reference::hardwareOf(x)));
}

// Puts the double operands of a message in the same hex notation as the results, where decimal
// text could hide a zero's sign or a NaN's payload.
std::string hexDouble(double v) { return hex(x87_reference::outcomeOf(v)); }

TEST(SoftExtendedEdges, EveryBinaryOperationOnEveryPair)
{
    for (const auto& op : x87_reference::binaryOperations) {
        // Declared inside the loop, so each operation reports on its own, with its own first ten
        // mismatches.
        Mismatches m;
        // The pairs are ordered and include each value with itself, 51 * 51 = 2601 for an
        // operation, so operations that depend on the operands' order are tried both ways round.
        for (const Outcome& x : kEdgeValues)
            for (const Outcome& y : kEdgeValues)
                checkBinary(m, op, x, y);
    }
}

TEST(SoftExtendedEdges, UnaryOperations)
{
    for (const auto& op : x87_reference::unaryOperations) {
        Mismatches m;
        for (const Outcome& x : kEdgeValues)
            checkUnary(m, op, x);
    }
}

TEST(SoftExtendedEdges, FromDouble)
{
    Mismatches m;
    for (double v : kEdgeDoubles)
        m.check([&] { return "from " + hexDouble(v); }, x87_reference::softFromDouble(v),
                x87_reference::hardwareFromDouble(v));
}

TEST(SoftExtendedEdges, FromIntegers)
{
    Mismatches m;
    // One loop for each integer type, so that the conversion is called with exactly that type. The
    // 64-bit significand holds all these values exactly, so no rounding is expected.
    for (int v : {0, 1, -1, 10, INT_MAX, INT_MIN, 12345678})
        m.check([&] { return "int " + std::to_string(v); }, x87_reference::softFromInteger(v),
                x87_reference::hardwareFromInteger(v));
    // The magnitude of LLONG_MIN, 2^63, does not fit in a long long, which makes its negation an
    // edge case. 2^53 + 1 is the first positive integer that a double cannot hold, so a conversion
    // by way of double would show here.
    for (long long v : {0LL, -1LL, LLONG_MAX, LLONG_MIN, LLONG_MAX - 1, 1LL << 53, (1LL << 53) + 1})
        m.check([&] { return "long long " + std::to_string(v); }, x87_reference::softFromInteger(v),
                x87_reference::hardwareFromInteger(v));
    for (long v : {0L, -7L, LONG_MAX, LONG_MIN})
        m.check([&] { return "long " + std::to_string(v); }, x87_reference::softFromInteger(v),
                x87_reference::hardwareFromInteger(v));
    // From 2^63 on, these values would turn negative if they were taken as signed.
    for (unsigned long long v : {0ULL, 1ULL, ULLONG_MAX, 1ULL << 63, (1ULL << 63) + 1})
        m.check([&] { return "unsigned long long " + std::to_string(v); }, x87_reference::softFromInteger(v),
                x87_reference::hardwareFromInteger(v));
    for (unsigned v : {0U, 1U, UINT_MAX})
        m.check([&] { return "unsigned " + std::to_string(v); }, x87_reference::softFromInteger(v),
                x87_reference::hardwareFromInteger(v));
}

// The first argument is what the product is subtracted from: b - a * c. The 23 edge doubles make
// 23 * 23 * 23 = 12167 triples, so infinities, zeros and NaNs meet in each of the three places.
TEST(SoftExtendedEdges, SolverUpdateOnEveryTriple)
{
    Mismatches m;
    for (double b : kEdgeDoubles)
        for (double a : kEdgeDoubles)
            for (double c : kEdgeDoubles)
                m.check([&] { return hexDouble(b) + " - " + hexDouble(a) + " * " + hexDouble(c); },
                        x87_reference::softUpdate(b, a, c), x87_reference::hardwareUpdate(b, a, c));
}

TEST(SoftExtendedRandom, BinaryOperations)
{
    // The seed is fixed, so a mismatch comes back on the next run; each random test has a seed of
    // its own.
    x87_reference::OperandSource source(1);
    // One counter for each operation, at the operation's index. The vector gets its full size here
    // and never grows, so no counter is copied and reported twice.
    std::vector<Mismatches> m(x87_reference::binaryOperations.size());
    for (int n = 0; n < 1'000'000; ++n) {
        const auto [x, y] = source.pair();
        for (std::size_t i = 0; i < m.size(); ++i)
            checkBinary(m[i], x87_reference::binaryOperations[i], x, y);
    }
}

TEST(SoftExtendedRandom, UnaryOperations)
{
    x87_reference::OperandSource source(2);
    std::vector<Mismatches> m(x87_reference::unaryOperations.size());
    for (int n = 0; n < 1'000'000; ++n) {
        // About half of the draws take a field from all the finite ones, 0 to 0x7FFE. The others
        // stay between 16383 - 1100 = 15283 and 16383 + 1099 = 17482, a band that covers double's
        // exponents down to its smallest subnormal, 2^-1074; the full range alone would seldom
        // land there.
        const Outcome x = source.near(static_cast<int>(source.bits() % 2) == 0
                                          ? static_cast<int>(source.bits() % 0x7FFF)
                                          : 16383 + static_cast<int>(source.bits() % 2200) - 1100);
        for (std::size_t i = 0; i < m.size(); ++i)
            checkUnary(m[i], x87_reference::unaryOperations[i], x);
    }
}

TEST(SoftExtendedRandom, FromDouble)
{
    x87_reference::OperandSource source(3);
    Mismatches m;
    for (int n = 0; n < 1'000'000; ++n) {
        const double v = source.anyDouble();
        m.check([&] { return "from " + hexDouble(v); }, x87_reference::softFromDouble(v),
                x87_reference::hardwareFromDouble(v));
    }
}

TEST(SoftExtendedRandom, FromLongLong)
{
    x87_reference::OperandSource source(4);
    Mismatches m;
    for (int n = 0; n < 1'000'000; ++n) {
        // The random shift of 0 to 63 places spreads the values over all lengths: a shift of 60
        // leaves 0 to 15, while unshifted bits would nearly always be huge. Only a shift of 0 can
        // leave the top bit set and so give a negative number.
        const auto v = static_cast<long long>(source.bits() >> (source.bits() % 64));
        m.check([&] { return "from " + std::to_string(v); }, x87_reference::softFromInteger(v),
                x87_reference::hardwareFromInteger(v));
    }
}

TEST(SoftExtendedRandom, SolverUpdate)
{
    x87_reference::OperandSource source(5);
    Mismatches m;
    for (int n = 0; n < 4'000'000; ++n) {
        // Separate declarators are initialised from left to right, so the draws go to b, a and c
        // in a fixed order. As arguments of one call they could be drawn in any order, and the
        // seed would no longer fix the triples.
        const double b = source.workingDouble(), a = source.workingDouble(), c = source.workingDouble();
        m.check([&] { return hexDouble(b) + " - " + hexDouble(a) + " * " + hexDouble(c); },
                x87_reference::softUpdate(b, a, c), x87_reference::hardwareUpdate(b, a, c));
    }
}

}  // namespace
