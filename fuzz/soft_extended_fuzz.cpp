// The software extended type against the x87, bit for bit, on operands that
// the fuzzer chooses: every operation on two 80-bit values (made into the
// encodings the type handles), the conversions of the first, and the solver's
// update on three doubles, by the operations and fused.
//
// Input: 10 bytes for each value (significand, then sign and exponent),
// little-endian; the three doubles are the same 20 bytes read again, with 4
// more bytes taken from the end. Shorter inputs are padded with zeros.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/x87_reference.h"

namespace {

using x87_reference::Outcome;

[[noreturn]] void fail(const char* what, const Outcome& soft, const Outcome& hardware)
{
    std::fprintf(stderr, "soft_extended_fuzz: %s: software %04x:%016llx, x87 %04x:%016llx\n", what, soft.sign_exponent,
                 static_cast<unsigned long long>(soft.significand), hardware.sign_exponent,
                 static_cast<unsigned long long>(hardware.significand));
    std::abort();
}

void expectSame(const char* what, const Outcome& soft, const Outcome& hardware)
{
    if (!(soft == hardware))
        fail(what, soft, hardware);
}

Outcome valueAt(const unsigned char* bytes)
{
    Outcome v;
    std::memcpy(&v.significand, bytes, sizeof v.significand);
    std::memcpy(&v.sign_exponent, bytes + sizeof v.significand, sizeof v.sign_exponent);
    return x87_reference::canonical(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    unsigned char bytes[24] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    const Outcome x = valueAt(bytes);
    const Outcome y = valueAt(bytes + 10);

    for (const auto& op : x87_reference::binaryOperations)
        expectSame(op.name, op.soft(x87_reference::softOf(x), x87_reference::softOf(y)),
                   op.hardware(x87_reference::hardwareOf(x), x87_reference::hardwareOf(y)));
    for (const auto& op : x87_reference::unaryOperations)
        expectSame(op.name, op.soft(x87_reference::softOf(x)), op.hardware(x87_reference::hardwareOf(x)));

    double d[3];
    std::memcpy(d, bytes, sizeof d);
    expectSame("from double", x87_reference::softFromDouble(d[0]), x87_reference::hardwareFromDouble(d[0]));
    expectSame("b - a * c", x87_reference::softUpdate(d[0], d[1], d[2]),
               x87_reference::hardwareUpdate(d[0], d[1], d[2]));
    expectSame("fused b - a * c", x87_reference::fusedUpdate(d[0], d[1], d[2]),
               x87_reference::hardwareUpdate(d[0], d[1], d[2]));
    long long integer = 0;
    std::memcpy(&integer, bytes + 16, sizeof integer);
    expectSame("from long long", x87_reference::softFromInteger(integer), x87_reference::hardwareFromInteger(integer));
    return 0;
}
