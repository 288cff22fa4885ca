/*
 * Rebuilds the argument list from the UTF-16 command line, converted to the screen's code page.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "platform/arguments.h"
#include "platform/windows_text.h"

namespace platform {

Arguments::Arguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        strings_.assign(argv, argv + argc);
    } else {
        const unsigned codepage = screenCodePage();
        for (int i = 0; i < count; ++i)
            strings_.push_back(bytesFromWide(wide[i], codepage));
        LocalFree(wide);
    }
    // Pointers are taken only after strings_ has stopped growing: a reallocation can move short
    // strings and leave earlier pointers dangling.
    for (std::string& s : strings_)
        pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
}

}  // namespace platform
