// readAt with pread.
#include "platform/read_at.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace platform {

long long readAt(int fd, char* data, std::size_t size, long long offset)
{
    // At most 1 GiB a call, which any system's read takes.
    const std::size_t most = std::min(size, std::size_t(1) << 30);
    for (;;) {
        const ssize_t n = ::pread(fd, data, most, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

}  // namespace platform
