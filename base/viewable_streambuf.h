// An input stream buffer whose unread bytes a parser may look at directly.
//
// The matrix reader checks once whether a stream's buffer is one of these; if
// so it parses numbers straight from view() instead of character by
// character. Both ways consume the same get area, so they may be mixed.
#ifndef GAUSSCO1_BASE_VIEWABLE_STREAMBUF_H
#define GAUSSCO1_BASE_VIEWABLE_STREAMBUF_H

#include <cstddef>
#include <limits>
#include <streambuf>
#include <string_view>

class ViewableStreambuf : public std::streambuf {
public:
    // The bytes read but not yet consumed: [gptr(), egptr()).
    std::string_view view() const { return std::string_view(gptr(), static_cast<std::size_t>(egptr() - gptr())); }

    // Consumes n bytes of view(); n must not exceed its size.
    void consume(std::size_t n)
    {
        // gbump takes an int; a view may in principle be larger.
        constexpr std::size_t step = std::numeric_limits<int>::max();
        for (; n > step; n -= step)
            gbump(static_cast<int>(step));
        gbump(static_cast<int>(n));
    }

    // Appends more data behind the unconsumed bytes, which stay in view (so a
    // token cut by the end of the view becomes whole); false when the data
    // has ended. Views taken before are invalid after it.
    virtual bool refill() = 0;

    // How many threads of its own keep reading while a parser works on the
    // view (a file read ahead): a parser on all the cores leaves them room.
    virtual int threadsReading() const { return 0; }
};

#endif
