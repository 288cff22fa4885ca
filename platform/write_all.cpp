// writeAll on a POSIX descriptor.
#include "platform/output_buffer.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace platform {

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor shared with someone who made it non-blocking.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, -1);
        } else {
            if (n == 0)  // nothing written and no error said: the device's
                errno = EIO;
            return false;
        }
    }
    return true;
}

}  // namespace platform
