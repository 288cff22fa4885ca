/*
 * Swaps the buffers of std::cout and std::cin for those of a ConsoleParts object while a Console
 * lives; the free functions reach that Console through g_console. The error number and the
 * reported flag are kept at file level, because the report may come after the parts are destroyed.
 */
#include "platform/console.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/console_parts.h"
#include "platform/cp866.h"

namespace platform {

namespace {

const int kStandardError = 2;

Console* g_console = nullptr;
int g_failedOutputError = 0;  // kept for a report after the console is gone
bool g_failureReported = false;

std::unique_ptr<ConsoleParts> partsInLocale()
{
    // Comes first, so the parts are built with the locale's character set already taken.
    takeCharsetFromLocale();
    return makeConsoleParts();
}

}  // namespace

OutputOptions screenOutputOptions()
{
    OutputOptions options;
    options.cp866 = screenIsCp866();
    return options;
}

Console::Console()
    : parts_(partsInLocale()), previousOut_(std::cout.rdbuf(&parts_->screen())),
      previousIn_(std::cin.rdbuf(&parts_->lines()))
{
    std::cin.tie(&std::cout);
    g_console = this;
    g_failureReported = false;
}

Console::~Console()
{
    // Must precede the lines below: the flush has to go through the buffer in parts_, which
    // std::cout still uses here.
    exit_.failed = outputFailed();
    g_console = nullptr;
    std::cout.rdbuf(previousOut_);
    std::cin.rdbuf(previousIn_);
}

// Runs after parts_ is destroyed, since exit_ is declared first; std::exit would not unwind main's
// locals.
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
    return parts_->getch();
}

void Console::clearScreen() { parts_->clearScreen(); }

int Console::outputError() const { return parts_->screen().error(); }

bool Console::outputFailed()
{
    std::cout.flush();
    FdOutputBuf& screen = parts_->screen();
    if (screen.failed())
        g_failedOutputError = screen.error();
    return screen.failed();
}

void clrscr()
{
    if (g_console)
        g_console->clearScreen();
    else
        clearScreenAlone();
}

int getch() { return g_console ? g_console->getch() : kEscKey; }

bool standardOutputFailed() { return g_console && g_console->outputFailed(); }

void reportStandardOutputFailure()
{
    if (g_failureReported)
        return;
    g_failureReported = true;
    // From ~ExitOnOutputFailure g_console is already null, so the number saved by outputFailed is
    // used.
    const int error = g_console ? g_console->outputError() : g_failedOutputError;
    const std::string line = inScreenCharset("Не могу писать в стандартный вывод: ") + std::strerror(error) + "\n";
    writeAll(kStandardError, line.data(), line.size());
}

}  // namespace platform
