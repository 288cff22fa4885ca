#include "reading/parallel_numbers.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>
#include <utility>

#include "matrix/number_reading.h"

namespace {

// [first, last) cut into at most `count` pieces of about equal size, each
// boundary just after a white-space byte; `last` must follow white space.
std::vector<const char*> pieceBounds(const char* first, const char* last, std::size_t count)
{
    std::vector<const char*> bounds{first};
    const std::size_t size = static_cast<std::size_t>(last - first);
    for (std::size_t i = 1; i < count; i++) {
        const char* b = std::max(first + size * i / count, bounds.back());
        while (b != last && (b == first || !isNumberSpace(b[-1])))
            ++b;
        if (b != bounds.back() && b != last)
            bounds.push_back(b);
    }
    bounds.push_back(last);
    return bounds;
}

// Where the text may be cut without cutting a token: just after its last
// white-space byte, or nowhere (0).
std::size_t lastSpaceEnd(std::string_view text)
{
    for (std::size_t i = text.size(); i > 0; i--)
        if (isNumberSpace(text[i - 1]))
            return i;
    return 0;
}

}  // namespace

NumberPiece parseNumberPiece(const char* first, const char* last, TokenEnd token_end, std::size_t limit,
                             std::vector<double> memory)
{
    // A local piece: the pieces of the threads lie side by side, and their
    // vectors' ends, written at every number, would share cache lines.
    NumberPiece piece;
    piece.values = std::move(memory);
    piece.values.clear();
    const char* p = first;
    while (piece.values.size() < limit) {
        // Line ends are white space: counted here, they need no pass of their own.
        for (; p != last && isNumberSpace(*p); ++p)
            piece.lineEnds += *p == '\n';
        if (p == last)
            break;
        const TextNumber number = parseNumberText(p, last);
        // A cut token ends at `last`, where nothing may be looked at.
        if (!number.good || number.cut || (token_end == TokenEnd::WholeWords && !isNumberSpace(*number.stop))) {
            piece.stopped = true;
            break;
        }
        piece.values.push_back(number.value);
        p = number.stop;
    }
    piece.stop = p;
    return piece;
}

ParallelNumberReader::ParallelNumberReader(DataCursor& cursor, TokenEnd token_end, int threads, std::size_t piece_bytes,
                                           std::size_t chunk_bytes)
    : cursor_(cursor), tokenEnd_(token_end), threads_(std::max(1, threads)),
      pieceBytes_(std::max<std::size_t>(1, piece_bytes)), chunkBytes_(std::max<std::size_t>(1, chunk_bytes))
{
}

// The steps of a read, a chunk at a time:
//   1. a chunk in view (fillView), cut just after its last white space;
//   2. cut into pieces at white space and the pieces parsed side by side
//      (parsePieces);
//   3. the pieces taken in order up to the first that stopped or that
//      reaches the limit (takePieces);
//   4. their numbers stored side by side (storePieces);
//   5. the cursor moved past what was taken (moveCursor).
// Where memory runs out in 1 or 2, nothing of the chunk is taken yet
// (goOnSerially).
std::size_t ParallelNumberReader::read(std::size_t limit, const Store& store, const Reserve& reserve)
{
    if (serialOnly_)
        return 0;
    // The cores the buffer's own readers do not take.
    const int threads = std::max(1, threads_ - cursor_.threadsReading());
    std::size_t count = 0;
    while (count < limit) {
        if (!fillView())
            return count;
        const std::string_view text = cursor_.view();
        const std::size_t usable = cursor_.ended() ? text.size() : lastSpaceEnd(text);
        if (usable == 0)  // the end of the data, or a chunk that is one token
            return count;
        const char* const first = text.data();
        const char* const last = first + usable;
        const std::vector<const char*> bounds = pieceBounds(
            first, last, std::min(kPiecesPerThread * static_cast<std::size_t>(threads), usable / pieceBytes_ + 1));
        if (!parsePieces(bounds, threads))
            return count;
        const TakenPieces taken = takePieces(bounds, count, limit);
        if (reserve && taken.end() > count)
            reserve(taken.end());
        storePieces(taken, store, threads);
        count = taken.end();
        if (moveCursor(taken, bounds, text, count == limit))
            return count;
    }
    return count;
}

