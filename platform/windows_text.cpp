/*
 * Converts text between bytes and UTF-16 and turns Windows error codes into errno values. Each
 * conversion calls the API once to measure and again to fill a string of exactly that size.
 */
#include "platform/windows_text.h"

#include <cerrno>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/cp866.h"

namespace platform {

unsigned screenCodePage() { return screenIsCp866() ? kCp866 : kUtf8; }

std::wstring wideFromBytes(std::string_view bytes, unsigned codepage)
{
    // The API fails on a length of 0, which would look like malformed UTF-8 below.
    if (bytes.empty())
        return {};
    const int size = static_cast<int>(bytes.size());
    UINT from = codepage;
    // With this flag malformed UTF-8 gives n = 0 instead of replacement characters, which starts
    // the second attempt: the bytes C3 A9 give n = 1, C3 alone gives 0.
    DWORD flags = codepage == kUtf8 ? MB_ERR_INVALID_CHARS : 0;
    int n = MultiByteToWideChar(from, flags, bytes.data(), size, nullptr, 0);
    if (n == 0) {
        from = CP_ACP;
        flags = 0;
        n = MultiByteToWideChar(from, flags, bytes.data(), size, nullptr, 0);
    }
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(from, flags, bytes.data(), size, wide.data(), n);
    return wide;
}

std::string bytesFromWide(std::wstring_view wide, unsigned codepage)
{
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(codepage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    // The length was passed explicitly, so n counts no terminating null: U+00E9 alone gives 2 in
    // UTF-8.
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codepage, 0, wide.data(), size, bytes.data(), n, nullptr, nullptr);
    return bytes;
}

int errnoFromWindowsError(unsigned long error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION: return EACCES;  // a region another handle has locked, as the C runtime says
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    // A code not listed, 0 included, becomes EIO.
    default: return EIO;
    }
}

}  // namespace platform
