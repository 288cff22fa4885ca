// The software extended type against the x87 itself, for the tests and the
// fuzz target that compare them bit for bit (x86-64 only).
//
// Every operation is one generic lambda, applied to SoftExtended and to the
// hardware type alike; its outcome (the 80 bits of a value, the 64 of a double
// or a truth value) is compared whole, NaN payloads and signs of zero too.
#ifndef GAUSSCO1_TESTS_X87_REFERENCE_H
#define GAUSSCO1_TESTS_X87_REFERENCE_H

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "base/extended_precision.h"
#include "base/soft_exact_update.h"
#include "base/soft_extended.h"

#ifndef GAUSSCO1_HAS_X87_EXTENDED
#error "the comparison with the x87 needs x86-64"
#endif

namespace x87_reference {

// The 80 bits of a value, or the 64 of a double (sign_exponent 0), or a truth
// value.
struct Outcome {
    std::uint64_t significand = 0;
    std::uint16_t sign_exponent = 0;
    bool operator==(const Outcome&) const = default;
};

inline Outcome outcomeOf(SoftExtended v) { return {v.significand(), v.signExponent()}; }
inline Outcome outcomeOf(HardwareExtended v)
{
    Outcome o;
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof bytes);
    std::memcpy(&o.significand, bytes, sizeof o.significand);
    std::memcpy(&o.sign_exponent, bytes + sizeof o.significand, sizeof o.sign_exponent);
    return o;
}
inline Outcome outcomeOf(double v) { return {std::bit_cast<std::uint64_t>(v), 0}; }
inline Outcome outcomeOf(bool v) { return {v ? 1u : 0u, 0}; }
inline Outcome outcomeOf(std::uint64_t v) { return {v, 0}; }
inline Outcome outcomeOf(const Outcome& o) { return o; }

inline SoftExtended softOf(Outcome bits) { return SoftExtended::fromBits(bits.sign_exponent, bits.significand); }
inline HardwareExtended hardwareOf(Outcome bits)
{
    HardwareExtended v = 0;
    unsigned char bytes[sizeof v] = {};
    std::memcpy(bytes, &bits.significand, sizeof bits.significand);
    std::memcpy(bytes + sizeof bits.significand, &bits.sign_exponent, sizeof bits.sign_exponent);
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

// The encodings that the software type handles (it never makes others): the
// integer bit is set exactly where the exponent field is not 0.
inline Outcome canonical(Outcome bits)
{
    const std::uint64_t integer_bit = std::uint64_t{1} << 63;
    if ((bits.sign_exponent & 0x7FFF) == 0)
        bits.significand &= ~integer_bit;
    else
        bits.significand |= integer_bit;
    return bits;
}

// One operation on both types. The hardware operands are read through
// volatile, so that nothing is folded at compile time.
struct BinaryOperation {
    const char* name;
    Outcome (*soft)(SoftExtended, SoftExtended);
    Outcome (*hardware)(HardwareExtended, HardwareExtended);
};
struct UnaryOperation {
    const char* name;
    Outcome (*soft)(SoftExtended);
    Outcome (*hardware)(HardwareExtended);
};

template <class Op>
constexpr BinaryOperation binary(const char* name, Op)
{
    return {name, [](SoftExtended a, SoftExtended b) { return outcomeOf(Op{}(a, b)); },
            [](HardwareExtended a, HardwareExtended b) {
                volatile HardwareExtended va = a, vb = b;
                return outcomeOf(Op{}(static_cast<HardwareExtended>(va), static_cast<HardwareExtended>(vb)));
            }};
}
template <class Op>
constexpr UnaryOperation unary(const char* name, Op)
{
    return {name, [](SoftExtended a) { return outcomeOf(Op{}(a)); },
            [](HardwareExtended a) {
                volatile HardwareExtended va = a;
                return outcomeOf(Op{}(static_cast<HardwareExtended>(va)));
            }};
}

inline const std::array<BinaryOperation, 14> binaryOperations = {
    binary("+", [](auto a, auto b) { return a + b; }),   binary("-", [](auto a, auto b) { return a - b; }),
    binary("*", [](auto a, auto b) { return a * b; }),   binary("/", [](auto a, auto b) { return a / b; }),
    binary("+=", [](auto a, auto b) { return a += b; }), binary("-=", [](auto a, auto b) { return a -= b; }),
    binary("*=", [](auto a, auto b) { return a *= b; }), binary("/=", [](auto a, auto b) { return a /= b; }),
    binary("<", [](auto a, auto b) { return a < b; }),   binary("<=", [](auto a, auto b) { return a <= b; }),
    binary(">", [](auto a, auto b) { return a > b; }),   binary(">=", [](auto a, auto b) { return a >= b; }),
    binary("==", [](auto a, auto b) { return a == b; }), binary("!=", [](auto a, auto b) { return a != b; }),
};

// Conversions to integers only where C++ defines them: in range.
inline const std::array<UnaryOperation, 5> unaryOperations = {
    unary("negation", [](auto a) { return -a; }),
    unary("fabs",
          [](auto a) {
              using std::fabs;
              return fabs(a);
          }),
    unary("to double", [](auto a) { return static_cast<double>(a); }),
    unary("to int",
          [](auto a) {
              const bool fits = a > -2147483649.0 && a < 2147483648.0;
              return static_cast<double>(fits ? static_cast<int>(a) : 0);
          }),
    unary("to long long",
          [](auto a) {
              const bool fits = a > -0x1p63 && a < 0x1p63;
              return outcomeOf(static_cast<std::uint64_t>(fits ? static_cast<long long>(a) : 0));
          }),
};

// The solver's update, b - a * c rounded to double, with operands from
// doubles: the chain that the elimination runs. A signalling NaN among them
// has no one x87 answer: loaded first (fld) it is quieted, as the software
// type quiets it, but as the memory operand of fmul it loses to a quiet NaN
// whatever the payloads; which of the two the compiler emits is its choice.
// The program's doubles are never signalling NaNs (the reader makes none,
// and the x87 stores only quiet ones), so such operands are left out.
inline bool isSignallingNaN(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    return (bits & 0x7FF0000000000000) == 0x7FF0000000000000 && (bits & 0x000FFFFFFFFFFFFF) != 0
        && (bits & 0x0008000000000000) == 0;
}
inline double withoutSignalling(double v)
{
    return isSignallingNaN(v) ? std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) | 0x0008000000000000) : v;
}

