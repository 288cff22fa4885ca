/*
 * Drops a leading mark by looking ahead in a viewable buffer, or by taking matching bytes one at a
 * time from another kind.
 */
#include "reading/byte_order_mark.h"

#include <cstddef>
#include <string_view>

namespace {

const std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void skipByteOrderMark(ViewableStreambuf& buf)
{
    while (buf.view().size() < kByteOrderMark.size() && buf.refill()) {
    }
    if (buf.view().starts_with(kByteOrderMark))
        buf.consume(kByteOrderMark.size());
}

void skipByteOrderMark(std::istream& in)
{
    if (!in.good())
        return;
    if (auto* buf = dynamic_cast<ViewableStreambuf*>(in.rdbuf())) {
        skipByteOrderMark(*buf);
        return;
    }
    using Traits = std::istream::traits_type;
    std::streambuf& sb = *in.rdbuf();
    std::size_t matched = 0;
    // sgetc only looks, so the first differing byte stays unread: for EF BB 41, matched ends at 2
    // and two steps back follow.
    while (matched < kByteOrderMark.size()
           && Traits::eq_int_type(sb.sgetc(), Traits::to_int_type(kByteOrderMark[matched]))) {
        sb.sbumpc();
        ++matched;
    }
    if (matched < kByteOrderMark.size())
        for (; matched > 0; --matched)
            sb.sungetc();
}
