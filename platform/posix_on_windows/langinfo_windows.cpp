/*
 * Chooses between two fixed code set names: a console on standard output is asked for its code
 * page, and for other outputs the locale variables decide.
 */
#include <langinfo.h>

#include <cstdlib>
#include <string_view>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/cp866.h"
#include "platform/windows_text.h"

namespace {

// These are writable arrays because nl_langinfo returns a plain char*; being static, they stay
// valid after the call.
char g_cp866[] = "CP866";
char g_utf8[] = "UTF-8";
char g_none[] = "";

// The code set part of a locale name: "ru_RU.CP866@x" gives "CP866".
bool environmentNamesCp866()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset. The first one with a value decides alone: LC_ALL=C
        // gives UTF-8 even with LANG=ru_RU.CP866.
        if (value == nullptr || *value == '\0')
            continue;
        std::string_view locale(value);
        const std::size_t dot = locale.find('.');
        if (dot == std::string_view::npos)
            return false;
        std::string_view codeset = locale.substr(dot + 1);
        return platform::isCp866Codeset(codeset.substr(0, codeset.find('@')));
    }
    return false;
}

}  // namespace

char* nl_langinfo(nl_item item)
{
    if (item != CODESET)
        return g_none;
    DWORD mode = 0;
    // GetConsoleMode succeeds for console handles and fails for files and pipes, which makes it
    // the test.
    const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
    const bool cp866 = console ? GetConsoleOutputCP() == platform::kCp866 : environmentNamesCp866();
    return cp866 ? g_cp866 : g_utf8;
}
