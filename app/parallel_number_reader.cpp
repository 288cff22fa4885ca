/*
 * Turns buffered text into doubles in rounds: fill the buffer, cut the text, parse the pieces,
 * join them, consume. Worker threads parse the pieces independently, a running count on the
 * calling thread then gives each piece its place in the result, and a second parallel pass stores
 * the numbers. Filling and consuming stay on the calling thread, outside the parallel loops. Once
 * a refill fails, ended_ stays set and the remaining text is taken as final.
 */
#include "app/parallel_number_reader.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "matrix/number_reading.h"

namespace {

using number_reading_detail::isSpace;

// [first, last) cut into at most `count` pieces of about equal size, each
// boundary just after a white-space byte; `last` must follow white space.
std::vector<const char*> pieceBounds(const char* first, const char* last, std::size_t count)
{
    std::vector<const char*> bounds{first};
    const std::size_t size = static_cast<std::size_t>(last - first);
    for (std::size_t i = 1; i < count; i++) {
        // For "1 22 333 " and count 3 the cuts aim at offsets 3 and 6: the first moves on to 5,
        // the second reaches last and is dropped, which leaves two pieces.
        const char* b = std::max(first + size * i / count, bounds.back());
        while (b != last && (b == first || !isSpace(b[-1])))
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
        if (isSpace(text[i - 1]))
            return i;
    return 0;
}

}  // namespace

NumberPiece parseNumberPiece(const char* first, const char* last, TokenEnd token_end, std::size_t limit)
{
    NumberPiece piece;
    const char* p = first;
    while (piece.values.size() < limit) {
        while (p != last && isSpace(*p))
            ++p;
        if (p == last)
            break;
        const number_reading_detail::TextNumber number = number_reading_detail::parseNumberText(p, last);
        // Under WholeWords "1-2" is refused from its first byte, since p has not moved; under
        // Grammar it gives 1, then -2.
        const bool whole = token_end == TokenEnd::Grammar || isSpace(*number.stop);
        if (!number.good || number.cut || !whole) {
            piece.stopped = true;
            break;
        }
        piece.values.push_back(number.value);
        p = number.stop;
    }
    piece.stop = p;
    return piece;
}

ParallelNumberReader::ParallelNumberReader(ViewableStreambuf& buf, TokenEnd token_end, int threads,
                                           std::size_t piece_bytes, Observer observer)
    : buf_(buf), tokenEnd_(token_end), threads_(std::max(1, threads)),
      pieceBytes_(std::max<std::size_t>(1, piece_bytes)), observer_(std::move(observer))
{
}

void ParallelNumberReader::fill(std::size_t bytes)
{
    while (!ended_ && buf_.view().size() < bytes)
        if (!buf_.refill())
            ended_ = true;
}

void ParallelNumberReader::take(std::size_t bytes)
{
    // The observer goes first, while the view still begins with these bytes.
    if (observer_)
        observer_(buf_.view().substr(0, bytes));
    buf_.consume(bytes);
}

std::string_view ParallelNumberReader::frontWord()
{
    for (;;) {
        const std::string_view text = buf_.view();
        std::size_t space = 0;
        while (space < text.size() && isSpace(text[space]))
            ++space;
        if (space > 0) {
            take(space);
            continue;
        }
        const auto end = std::find_if(text.begin(), text.end(), [](char c) { return isSpace(c); });
        if (end != text.end() || ended_)
            return text.substr(0, static_cast<std::size_t>(end - text.begin()));
        // The word touches the end of the view and may go on, so at least one more byte is needed
        // before looking again.
        fill(text.size() + 1);
    }
}

std::size_t ParallelNumberReader::read(std::size_t limit, const Store& store)
{
    std::size_t count = 0;
    while (count < limit) {
        fill(kChunkBytes);
        const std::string_view text = buf_.view();
        // Until the data ends, whatever follows the last white space may be half a token; it stays
        // in the buffer for the next round.
        const std::size_t usable = ended_ ? text.size() : lastSpaceEnd(text);
        if (usable == 0)  // the end of the data, or a chunk that is one token
            return count;
        const char* const first = text.data();
        const char* const last = first + usable;
        // With 8 threads and 1000000 usable bytes, the default piece size gives 1000000 / 262144 +
        // 1 = 4 pieces.
        const std::vector<const char*> bounds =
            pieceBounds(first, last, std::min<std::size_t>(threads_, usable / pieceBytes_ + 1));
        const std::size_t pieces = bounds.size() - 1;
        std::vector<NumberPiece> parsed(pieces);
        const std::size_t unlimited = std::numeric_limits<std::size_t>::max();
        const int piece_threads = static_cast<int>(pieces);
#pragma omp parallel for schedule(static, 1) num_threads(piece_threads) if (pieces > 1)
        for (std::size_t i = 0; i < pieces; i++)
            parsed[i] = parseNumberPiece(bounds[i], bounds[i + 1], tokenEnd_, unlimited);

        // The pieces up to the first that stopped or that reaches the limit.
        std::vector<std::size_t> start(pieces + 1, count);
        std::size_t used = 0;
        while (used < pieces) {
            // With limit 7 and pieces of 5, 3 and 4 numbers, start becomes 0, 5, 7 and the third
            // piece is not used. Pieces after a stopped one are left out too, because a serial
            // reader would not have got past that token.
            const std::size_t room = limit - start[used];
            const std::size_t taken = std::min(room, parsed[used].values.size());
            start[used + 1] = start[used] + taken;
            ++used;
            if (taken == room || parsed[used - 1].stopped)
                break;
        }
        NumberPiece& final_piece = parsed[used - 1];
        const std::size_t final_count = start[used] - start[used - 1];
        // In that example only 2 of the second piece's 3 numbers count, but its stop lies beyond
        // the third; parsing again with limit 2 finds the right place.
        if (final_count < final_piece.values.size())  // the limit falls inside it: where does it end?
            final_piece.stop = parseNumberPiece(bounds[used - 1], bounds[used], tokenEnd_, final_count).stop;
        const int store_threads = static_cast<int>(used);
#pragma omp parallel for schedule(static, 1) num_threads(store_threads) if (used > 1)
        for (std::size_t i = 0; i < used; i++)
            if (start[i + 1] > start[i])
                store(start[i], parsed[i].values.data(), start[i + 1] - start[i]);
        count = start[used];

        // A refused token that lies beyond the limit is no stop for this read.
        const bool stopped = final_piece.stopped && final_count == final_piece.values.size();
        const char* const stop = used < pieces || stopped || count == limit ? final_piece.stop : last;
        // Comes after the storing and the choice of stop, because bounds and the pieces' stops
        // point into the viewed text.
        take(static_cast<std::size_t>(stop - first));
        if (stopped || (ended_ && stop == first + text.size()))
            return count;
    }
    return count;
}
