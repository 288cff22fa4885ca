// The PC text console on a Linux terminal, a Windows console or pipes:
// clrscr, getch, and the standard streams std::cout and std::cin set up as
// the program expects them.
#ifndef GAUSSCO1_PLATFORM_CONSOLE_H
#define GAUSSCO1_PLATFORM_CONSOLE_H

#include <memory>
#include <streambuf>

#include "platform/key_decoder.h"

namespace platform {

class ConsoleParts;

// One object, the first of main, living until main returns:
// - takes the character set from the environment (LC_CTYPE only, so numbers
//   keep the "C" form);
// - puts a buffered writer to fd 1 behind std::cout: UTF-8 goes out as it is,
//   or as code page 866 when the locale's character set is CP866;
// - puts the typed lines of the shared standard input behind std::cin (still
//   tied to std::cout, so prompts appear before input is read); on a
//   terminal they are edited with the line editor (see TypedLines);
// - keeps a terminal on standard input in key mode for the whole run, so that
//   keys typed while the program works are not echoed, restores its modes on
//   every way out, and draws the screen again when the program goes on after
//   Ctrl-Z or its window changes size, while it waits for input;
// - reads ESCDELAY for the escape wait of the keyboard and the line editor,
//   and TERM: a dumb terminal gets no clearing (nor drawing again).
// On Windows (console_windows.cpp) the same with the console's own means:
// keys from its input events, the name line from its line input, its modes
// put back at the end and on Ctrl-C.
// On destruction it flushes std::cout and gives both streams their own
// buffers back. If a write to standard output failed and nobody reported it
// (reportStandardOutputFailure), it reports it and ends the process with
// status 1 once everything else is put back.
class Console {
public:
    Console();
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    int getch();
    void clearScreen();
    bool outputFailed();
    int outputError() const;

private:
    // Its end comes after that of every other member.
    class ExitOnOutputFailure {
    public:
        ~ExitOnOutputFailure();
        bool failed = false;
    };

    ExitOnOutputFailure exit_;
    std::unique_ptr<ConsoleParts> parts_;  // the system's own (console_parts.h)
    std::streambuf* previousOut_;
    std::streambuf* previousIn_;
};

// Clears the screen and puts the cursor in the top left corner; writes
// nothing at all when standard output is no terminal or a dumb one.
void clrscr();

// Reads one key without echo and without Enter (see KeyDecoder for the codes),
// after flushing std::cout. At the end of the input, and when no Console
// exists, it gives 27 (Esc).
int getch();

// Flushes std::cout and says whether a write to standard output has failed
// (a full disk, a closed descriptor); false when no Console exists.
bool standardOutputFailed();

// Writes, once, the line that says standard output cannot be written, with
// the system's reason, on standard error.
void reportStandardOutputFailure();

}  // namespace platform

#endif
