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

void DataCursor::take(std::size_t bytes)
{
    if (observer_)
        observer_(buf_.view().substr(0, bytes));
    buf_.consume(bytes);
}

std::string_view DataCursor::frontWord()
{
    for (;;) {
        const std::string_view text = buf_.view();
        std::size_t space = 0;
        while (space < text.size() && isNumberSpace(text[space]))
            ++space;
        if (space > 0) {
            take(space);
            continue;
        }
        const auto end = std::find_if(text.begin(), text.end(), isNumberSpace);
        if (end != text.end() || ended_)
            return text.substr(0, static_cast<std::size_t>(end - text.begin()));
        fill(text.size() + 1);
    }
}
