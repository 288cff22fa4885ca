// The front of a data file's unread bytes, in a viewable buffer: the word
// there, consuming bytes, and a watcher that sees every byte consumed (the
// strict reader counts lines and columns with it).
#ifndef GAUSSCO1_READING_DATA_CURSOR_H
#define GAUSSCO1_READING_DATA_CURSOR_H

#include <cstddef>
#include <functional>
#include <string_view>

#include "base/viewable_streambuf.h"

class DataCursor {
public:
    // Sees every byte before it is consumed, in order, on the calling thread,
    // with the count of its '\n' bytes where the consumer has it (else -1).
    using Observer = std::function<void(std::string_view consumed, long long line_ends)>;

    explicit DataCursor(ViewableStreambuf& buf, Observer observer = {});

    // The unread bytes in view.
    std::string_view view() const { return buf_.view(); }

    // Refills until the view holds at least `bytes` or the data has ended.
    void fill(std::size_t bytes);

    // Skips white space; false at the end of the data.
    bool skipSpace();

    // Skips white space and returns the word at the front (up to white space
    // or the end of the data), whole, or for a word longer than `most` bytes
    // its first most + 1 bytes: what is past them is not read. Empty at the
    // end of the data. Nothing of the word is consumed.
    std::string_view frontWord(std::size_t most = std::string_view::npos);

    // Consumes `bytes` of the front of the view, holding `line_ends` '\n'
    // bytes if the caller has counted them (else -1).
    void take(std::size_t bytes, long long line_ends = -1);

    // The buffer's threads that read while the caller parses.
    int threadsReading() const { return buf_.threadsReading(); }

    // Whether the buffer has no more data to give.
    bool ended() const { return ended_; }

private:
    ViewableStreambuf& buf_;
    Observer observer_;
    bool ended_ = false;
};

#endif
