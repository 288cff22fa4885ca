// UTF-8 sequences by their bytes, for code that counts, converts or checks
// characters without a library.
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

enum class Utf8Sequence { Complete, Invalid, Unfinished };

// Classifies the sequence that starts at s[0] (a byte of 0x80 or more), one
// of the n bytes there, by the well-formed byte ranges of UTF-8 (no overlong
// form, no surrogate, nothing above U+10FFFF); `length` receives the length
// of a complete one. Unfinished: the n bytes end inside a sequence that may
// still be valid.
constexpr Utf8Sequence classifyUtf8(const unsigned char* s, std::size_t n, std::size_t& length)
{
    const unsigned char b = s[0];
    const std::size_t need = utf8SequenceLength(b);
    if (need < 2)
        return Utf8Sequence::Invalid;
    // The second byte's range narrows for the leads where the first
    // continuation alone would make an overlong form, a surrogate or a code
    // point past U+10FFFF.
    const unsigned char lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
    for (std::size_t i = 1; i < need; ++i) {
        if (i >= n)
            return Utf8Sequence::Unfinished;
        const unsigned char c = s[i];
        if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF))
            return Utf8Sequence::Invalid;
    }
    length = need;
    return Utf8Sequence::Complete;
}

#endif
