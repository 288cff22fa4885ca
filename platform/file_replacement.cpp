// The end of a file written whole, the same on every system.
#include "platform/file_replacement.h"

#include <cerrno>

#include <unistd.h>

namespace platform {

FileReplacement::~FileReplacement() { discard(); }

int FileReplacement::finish()
{
    if (fd_ < 0)
        return EBADF;
    int error = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    if (aside_ && error == 0)
        error = moveIntoPlace();
    if (error != 0)
        discard();
    aside_.reset();
    return error;
}

void FileReplacement::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (aside_)
        removeTemporary();
    aside_.reset();
}

}  // namespace platform
