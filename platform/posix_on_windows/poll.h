// poll() for the descriptors the console layer waits on, on Windows: pipes
// (readable when bytes or their end are there), files (always readable) and
// consoles (readable when an input event waits); every descriptor is
// writable.
#ifndef GAUSSCO1_PLATFORM_POSIX_ON_WINDOWS_POLL_H
#define GAUSSCO1_PLATFORM_POSIX_ON_WINDOWS_POLL_H

struct pollfd {
    int fd;
    short events;
    short revents;
};

constexpr short POLLIN = 0x1;
constexpr short POLLOUT = 0x4;
constexpr short POLLHUP = 0x10;

int poll(pollfd* fds, unsigned long count, int timeout_ms);

#endif
