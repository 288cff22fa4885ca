// A name read as one word from std::cin: as the word extractor reads it from
// piped input, and as a shell reads a word from a line typed at a terminal,
// so that a name with blanks can be typed (quoted or with backslashes) or
// completed with Tab.
#ifndef GAUSSCO1_PLATFORM_TYPED_NAME_H
#define GAUSSCO1_PLATFORM_TYPED_NAME_H

#include <functional>
#include <istream>
#include <string>

namespace platform {

// Reads the next word of `in` into `name`; what follows it on its line stays
// in `in` for the next read.
//
// When `in` reads lines typed at a terminal (its buffer is a LineInputBuf):
// - leading white space is skipped, and a line typed now that holds no word
//   calls onEmptyLine before the next line is read;
// - the word ends at unquoted white space or at the end of the line; a
//   backslash takes the next character as it is, '...' takes everything up to
//   the closing quote as it is, and "..." likewise except that a backslash
//   there takes a following " \ $ or ` as it is; a quote left open ends at
//   the end of the line;
// - the end of the terminal's input (Ctrl-D on an empty line) fails this read
//   only (the word is empty): a stream failed by it is cleared first.
// Any other input is read with `in >> name`, failures and all.
std::istream& readName(std::istream& in, std::string& name, const std::function<void()>& onEmptyLine);

}  // namespace platform

#endif
