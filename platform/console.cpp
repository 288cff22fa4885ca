#include "console.h"

#include <clocale>
#include <iostream>

#include <langinfo.h>
#include <unistd.h>

#include "cp866.h"

namespace platform {

namespace {

Console* g_console = nullptr;

OutputOptions screenOptions()
{
    std::setlocale(LC_CTYPE, "");
    OutputOptions options;
    options.cp866 = isCp866Codeset(nl_langinfo(CODESET));
    return options;
}

}  // namespace

Console::Console()
    : terminal_(STDIN_FILENO),
      screen_(STDOUT_FILENO, screenOptions()),
      input_(STDIN_FILENO),
      lines_(input_),
      keyboard_(input_, &terminal_),
      previousOut_(std::cout.rdbuf(&screen_)),
      previousIn_(std::cin.rdbuf(&lines_))
{
    std::cin.tie(&std::cout);
    g_console = this;
}

Console::~Console()
{
    std::cout.flush();
    g_console = nullptr;
    std::cout.rdbuf(previousOut_);
    std::cin.rdbuf(previousIn_);
}

int Console::getch()
{
    std::cout.flush();
    return keyboard_.getch();
}

void clrscr()
{
    if (::isatty(STDOUT_FILENO) == 1)
        std::cout << "\x1b[H\x1b[2J" << std::flush;
}

int getch()
{
    return g_console ? g_console->getch() : kEscKey;
}

}  // namespace platform