inline Outcome softUpdate(double b, double a, double c)
{
    b = withoutSignalling(b), a = withoutSignalling(a), c = withoutSignalling(c);
    return outcomeOf(static_cast<double>(SoftExtended(b) - SoftExtended(a) * c));
}
// The same update by the software type's fused form of it.
inline Outcome fusedUpdate(double b, double a, double c)
{
    return outcomeOf(softExactUpdate(withoutSignalling(b), withoutSignalling(a), withoutSignalling(c)));
}
inline Outcome hardwareUpdate(double b, double a, double c)
{
    volatile double vb = withoutSignalling(b), va = withoutSignalling(a), vc = withoutSignalling(c);
    return outcomeOf(static_cast<double>(static_cast<HardwareExtended>(vb) - static_cast<HardwareExtended>(va) * vc));
}

inline Outcome softFromDouble(double v) { return outcomeOf(SoftExtended(v)); }
inline Outcome hardwareFromDouble(double v)
{
    volatile double vv = v;
    return outcomeOf(static_cast<HardwareExtended>(vv));
}

template <class Integer>
Outcome softFromInteger(Integer v)
{
    return outcomeOf(SoftExtended(v));
}
template <class Integer>
Outcome hardwareFromInteger(Integer v)
{
    volatile Integer vv = v;
    return outcomeOf(static_cast<HardwareExtended>(vv));
}

// Random operands of every class. Exponents are drawn over the whole range,
// near a given one (sums that cancel or carry) or so that a product or a
// quotient lands near the bottom or the top of the range (gradual underflow
// and overflow); significands are random, short (as from a double, or a few
// bits, for halfway cases) or near all ones (carries).
class OperandSource {
public:
    explicit OperandSource(std::uint64_t seed) : random_(seed) {}

    std::uint64_t bits() { return random_(); }

