// Reading many numbers of the data-file grammar on several threads, for the
// readers of data files: the cursor's bytes are taken in large chunks, each chunk is cut at
// white space into pieces, the pieces are parsed side by side, and their
// numbers are joined in order.
//
// A number never contains white space and the parser never takes any, so at
// every white-space byte a serial reader is between two tokens: each piece
// reads exactly the tokens that the serial reader reads there, and the joined
// result is the serial one, to the byte and the bit.
#ifndef GAUSSCO1_READING_PARALLEL_NUMBERS_H
#define GAUSSCO1_READING_PARALLEL_NUMBERS_H

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "reading/data_cursor.h"

// How tokens end. Lenient is the menu's reader: a number ends where the
// grammar ends it, so "1-2" is two numbers. Whole words is the strict reader:
// a number must be followed by white space or the end of the data.
enum class TokenEnd { Grammar, WholeWords };

// One piece of text parsed serially; the building block of the reader, also
// for the tests that compare piece by piece.
struct NumberPiece {
    std::vector<double> values;
    const char* stop = nullptr;  // past the last number taken, or the token it stopped before
    bool stopped = false;        // ended by a token it could not take
    long long lineEnds = 0;      // the '\n' bytes before stop
};

class ParallelNumberReader {
public:
    // store(index, values, count): numbers index .. index + count - 1 of this
    // read, called from the reading threads with disjoint ranges.
    using Store = std::function<void(std::size_t index, const double* values, std::size_t count)>;
    // reserve(count): numbers up to count - 1 of this read are about to be
    // stored; called on the calling thread before the stores, so that the
    // place for them can grow with them.
    using Reserve = std::function<void(std::size_t count)>;

    static constexpr std::size_t kChunkBytes = std::size_t(8) << 20;
    static constexpr std::size_t kPieceBytes = std::size_t(64) << 10;
    // A chunk is cut into up to this many pieces per thread, which the
    // threads take in turn as they finish: a thread that the machine slows
    // down holds up the others by one small piece at most, not its share.
    static constexpr std::size_t kPiecesPerThread = 4;

    // `piece_bytes` is the smallest piece worth parsing on its own, and
    // `chunk_bytes` what is taken from the cursor at a time (tests and fuzz
    // targets make them tiny, to cut the text everywhere).
    ParallelNumberReader(DataCursor& cursor, TokenEnd token_end, int threads, std::size_t piece_bytes = kPieceBytes,
                         std::size_t chunk_bytes = kChunkBytes);

    // Reads up to `limit` numbers from the cursor and hands them to store, in
    // order, starting at index 0. Stops before a token that it cannot take
    // whole (one that is not a number, or one that runs into the end of the
    // data, which only a serial look can finish), or at the end of the data.
    // The cursor is moved up to where it stopped: just past the last number
    // read, or the start of that token. Returns how many it read. What
    // `reserve` throws leaves the read at once.
    std::size_t read(std::size_t limit, const Store& store, const Reserve& reserve = {});

    // Where the memory for a chunk or its numbers runs out, read throws
    // std::bad_alloc; after this call it returns instead, leaving that chunk
    // and the rest of the text to the caller's serial steps (every later
    // read returns 0 at once), which need no memory of their own.
    void goOnSeriallyWithoutMemory() { serialWithoutMemory_ = true; }

private:
    // The pieces of one chunk that a read takes: pieces 0 .. used - 1, piece
    // i's numbers going to indices start[i] .. start[i + 1] - 1.
    struct TakenPieces {
        std::vector<std::size_t> start;
        std::size_t used = 0;
        std::size_t end() const { return start[used]; }
    };

    // The steps of read (parallel_numbers.cpp). fillView and parsePieces
    // return false where memory ran out and the serial steps take over.
    bool fillView();
    bool parsePieces(const std::vector<const char*>& bounds, int threads);
    TakenPieces takePieces(const std::vector<const char*>& bounds, std::size_t count, std::size_t limit);
    void storePieces(const TakenPieces& taken, const Store& store, int threads);
    // True where the read ends with this chunk.
    bool moveCursor(const TakenPieces& taken, const std::vector<const char*>& bounds, std::string_view text,
                    bool at_limit);
    // Throws std::bad_alloc, or, after goOnSeriallyWithoutMemory, leaves the
    // rest to the caller's serial steps.
    void goOnSerially();

    DataCursor& cursor_;
    TokenEnd tokenEnd_;
    int threads_;
    std::size_t pieceBytes_;
    std::size_t chunkBytes_;
    // The pieces of a chunk, kept from chunk to chunk: fresh memory for the
    // values of each would be paged in anew every time.
    std::vector<NumberPiece> pieces_;
    bool serialWithoutMemory_ = false;
    bool serialOnly_ = false;
};

// Parses numbers from [first, last) until `limit` numbers are taken, a token
// cannot be taken whole, or only white space is left (stop is then last).
// `last` must be at white space, or the end of the data. The values are put
// in `memory`, emptied first, whose room is reused.
NumberPiece parseNumberPiece(const char* first, const char* last, TokenEnd token_end, std::size_t limit,
                             std::vector<double> memory = {});

#endif
