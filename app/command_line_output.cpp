/*
 * Both writers hand the file descriptor itself to platform::writeText, past std::cout's buffer,
 * and return its result; complain goes through toStandardError and discards that result.
 */
#include "app/command_line_output.h"

#include <unistd.h>

#include "platform/output_buffer.h"

int CommandLineOutput::toStandardOutput(std::string_view text) const
{
    return platform::writeText(STDOUT_FILENO, text, cp866_);
}

int CommandLineOutput::toStandardError(std::string_view text) const
{
    return platform::writeText(STDERR_FILENO, text, cp866_);
}

void CommandLineOutput::complain(const std::string& message) const { toStandardError("gaussco1: " + message + "\n"); }
