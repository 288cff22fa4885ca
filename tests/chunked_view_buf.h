// A text shown through a view in chunks, and a text to read into a matrix,
// for the tests of the readers that parse a buffer in place.
#ifndef GAUSSCO1_TESTS_CHUNKED_VIEW_BUF_H
#define GAUSSCO1_TESTS_CHUNKED_VIEW_BUF_H

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <utility>

#include "base/viewable_streambuf.h"

// Shows a text through a view in chunks of a fixed size, like a file read in
// pieces; unconsumed bytes are kept in front of the next chunk.
class ChunkedViewBuf : public ViewableStreambuf {
public:
    ChunkedViewBuf(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}

    bool refill() override
    {
        if (next_ == text_.size())
            return false;
        std::string kept(view());
        const std::size_t n = std::min(chunk_, text_.size() - next_);
        kept.append(text_, next_, n);
        next_ += n;
        buffer_ = std::move(kept);
        setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
        return true;
    }

protected:
    int_type underflow() override
    {
        if (gptr() == egptr() && !refill())
            return traits_type::eof();
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string text_;
    std::size_t chunk_;
    std::size_t next_ = 0;
    std::string buffer_;
};

// A text read into a rows x cols matrix.
struct ReadCase {
    std::string text;
    int rows;
    int cols;
};

inline void PrintTo(const ReadCase& c, std::ostream* os) { *os << '"' << c.text.substr(0, 40) << '"'; }

#endif