    std::uint64_t significand()
    {
        const std::uint64_t raw = random_();
        switch (raw % 8) {
        case 0: return raw | std::uint64_t{1} << 63;                                       // 64 random bits
        case 1: return (raw | std::uint64_t{1} << 63) & ~std::uint64_t{0x7FF};             // as from a double
        case 2: return std::uint64_t{1} << 63 | (raw >> 8 & 0xF) << 59 | (raw >> 12 & 1);  // few bits
        case 3: return ~std::uint64_t{0} - (raw >> 8 & 0xF);                               // near all ones
        case 4: return std::uint64_t{1} << 63 | (raw >> 8 & 0x3);                          // near one
        case 5: return std::uint64_t{1} << 63 | (raw >> 8 & 0xFFFFFFFF) << 31;             // halves of a 64-bit square
        default: return raw | std::uint64_t{1} << 63;
        }
    }

    // A value of any class with a biased exponent field near `field`.
    Outcome near(int field)
    {
        const std::uint64_t raw = random_();
        const auto sign = static_cast<std::uint16_t>(raw & 0x8000);
        switch (raw >> 16 & 31) {
        case 0: return {0, sign};                                                            // zero
        case 1: return {std::uint64_t{1} << 63, static_cast<std::uint16_t>(sign | 0x7FFF)};  // infinity
        case 2:                                                                              // quiet NaN
            return {random_() | std::uint64_t{3} << 62, static_cast<std::uint16_t>(sign | 0x7FFF)};
        case 3: {  // signalling NaN, never with an empty payload (that is infinity)
            std::uint64_t payload = random_() >> 2;
            payload += payload == 0;
            return {std::uint64_t{1} << 63 | payload, static_cast<std::uint16_t>(sign | 0x7FFF)};
        }
        case 4: return {significand() >> (1 + (raw >> 24) % 63), sign};                // denormal
        case 5: return canonical({random_(), static_cast<std::uint16_t>(random_())});  // any bits
        default: {
            const int spread = static_cast<int>(raw >> 24 & 127) - 63;
            int f = field + ((raw >> 40 & 3) == 0 ? spread : spread / 16);
            f = f < 1 ? 1 : f > 0x7FFE ? 0x7FFE : f;
            return {significand(), static_cast<std::uint16_t>(sign | f)};
        }
        }
    }

    // A pair for a binary operation: the second near the first, or placed so
    // that their product or quotient lands near the bottom or top.
    std::array<Outcome, 2> pair()
    {
        const int field_a = static_cast<int>(random_() % 0x7FFF);
        const Outcome a = near(field_a);
        const int fa = a.sign_exponent & 0x7FFF;
        constexpr int bias = 16383;
        int field_b = fa;
        const int r = static_cast<int>(random_() % 80);
        switch (random_() % 7) {
        case 0: field_b = static_cast<int>(random_() % 0x7FFF); break;
        case 1: field_b = 1 + bias - fa - 64 + r; break;       // product near the bottom
        case 2: field_b = fa + bias - 1 + 64 - r; break;       // quotient near the bottom
        case 3: field_b = 0x7FFE + bias - fa - r / 10; break;  // product near the top
        case 4: field_b = fa + bias - 0x7FFE + r / 10; break;  // quotient near the top
        default: break;
        }
        return {a, near(field_b)};
    }

    double anyDouble()
    {
        const std::uint64_t raw = random_();
        switch (raw % 4) {
        case 0: return std::bit_cast<double>(random_() & 0x800FFFFFFFFFFFFF);  // subnormal or zero
        case 1: return std::bit_cast<double>(random_() | 0x7FF0000000000000);  // infinity or NaN
        default: return std::bit_cast<double>(random_());
        }
    }

    // A double near 1 in size, as a matrix holds: the solver's operands.
    double workingDouble()
    {
        const std::uint64_t raw = random_();
        const int exponent = static_cast<int>(raw % 41) - 20;
        return std::ldexp(static_cast<double>(random_() >> 11) * 0x1p-53 + 0.5, exponent) * (raw & 64 ? -1 : 1);
    }

private:
    std::mt19937_64 random_;
};

}  // namespace x87_reference

#endif
