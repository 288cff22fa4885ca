#include "reading/text_position.h"

#include <algorithm>
#include <cstddef>

namespace {

// Length of the UTF-8 sequence that starts with `lead` (2 to 4), or 1 for a
// byte that starts none.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

long long characterCount(std::string_view text)
{
    long long count = 0;
    for (std::size_t i = 0; i < text.size(); count++) {
        std::size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
        if (length > text.size() - i)
            length = 1;
        for (std::size_t k = 1; k < length; k++)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                length = 1;
        i += length;
    }
    return count;
}

// The line ends in text. A chunk of the reader is megabytes, passed on the
// reading thread alone: counted in slices on all threads.
long long lineEnds(std::string_view text)
{
    const std::size_t kSlice = std::size_t(1) << 20;
    const long long slices = static_cast<long long>((text.size() + kSlice - 1) / kSlice);
    long long count = 0;
#pragma omp parallel for schedule(static) reduction(+ : count) if (slices > 1)
    for (long long k = 0; k < slices; k++) {
        const std::string_view slice = text.substr(static_cast<std::size_t>(k) * kSlice, kSlice);
        count += std::count(slice.begin(), slice.end(), '\n');
    }
    return count;
}

}  // namespace

void TextPosition::advance(std::string_view text)
{
    line += lineEnds(text);
    const std::size_t newline = text.rfind('\n');
    if (newline == std::string_view::npos) {
        column += characterCount(text);
    } else {
        column = 1 + characterCount(text.substr(newline + 1));
    }
}
