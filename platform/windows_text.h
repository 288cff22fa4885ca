// Text between the program's bytes and the wide (UTF-16) strings of the
// Windows API.
#ifndef GAUSSCO1_PLATFORM_WINDOWS_TEXT_H
#define GAUSSCO1_PLATFORM_WINDOWS_TEXT_H

#include <string>
#include <string_view>

namespace platform {

constexpr unsigned kCp866 = 866;
constexpr unsigned kUtf8 = 65001;

// The code page of the bytes the program shows and reads as typed: 866 when
// the screen is in code page 866 (screenIsCp866), else UTF-8.
unsigned screenCodePage();

// Bytes in `codepage` as UTF-16; UTF-8 that is not well formed is read in the
// system's ANSI code page instead, so that every name names some file.
std::wstring wideFromBytes(std::string_view bytes, unsigned codepage);

// UTF-16 as bytes in `codepage` ('?' for a character it lacks).
std::string bytesFromWide(std::wstring_view wide, unsigned codepage);

// The errno value nearest to a Windows error code (GetLastError).
int errnoFromWindowsError(unsigned long error);

}  // namespace platform

#endif
