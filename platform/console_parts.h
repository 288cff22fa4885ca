// What a Console is made of on one system: the screen's writer, the source
// of the typed lines and the keys. console_terminal.cpp makes them for a
// Linux terminal or pipes, console_windows.cpp for a Windows console or
// pipes; console.cpp is the same on both.
#ifndef GAUSSCO1_PLATFORM_CONSOLE_PARTS_H
#define GAUSSCO1_PLATFORM_CONSOLE_PARTS_H

#include <memory>
#include <streambuf>

#include "platform/output_buffer.h"

namespace platform {

class ConsoleParts {
public:
    virtual ~ConsoleParts() = default;

    virtual FdOutputBuf& screen() = 0;    // behind std::cout
    virtual std::streambuf& lines() = 0;  // behind std::cin
    virtual int getch() = 0;              // std::cout is flushed already
    virtual void clearScreen() = 0;       // nothing when the screen is no console
};

// Made once the locale's character set is taken from the environment.
std::unique_ptr<ConsoleParts> makeConsoleParts();

// Clears the screen while no Console exists.
void clearScreenAlone();

// The writer's options for standard output: the locale's (or the Windows
// console's) character set.
OutputOptions screenOutputOptions();

}  // namespace platform

#endif
