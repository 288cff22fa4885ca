/*
 * Walks a buffer's unread bytes, refilling on demand; skipping and consuming both go through take,
 * so the observer sees those bytes.
 */
#include "reading/data_cursor.h"

#include <algorithm>
#include <utility>

#include "matrix/number_reading.h"

DataCursor::DataCursor(ViewableStreambuf& buf, Observer observer) : buf_(buf), observer_(std::move(observer)) {}

void DataCursor::fill(std::size_t bytes)
{
    while (!ended_ && buf_.view().size() < bytes)
        if (!buf_.refill())
            ended_ = true;
}

void DataCursor::take(std::size_t bytes, long long line_ends)
{
    // The observer is handed a part of the view, so it must run before consume moves the front.
    if (observer_)
        observer_(buf_.view().substr(0, bytes), line_ends);
    buf_.consume(bytes);
}

bool DataCursor::skipSpace()
{
    for (;;) {
        const std::string_view text = buf_.view();
        std::size_t space = 0;
        while (space < text.size() && isNumberSpace(text[space]))
            ++space;
        if (space > 0)
            take(space);
        if (space < text.size())
            return true;
        fill(1);
        if (ended_ && buf_.view().empty())
            return false;
    }
}

std::string_view DataCursor::frontWord(std::size_t most)
{
    if (!skipSpace())
        return {};
    // One byte past most is enough to show that a word is too long; npos stays as it is, since
    // adding 1 would wrap it to 0.
    const std::size_t kept = most == std::string_view::npos ? most : most + 1;
    for (;;) {
        const std::string_view text = buf_.view();
        const auto end = std::find_if(text.begin(), text.end(), isNumberSpace);
        const std::size_t length = static_cast<std::size_t>(end - text.begin());
        if (end != text.end() || ended_ || length >= kept)
            return text.substr(0, std::min(length, kept));
        // Asking for one byte more than is in view forces a refill or sets ended_, so the loop
        // cannot spin on the same text.
        fill(text.size() + 1);
    }
}
