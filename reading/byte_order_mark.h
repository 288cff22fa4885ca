// The UTF-8 byte-order mark that some editors (Notepad) put at the start of a
// text: no character of the data, skipped by both readers.
#ifndef GAUSSCO1_READING_BYTE_ORDER_MARK_H
#define GAUSSCO1_READING_BYTE_ORDER_MARK_H

#include <istream>

#include "base/viewable_streambuf.h"

// Consumes the mark if the unread bytes start with it.
void skipByteOrderMark(ViewableStreambuf& buf);

// The same for any stream; a buffer that does not show its bytes gives back
// what it took of a mark that is not one.
void skipByteOrderMark(std::istream& in);

#endif
