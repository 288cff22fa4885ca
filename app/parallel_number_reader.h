// Reading many numbers of the data-file grammar from a viewable buffer on
// several threads: the buffer is taken in large chunks, each chunk is cut at
// white space into pieces, the pieces are parsed side by side, and their
// numbers are joined in order.
//
// A number never contains white space and the parser never takes any, so at
// every white-space byte a serial reader is between two tokens: each piece
// reads exactly the tokens that the serial reader reads there, and the joined
// result is the serial one, to the byte and the bit.
#ifndef GAUSSCO1_APP_PARALLEL_NUMBER_READER_H
#define GAUSSCO1_APP_PARALLEL_NUMBER_READER_H

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "base/viewable_streambuf.h"

// How tokens end. Lenient is the menu's reader: a number ends where the
// grammar ends it, so "1-2" is two numbers. Whole words is the strict reader:
// a number must be followed by white space or the end of the data.
enum class TokenEnd { Grammar, WholeWords };

class ParallelNumberReader {
public:
    // store(index, values, count): numbers index .. index + count - 1 of this
    // read, called from the reading threads with disjoint ranges.
    using Store = std::function<void(std::size_t index, const double* values, std::size_t count)>;
    // Sees every byte before it is consumed, in order, on the calling thread.
    using Observer = std::function<void(std::string_view consumed)>;

    static constexpr std::size_t kChunkBytes = std::size_t(8) << 20;
    static constexpr std::size_t kPieceBytes = std::size_t(256) << 10;

    // `piece_bytes` is the smallest piece worth a thread of its own (tests
    // make it tiny, to cut the text everywhere).
    ParallelNumberReader(ViewableStreambuf& buf, TokenEnd token_end, int threads, std::size_t piece_bytes = kPieceBytes,
                         Observer observer = {});

    // Reads up to `limit` numbers from the front of the buffer and hands them
    // to store, in order, starting at index 0. Stops before a token that it
    // cannot take whole (one that is not a number, or one that runs into the
    // end of the data, which only a serial look can finish), or at the end of
    // the data. The buffer is consumed up to where it stopped: just past the
    // last number read, or the start of that token. Returns how many it read.
    std::size_t read(std::size_t limit, const Store& store);

    // Skips white space and returns the word at the front (up to white space
    // or the end of the data), whole; empty at the end of the data. Nothing
    // of the word is consumed.
    std::string_view frontWord();

    // Consumes `bytes` of the front of the buffer.
    void take(std::size_t bytes);

    // Whether the buffer has no more data to give.
    bool ended() const { return ended_; }

private:
    // Refills until the view holds at least `bytes` or the data has ended.
    void fill(std::size_t bytes);

    ViewableStreambuf& buf_;
    TokenEnd tokenEnd_;
    int threads_;
    std::size_t pieceBytes_;
    Observer observer_;
    bool ended_ = false;
};

// One piece of text parsed serially; the building block of the reader, also
// for the tests that compare piece by piece.
struct NumberPiece {
    std::vector<double> values;
    const char* stop = nullptr;  // past the last number taken, or the token it stopped before
    bool stopped = false;        // ended by a token it could not take
};

// Parses numbers from [first, last) until `limit` numbers are taken, a token
// cannot be taken whole, or only white space is left (stop is then last).
// `last` must be at white space, or the end of the data.
NumberPiece parseNumberPiece(const char* first, const char* last, TokenEnd token_end, std::size_t limit);

#endif
