// readAt on Windows: ReadFile at the offset an OVERLAPPED gives, which a
// handle opened for synchronous use reads in place of its own position.
#include <algorithm>
#include <cerrno>

#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/read_at.h"
#include "platform/windows_text.h"

namespace platform {

long long readAt(int fd, char* data, std::size_t size, long long offset)
{
    const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (file == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<unsigned long long>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
    DWORD got = 0;
    const DWORD most = static_cast<DWORD>(std::min(size, std::size_t(1) << 30));
    if (ReadFile(file, data, most, &got, &at))
        return got;
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF)
        return 0;
    errno = errnoFromWindowsError(error);
    return -1;
}

}  // namespace platform
