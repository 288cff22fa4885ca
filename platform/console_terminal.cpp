// The console on a Linux terminal or on pipes.
#include <cstdlib>
#include <iostream>
#include <string>

#include <unistd.h>

#include "platform/console_parts.h"
#include "platform/input_source.h"
#include "platform/keyboard.h"
#include "platform/screen_record.h"
#include "platform/terminal.h"
#include "platform/typed_lines.h"

namespace platform {

namespace {

constexpr char kClearScreen[] = "\x1b[H\x1b[2J";

// Keeps a terminal on standard input in key mode for the whole run, so that
// keys typed while the program works are not echoed, and draws the screen
// again when the program goes on after Ctrl-Z. Its members are made in this
// order and end in the reverse one.
class TerminalConsole : public ConsoleParts {
public:
    TerminalConsole()
        : terminal_(STDIN_FILENO), screenIsTerminal_(::isatty(STDOUT_FILENO) == 1),
          screenTakesCursorSequences_(takesCursorSequences(std::getenv("TERM"))),
          escapeWaitMs_(escapeWaitMs(std::getenv("ESCDELAY"))), screen_(STDOUT_FILENO, screenOutputOptions()),
          input_(STDIN_FILENO), typed_(input_, terminal_, screenIsTerminal_ ? &record_ : nullptr, escapeWaitMs_),
          lines_(typed_), keyboard_(input_, escapeWaitMs_)
    {
        if (!terminal_.isTerminal() || !input_.isTerminal())
            return;
        if (screenIsTerminal_) {
            screen_.recordTo(&record_);
            input_.watch(terminal_.resumeFd(), [this] {
                if (terminal_.takeResumes())
                    redraw();
            });
        }
        terminal_.enterKeyMode();
    }

    FdOutputBuf& screen() override { return screen_; }
    std::streambuf& lines() override { return lines_; }
    int getch() override { return keyboard_.getch(); }

    void clearScreen() override
    {
        if (!screenIsTerminal_)
            return;
        if (screenTakesCursorSequences_)
            std::cout << kClearScreen << std::flush;
        record_.clear();
    }

private:
    void redraw()
    {
        // A dumb terminal keeps what it shows as a transcript: no screen to draw.
        if (!screenTakesCursorSequences_)
            return;
        const std::string screen = kClearScreen + record_.bytes();
        writeAll(STDOUT_FILENO, screen.data(), screen.size());
        typed_.redraw();
    }

    TerminalGuard terminal_;
    bool screenIsTerminal_;
    bool screenTakesCursorSequences_;
    int escapeWaitMs_;
    ScreenRecord record_;
    FdOutputBuf screen_;
    ByteSource input_;
    TypedLines typed_;
    LineInputBuf lines_;
    Keyboard keyboard_;
};

}  // namespace

std::unique_ptr<ConsoleParts> makeConsoleParts() { return std::make_unique<TerminalConsole>(); }

void clearScreenAlone()
{
    if (::isatty(STDOUT_FILENO) == 1 && takesCursorSequences(std::getenv("TERM")))
        std::cout << kClearScreen << std::flush;
}

}  // namespace platform
