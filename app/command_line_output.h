// What the command line writes to standard output and standard error: the
// program's UTF-8 text, as code page 866 when the locale's character set is
// CP866 (as the menu's screen does), each text in whole write() calls.
#ifndef GAUSSCO1_APP_COMMAND_LINE_OUTPUT_H
#define GAUSSCO1_APP_COMMAND_LINE_OUTPUT_H

#include <string>
#include <string_view>

class CommandLineOutput {
public:
    // cp866: the locale's character set is code page 866
    // (platform::takeCharsetFromLocale).
    explicit CommandLineOutput(bool cp866) : cp866_(cp866) {}

    // Each returns 0, or the errno of the write that failed; any thread may
    // call them.
    int toStandardOutput(std::string_view text) const;
    int toStandardError(std::string_view text) const;

    // "gaussco1: <message>" as a line on standard error.
    void complain(const std::string& message) const;

private:
    bool cp866_;
};

#endif
