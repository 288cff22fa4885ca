// The length of a UTF-8 sequence from its first byte, for code that counts or
// converts characters without a library.
#ifndef GAUSSCO1_BASE_UTF8_H
#define GAUSSCO1_BASE_UTF8_H

#include <cstddef>

// 1 for ASCII, 2 to 4 for the lead byte of a longer sequence, 0 for a byte
// that starts none (a continuation byte, or a lead of an overlong or
// out-of-range sequence).
constexpr std::size_t utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

#endif
