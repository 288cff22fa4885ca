#include "platform/standard_descriptors.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

void fillClosedStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lower numbers are open by now, so the lowest free one is fd.
        const int filler = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (filler >= 0 && filler != fd)
            ::close(filler);
    }
}

}  // namespace platform
