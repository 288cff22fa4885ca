// The file names as bytes, the way POSIX takes them.
#include "platform/open_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A name holding a NUL cannot be passed on intact, so it names no file.
bool usableName(const std::string& name) { return name.find('\0') == std::string::npos; }

}  // namespace

int openForReading(const std::string& name)
{
    if (!usableName(name)) {
        errno = EINVAL;
        return -1;
    }
    return ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
}

int readableSize(int fd, long long& size)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))  // a directory opens, but is no data file
        return EISDIR;
    size = S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
    return 0;
}

int openForWriting(const std::string& name)
{
    if (!usableName(name)) {
        errno = EINVAL;
        return -1;
    }
    return ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

bool isSameRegularFile(int fd, const std::string& name)
{
    struct stat by_fd {};
    struct stat by_name {};
    return usableName(name) && ::fstat(fd, &by_fd) == 0 && ::stat(name.c_str(), &by_name) == 0 && S_ISREG(by_fd.st_mode)
        && by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

}  // namespace platform
