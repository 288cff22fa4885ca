// writeAll on Windows: to a console as UTF-16 unless the console is in code
// page 866 (then the bytes are code page 866 already), and to anything else
// as the bytes themselves, past the C runtime's text mode.
#include <cerrno>
#include <string>

#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/output_buffer.h"
#include "platform/windows_text.h"

namespace platform {

namespace {

constexpr std::size_t kLargestWrite = std::size_t(1) << 16;

bool fail()
{
    errno = errnoFromWindowsError(GetLastError());
    return false;
}

bool writeToConsole(HANDLE console, const char* data, std::size_t size)
{
    const std::wstring wide = wideFromBytes(std::string_view(data, size), kUtf8);
    for (std::size_t done = 0; done < wide.size();) {
        const auto chunk = static_cast<DWORD>(std::min(wide.size() - done, kLargestWrite / 4));
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) || written == 0)
            return fail();
        done += written;
    }
    return true;
}

}  // namespace

bool isTerminal(int fd)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode) && GetConsoleOutputCP() != kCp866)
        return writeToConsole(handle, data, size);
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, data, static_cast<DWORD>(std::min(size, kLargestWrite)), &written, nullptr))
            return fail();
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace platform
