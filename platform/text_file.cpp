#include "platform/text_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char kCtrlZ = 26;

// Removes the CR bytes of [data, data + size) in place; returns the new size.
std::size_t dropCarriageReturns(char* data, std::size_t size)
{
    char* cr = static_cast<char*>(std::memchr(data, '\r', size));
    if (!cr)
        return size;
    char* out = cr;
    const char* in = cr + 1;
    const char* const end = data + size;
    while (in < end) {
        const void* next = std::memchr(in, '\r', static_cast<std::size_t>(end - in));
        const char* stop = next ? static_cast<const char*>(next) : end;
        const std::size_t n = static_cast<std::size_t>(stop - in);
        std::memmove(out, in, n);
        out += n;
        in = stop + 1;
    }
    return static_cast<std::size_t>(out - data);
}

// A name holding a NUL cannot be passed on intact, so it names no file.
bool usableName(const std::string& name) { return name.find('\0') == std::string::npos; }

// The descriptor, or -1 with the reason in `error`.
int openForWriting(const std::string& name, int& error)
{
    if (!usableName(name)) {
        error = EINVAL;
        return -1;
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    error = fd < 0 ? errno : 0;
    return fd;
}

OutputOptions resultFileOptions(bool owned)
{
    OutputOptions options;
    options.cp866 = true;
    options.crlf = true;
    options.ownsFd = owned;
    options.bufferSize = std::size_t(64) << 10;
    return options;
}

}  // namespace

TextInBuf::~TextInBuf()
{
    if (fd_ >= 0 && ownsFd_)
        ::close(fd_);
}

bool TextInBuf::open(const std::string& name)
{
    if (fd_ >= 0)
        return false;
    if (!usableName(name)) {
        openError_ = EINVAL;
        return false;
    }
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        openError_ = errno;
        return false;
    }
    return take(fd, true);
}

bool TextInBuf::openDescriptor(int fd)
{
    if (fd_ >= 0)
        return false;
    return take(fd, false);
}

bool TextInBuf::take(int fd, bool owned)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // A directory opens, but is no data file.
        openError_ = S_ISDIR(st.st_mode) ? EISDIR : errno;
        if (owned)
            ::close(fd);
        return false;
    }
    openError_ = 0;
    fd_ = fd;
    ownsFd_ = owned;
    ended_ = false;
    fileSize_ = S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
    buffer_.resize(kReadSize);
    setg(buffer_.data(), buffer_.data(), buffer_.data());
    return true;
}

bool TextInBuf::readMore()
{
    if (fd_ < 0 || ended_)
        return false;
    std::size_t kept = static_cast<std::size_t>(egptr() - gptr());
    if (kept > 0 && gptr() != buffer_.data())
        std::memmove(buffer_.data(), gptr(), kept);
    if (buffer_.size() - kept < kReadSize)
        buffer_.resize(kept + kReadSize);
    char* const base = buffer_.data();
    setg(base, base, base + kept);
    for (;;) {
        const ssize_t n = ::read(fd_, base + kept, buffer_.size() - kept);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                readError_ = errno;
            ended_ = true;
            return false;
        }
        bytesRead_.fetch_add(n, std::memory_order_relaxed);
        std::size_t got = static_cast<std::size_t>(n);
        if (const void* z = std::memchr(base + kept, kCtrlZ, got)) {
            got = static_cast<std::size_t>(static_cast<const char*>(z) - (base + kept));
            ended_ = true;
        }
        got = dropCarriageReturns(base + kept, got);
        if (got > 0) {
            setg(base, base, base + kept + got);
            return true;
        }
        if (ended_)
            return false;
        // A chunk of nothing but CRs: read on.
    }
}

TextInBuf::int_type TextInBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!readMore())
        return traits_type::eof();
    return traits_type::to_int_type(*gptr());
}

TextInFile::TextInFile(const std::string& name) : std::istream(nullptr)
{
    rdbuf(&buf_);
    if (!buf_.open(name))
        setstate(std::ios::failbit);
}

TextInFile::TextInFile(Descriptor fd) : std::istream(nullptr)
{
    rdbuf(&buf_);
    if (!buf_.openDescriptor(fd.fd))
        setstate(std::ios::failbit);
}

TextOutFile::TextOutFile(const std::string& name)
    : std::ostream(nullptr), fd_(openForWriting(name, openError_)), buf_(fd_, resultFileOptions(true))
{
    rdbuf(&buf_);
    if (fd_ < 0)
        setstate(std::ios::failbit);
}

TextOutFile::TextOutFile(Descriptor fd) : std::ostream(nullptr), fd_(fd.fd), buf_(fd_, resultFileOptions(false))
{
    rdbuf(&buf_);
}

}  // namespace platform
