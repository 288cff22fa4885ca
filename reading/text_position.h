// A place in a data file's text, for the strict reader's refusals.
#ifndef GAUSSCO1_READING_TEXT_POSITION_H
#define GAUSSCO1_READING_TEXT_POSITION_H

#include <string_view>

// Both 1-based. The column counts characters: a well-formed UTF-8 sequence is
// one, and so is every other byte. The text is the one read in text mode, so
// a carriage return counts for nothing.
struct TextPosition {
    long long line = 1;
    long long column = 1;

    // Moves past `text`. Pieces never cut a UTF-8 sequence, as they end at
    // ASCII bytes.
    void advance(std::string_view text);

    bool operator==(const TextPosition&) const = default;
};

#endif