bool ParallelNumberReader::fillView()
{
    // Half a chunk in view is parsed as it is: a file's next block joined
    // to most of this one would be copied.
    if (cursor_.view().size() > chunkBytes_ / 2)
        return true;
    try {
        cursor_.fill(chunkBytes_);
        return true;
    } catch (const std::bad_alloc&) {
        goOnSerially();  // the view is as it was: the serial steps take it
        return false;
    }
}

bool ParallelNumberReader::parsePieces(const std::vector<const char*>& bounds, int threads)
{
    const std::size_t pieces = bounds.size() - 1;
    if (pieces_.size() < pieces)
        pieces_.resize(pieces);
    std::vector<NumberPiece>& parsed = pieces_;
    const std::size_t unlimited = std::numeric_limits<std::size_t>::max();
    const int piece_threads = static_cast<int>(std::min<std::size_t>(pieces, static_cast<std::size_t>(threads)));
    // Memory running out for a piece's numbers may leave no region of
    // threads: it is thrown again after it.
    std::atomic<bool> out_of_memory = false;
#pragma omp parallel for schedule(dynamic, 1) num_threads(piece_threads) if (pieces > 1)
    for (std::size_t i = 0; i < pieces; i++) {
        try {
            parsed[i] = parseNumberPiece(bounds[i], bounds[i + 1], tokenEnd_, unlimited, std::move(parsed[i].values));
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        }
    }
    if (!out_of_memory)
        return true;
    goOnSerially();  // nothing of this chunk is taken yet: the serial steps go on from here
    return false;
}

void ParallelNumberReader::goOnSerially()
{
    if (!serialWithoutMemory_)
        throw std::bad_alloc();
    serialOnly_ = true;
    std::vector<NumberPiece>().swap(pieces_);
}

ParallelNumberReader::TakenPieces ParallelNumberReader::takePieces(const std::vector<const char*>& bounds,
                                                                   std::size_t count, std::size_t limit)
{
    const std::size_t pieces = bounds.size() - 1;
    TakenPieces taken{std::vector<std::size_t>(pieces + 1, count), 0};
    std::vector<std::size_t>& start = taken.start;
    std::size_t& used = taken.used;
    while (used < pieces) {
        const std::size_t room = limit - start[used];
        const std::size_t count_taken = std::min(room, pieces_[used].values.size());
        start[used + 1] = start[used] + count_taken;
        ++used;
        if (count_taken == room || pieces_[used - 1].stopped)
            break;
    }
    NumberPiece& final_piece = pieces_[used - 1];
    const std::size_t final_count = start[used] - start[used - 1];
    if (final_count < final_piece.values.size()) {  // the limit falls inside it: where does it end?
        const NumberPiece limited = parseNumberPiece(bounds[used - 1], bounds[used], tokenEnd_, final_count);
        final_piece.stop = limited.stop;
        final_piece.lineEnds = limited.lineEnds;
    }
    return taken;
}

void ParallelNumberReader::storePieces(const TakenPieces& taken, const Store& store, int threads)
{
    const std::vector<std::size_t>& start = taken.start;
    const std::size_t used = taken.used;
    const int store_threads = static_cast<int>(std::min<std::size_t>(used, static_cast<std::size_t>(threads)));
#pragma omp parallel for schedule(static, 1) num_threads(store_threads) if (used > 1)
    for (std::size_t i = 0; i < used; i++)
        if (start[i + 1] > start[i])
            store(start[i], pieces_[i].values.data(), start[i + 1] - start[i]);
}

bool ParallelNumberReader::moveCursor(const TakenPieces& taken, const std::vector<const char*>& bounds,
                                      std::string_view text, bool at_limit)
{
    const std::size_t pieces = bounds.size() - 1;
    const std::size_t used = taken.used;
    const NumberPiece& final_piece = pieces_[used - 1];
    const std::size_t final_count = taken.start[used] - taken.start[used - 1];
    const char* const first = bounds.front();
    const bool stopped = final_piece.stopped && final_count == final_piece.values.size();
    const char* const stop = used < pieces || stopped || at_limit ? final_piece.stop : bounds.back();
    // Every used piece but the last was read to its end, and the last to stop.
    long long line_ends = 0;
    for (std::size_t i = 0; i < used; i++)
        line_ends += pieces_[i].lineEnds;
    cursor_.take(static_cast<std::size_t>(stop - first), line_ends);
    return stopped || (cursor_.ended() && stop == first + text.size());
}
