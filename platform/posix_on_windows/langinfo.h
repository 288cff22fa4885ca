// nl_langinfo(CODESET) on Windows: the character set of the screen, "CP866"
// when the console on standard output is in code page 866 or, for an output
// that is no console, when LC_ALL, LC_CTYPE or LANG names code page 866 as
// on Linux (LANG=ru_RU.CP866); "UTF-8" otherwise.
#ifndef GAUSSCO1_PLATFORM_POSIX_ON_WINDOWS_LANGINFO_H
#define GAUSSCO1_PLATFORM_POSIX_ON_WINDOWS_LANGINFO_H

using nl_item = int;
constexpr nl_item CODESET = 14;

char* nl_langinfo(nl_item item);

#endif
