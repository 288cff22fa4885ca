// The PC text console on a Linux terminal or on pipes: clrscr, getch, and the
// standard streams std::cout and std::cin set up as the program expects them.
#ifndef PLATFORM_CONSOLE_H
#define PLATFORM_CONSOLE_H

#include <streambuf>

#include "input_source.h"
#include "keyboard.h"
#include "output_buffer.h"
#include "terminal.h"

namespace platform {

// One object at the start of main, living until main returns:
// - takes the character set from the environment (LC_CTYPE only, so numbers
//   keep the "C" form);
// - puts a buffered writer to fd 1 behind std::cout: UTF-8 goes out as it is,
//   or as code page 866 when the locale's character set is CP866;
// - puts the line reader of the shared standard input behind std::cin (still
//   tied to std::cout, so prompts appear before input is read);
// - saves the terminal's modes and restores them on every way out.
// On destruction it flushes std::cout and gives both streams their own
// buffers back.
class Console {
public:
    Console();
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    int getch();

private:
    TerminalGuard terminal_;  // first in, last out
    FdOutputBuf screen_;
    ByteSource input_;
    LineInputBuf lines_;
    Keyboard keyboard_;
    std::streambuf* previousOut_;
    std::streambuf* previousIn_;
};

// Clears the screen and puts the cursor in the top left corner; writes
// nothing at all when standard output is no terminal.
void clrscr();

// Reads one key without echo and without Enter (see KeyDecoder for the codes),
// after flushing std::cout. At the end of the input, and when no Console
// exists, it gives 27 (Esc).
int getch();

}  // namespace platform

#endif
