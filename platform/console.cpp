/*
 * Puts its own buffers behind std::cout and std::cin while a Console exists; the free functions
 * reach that object through g_console. Output passes through screen_, which on a terminal is also
 * recorded in record_, so that redraw can paint the screen again after a resume. Typed lines and
 * single keys both draw on input_. A failed write is noted as the object ends and, unless already
 * reported, turns into exit status 1.
 */
#include "platform/console.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

#include "platform/cp866.h"

namespace platform {

namespace {

constexpr char kClearScreen[] = "\x1b[H\x1b[2J";

Console* g_console = nullptr;
int g_failedOutputError = 0;  // kept for a report after the console is gone
bool g_failureReported = false;

OutputOptions screenOptions()
{
    OutputOptions options;
    options.cp866 = takeCharsetFromLocale();
    return options;
}

}  // namespace

Console::Console()
    : terminal_(STDIN_FILENO), screenIsTerminal_(::isatty(STDOUT_FILENO) == 1),
      screenTakesCursorSequences_(takesCursorSequences(std::getenv("TERM"))),
      escapeWaitMs_(escapeWaitMs(std::getenv("ESCDELAY"))), screen_(STDOUT_FILENO, screenOptions()),
      input_(STDIN_FILENO), typed_(input_, terminal_, screenIsTerminal_ ? &record_ : nullptr, escapeWaitMs_),
      lines_(typed_), keyboard_(input_, escapeWaitMs_), previousOut_(std::cout.rdbuf(&screen_)),
      previousIn_(std::cin.rdbuf(&lines_))
{
    std::cin.tie(&std::cout);
    g_console = this;
    g_failureReported = false;
    // Without a terminal on standard input there are no modes to set and no resume to watch for;
    // the stream buffers alone are in place.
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

Console::~Console()
{
    // Must come before the buffers are put back, since the flush has to reach screen_. The result
    // waits in exit_, whose destructor runs last because it is the first member.
    exit_.failed = outputFailed();
    g_console = nullptr;
    std::cout.rdbuf(previousOut_);
    std::cin.rdbuf(previousIn_);
}

Console::ExitOnOutputFailure::~ExitOnOutputFailure()
{
    if (!failed || g_failureReported)
        return;
    reportStandardOutputFailure();
    std::exit(1);
}

int Console::getch()
{
    std::cout.flush();
    return keyboard_.getch();
}

void Console::clearScreen()
{
    if (screenTakesCursorSequences_)
        std::cout << kClearScreen << std::flush;
    record_.clear();
}

bool Console::outputFailed()
{
    std::cout.flush();
    if (screen_.failed())
        g_failedOutputError = screen_.error();
    return screen_.failed();
}

void Console::redraw()
{
    // A dumb terminal keeps what it shows as a transcript: no screen to draw.
    if (!screenTakesCursorSequences_)
        return;
    const std::string screen = kClearScreen + record_.bytes();
    // Written straight to the descriptor, past screen_, so the repainted bytes are not recorded a
    // second time.
    writeAll(STDOUT_FILENO, screen.data(), screen.size());
    typed_.redraw();
}

void clrscr()
{
    if (::isatty(STDOUT_FILENO) != 1)
        return;
    if (g_console)
        g_console->clearScreen();
    else if (takesCursorSequences(std::getenv("TERM")))
        std::cout << kClearScreen << std::flush;
}

int getch() { return g_console ? g_console->getch() : kEscKey; }

bool standardOutputFailed() { return g_console && g_console->outputFailed(); }

void reportStandardOutputFailure()
{
    if (g_failureReported)
        return;
    g_failureReported = true;
    // When exit_ reports, g_console is already null, so the error number saved by outputFailed is
    // used.
    const int error = g_console ? g_console->outputError() : g_failedOutputError;
    const std::string line = inScreenCharset("Не могу писать в стандартный вывод: ") + std::strerror(error) + "\n";
    writeAll(STDERR_FILENO, line.data(), line.size());
}

std::ostream& operator<<(std::ostream& out, AsTyped text)
{
    const std::ostream::sentry ready(out);
    if (!ready)
        return out;
    auto* screen = dynamic_cast<FdOutputBuf*>(out.rdbuf());
    const auto size = static_cast<std::streamsize>(text.bytes.size());
    // Any other buffer does no conversion of its own here, so a plain sputn is enough; a short
    // write counts as failure.
    const bool written = screen ? screen->putUnconverted(text.bytes.data(), text.bytes.size())
                                : out.rdbuf()->sputn(text.bytes.data(), size) == size;
    if (!written)
        out.setstate(std::ios::badbit);
    return out;
}

}  // namespace platform
