// The two conversions the program asks iconv for, UTF-8 to code page 866 and
// back, on Windows, by the system's own code page tables. The errors are
// iconv's: EILSEQ at a character code page 866 lacks or at bytes that are no
// UTF-8, EINVAL at a character cut by the end of the input, E2BIG when the
// output is full.
#ifndef GAUSSCO1_PLATFORM_POSIX_ON_WINDOWS_ICONV_H
#define GAUSSCO1_PLATFORM_POSIX_ON_WINDOWS_ICONV_H

#include <cstddef>

using iconv_t = void*;

// (iconv_t)-1 for any other pair of character sets.
iconv_t iconv_open(const char* to, const char* from);
std::size_t iconv(iconv_t cd, char** in, std::size_t* in_left, char** out, std::size_t* out_left);
int iconv_close(iconv_t cd);

#endif
