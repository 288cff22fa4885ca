// Reading a data file strictly, for the command line: the menu's file format
// and number grammar, but a file that the menu would fill up with zeros is
// refused, with the line and column of what is wrong.
#ifndef GAUSSCO1_APP_STRICT_DATA_FILE_H
#define GAUSSCO1_APP_STRICT_DATA_FILE_H

#include <cstddef>
#include <string>
#include <string_view>

#include "app/parallel_number_reader.h"
#include "base/viewable_streambuf.h"
#include "matrix/matrix6.h"

// A place in the text, both 1-based. The column counts characters: a
// well-formed UTF-8 sequence is one, and so is every other byte. The text is
// the one read in text mode, so a carriage return counts for nothing.
struct TextPosition {
    long long line = 1;
    long long column = 1;

    // Moves past `text`. Pieces never cut a UTF-8 sequence, as they end at
    // ASCII bytes.
    void advance(std::string_view text);
};

struct StrictReadError {
    TextPosition where;
    std::string message;  // in Russian, without the place
};

// Reads the count (an integer from 1 to 32766, in decimal, hex or octal),
// gives a_b n rows and n + 1 columns and reads its n * (n + 1) numbers; then
// only white space may follow. A UTF-8 byte-order mark at the start is
// skipped. Every token must end at white space or at the end of the data.
// Returns false and fills `error` for a refused file (a_b may then hold part
// of the numbers). A matrix the memory cannot hold is refused too.
bool readSystemStrictly(ViewableStreambuf& buf, TMatrix<double>& a_b, int threads, StrictReadError& error,
                        std::size_t piece_bytes = ParallelNumberReader::kPieceBytes);

#endif
