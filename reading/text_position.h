// A place in a data file's text, for the strict reader's refusals.
#ifndef GAUSSCO1_READING_TEXT_POSITION_H
#define GAUSSCO1_READING_TEXT_POSITION_H

#include <string_view>

// Both 1-based, as GNU tools give FILE:LINE:COLUMN. The column counts
// characters: a well-formed UTF-8 sequence is one, and so is every other byte;
// a tab moves to the next stop of every 8 columns, and a carriage return counts
// for nothing.
struct TextPosition {
    long long line = 1;
    long long column = 1;

    // Moves past `text`, which holds `line_ends` '\n' bytes if they are
    // known (else -1: they are counted). Pieces never cut a UTF-8 sequence,
    // as they end at ASCII bytes.
    void advance(std::string_view text, long long line_ends = -1);

    bool operator==(const TextPosition&) const = default;
};

#endif
