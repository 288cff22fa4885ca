#include "reading/text_position.h"

#include <algorithm>
#include <cstddef>

#include "base/utf8.h"

namespace {

// The column after `text`, which holds no line end, starting at `column`:
// characters as for an editor following the GNU convention for FILE:LINE:COLUMN,
// a tab moving to the next stop of every 8 columns, a carriage return left out.
long long columnAfter(std::string_view text, long long column)
{
    const long long kTabStop = 8;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\t') {
            column += kTabStop - (column - 1) % kTabStop;
            i++;
            continue;
        }
        if (text[i] == '\r') {
            i++;
            continue;
        }
        // A byte that starts no sequence, or one cut short, is a character.
        std::size_t length = std::max<std::size_t>(1, utf8SequenceLength(static_cast<unsigned char>(text[i])));
        if (length > text.size() - i)
            length = 1;
        for (std::size_t k = 1; k < length; k++)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                length = 1;
        i += length;
        column++;
    }
    return column;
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

void TextPosition::advance(std::string_view text, long long line_ends)
{
    line += line_ends >= 0 ? line_ends : lineEnds(text);
    const std::size_t newline = text.rfind('\n');
    if (newline == std::string_view::npos) {
        column = columnAfter(text, column);
    } else {
        column = columnAfter(text.substr(newline + 1), 1);
    }
}
