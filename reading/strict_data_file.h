// Reading a data file strictly, for the command line: the menu's file format
// and number grammar, but a file that the menu would fill up with zeros is
// refused, with the place and the text of what is wrong.
#ifndef GAUSSCO1_READING_STRICT_DATA_FILE_H
#define GAUSSCO1_READING_STRICT_DATA_FILE_H

#include <cstddef>
#include <string>

#include "base/viewable_streambuf.h"
#include "matrix/matrix6.h"
#include "reading/data_count.h"
#include "reading/parallel_numbers.h"
#include "reading/text_position.h"

// Why a file is refused.
enum class StrictReadProblem {
    NoCount,        // nothing but white space
    BadCount,       // the first word is no count from 1 to kLargestCount
    NoMemory,       // the matrix of `count` equations does not fit in memory
    TooFewNumbers,  // the data ends after `read` of `wanted` numbers
    NotANumber,     // a word where a number belongs
    DecimalComma,   // a word that is a number with points for its commas
    TextAfterData,  // a word after the last number
    Utf16,          // the text is UTF-16, not bytes of UTF-8 or a code page
    FileChanged,    // the file grew while it was read, past the size it had
};

// How much of a refused word is kept: a longer one is cut after one more
// byte, so that an endless word is refused at once.
constexpr std::size_t kWordKept = 40;

struct StrictReadError {
    StrictReadProblem problem = StrictReadProblem::NoCount;
    TextPosition where;      // the start of the word, or the end of the data
    std::string text;        // the word as the file has it; empty without one
    int count = 0;           // NoMemory
    std::size_t read = 0;    // TooFewNumbers
    std::size_t wanted = 0;  // TooFewNumbers

    bool operator==(const StrictReadError&) const = default;
};

// Reads the count (an integer from 1 to kLargestCount, in decimal, hex or
// octal), gives a_b n rows and n + 1 columns and reads its n * (n + 1)
// numbers; then only white space may follow. A UTF-8 byte-order mark at the
// start is skipped; a UTF-16 one, or a first character with a zero byte in
// its pair, says the text is UTF-16. Every token must end at white space or at the end of the
// data. Returns false and fills `error` for a refused file, and a_b is then
// empty. The matrix grows with the numbers read, so that the memory follows
// the data, not the count; a matrix the memory cannot hold is refused too. A
// text file too short for the numbers is refused before any of them is
// kept, as it would be after reading them.
bool readSystemStrictly(ViewableStreambuf& buf, TMatrix<double>& a_b, int threads, StrictReadError& error,
                        std::size_t piece_bytes = ParallelNumberReader::kPieceBytes,
                        std::size_t chunk_bytes = ParallelNumberReader::kChunkBytes);

#endif
