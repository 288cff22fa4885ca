// What the command line writes to standard output and standard error: the
// program's UTF-8 text, as code page 866 when the locale's character set is
// CP866 (as the menu's screen does), each text in whole write() calls.
#ifndef GAUSSCO1_APP_COMMAND_LINE_OUTPUT_H
#define GAUSSCO1_APP_COMMAND_LINE_OUTPUT_H

#include <string_view>

// Takes the character set from the environment (LC_CTYPE only).
void useLocaleCharset();

// Writes text to the descriptor; returns 0, or the errno of the write that
// failed.
int writeText(int fd, std::string_view text);

#endif
