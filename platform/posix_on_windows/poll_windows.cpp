/*
 * Emulates poll() by asking each descriptor for its state without blocking, and repeating the
 * round about every millisecond until one is ready or the time is up.
 */
#include <poll.h>

#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

short readiness(const pollfd& p)
{
    short ready = 0;
    if (p.events & POLLOUT)
        ready |= POLLOUT;
    if (!(p.events & POLLIN))
        return ready;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(p.fd));
    // A descriptor without a system handle counts as ready with POLLHUP, so a wait on it ends at
    // once.
    if (handle == INVALID_HANDLE_VALUE)
        return ready | POLLHUP;
    switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
        DWORD available = 0;
        if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr))
            return ready | POLLIN | POLLHUP;  // the writer has gone: the end is there
        return available > 0 ? ready | POLLIN : ready;
    }
    // A timeout of 0 makes this a test of the handle, not a wait.
    case FILE_TYPE_CHAR: return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0 ? ready | POLLIN : ready;
    default: return ready | POLLIN;
    }
}

}  // namespace

int poll(pollfd* fds, unsigned long count, int timeout_ms)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        int ready = 0;
        for (unsigned long i = 0; i < count; ++i) {
            fds[i].revents = readiness(fds[i]);
            if (fds[i].revents)
                ++ready;
        }
        if (ready > 0 || timeout_ms == 0)
            return ready;
        // The time is checked after a full round, so descriptors are looked at at least once. A
        // negative timeout never expires.
        if (timeout_ms > 0 && GetTickCount64() - start >= static_cast<ULONGLONG>(timeout_ms))
            return 0;
        Sleep(1);
    }
}
