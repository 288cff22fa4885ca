#include "platform/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include <unistd.h>

#include "platform/open_file.h"
#include "platform/text_mode.h"

namespace platform {

namespace {

// The descriptor, or -1 with the reason in `error`.
int openForWriting(const std::string& name, int& error)
{
    const int fd = platform::openForWriting(name);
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

ReadAheadChoice readAheadFor(int threads)
{
    ReadAheadChoice choice;
    if (threads >= 8) {
        choice.blocks.workers = 2;
        choice.blocks.slots = 4;  // the block in view, one ready, one for each reader
    }
    return choice;
}

TextInBuf::~TextInBuf()
{
    ahead_.reset();  // its threads read the descriptor
    if (fd_ >= 0 && ownsFd_)
        ::close(fd_);
}

bool TextInBuf::open(const std::string& name)
{
    if (fd_ >= 0)
        return false;
    const int fd = openForReading(name);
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
    long long size = 0;
    if (const int error = readableSize(fd, size)) {
        openError_ = error;
        if (owned)
            ::close(fd);
        return false;
    }
    openError_ = 0;
    fd_ = fd;
    ownsFd_ = owned;
    ended_ = false;
    fileSize_ = size;
    // Read ahead from the start of a file of our own; without the memory or
    // the threads for it, in turn.
    if (owned && readAhead_.blocks.workers > 0 && size > 0 && size >= readAhead_.leastFileBytes) {
        try {
            ahead_ = std::make_unique<ReadAhead>(fd, 0, readAhead_.blocks, size);
        } catch (const std::bad_alloc&) {
        } catch (const std::system_error&) {
        }
    }
    if (!ahead_)
        buffer_.resize(readSize_);
    setg(buffer_.data(), buffer_.data(), buffer_.data());
    return true;
}

// Puts the bytes in view, followed by `more`, at the start of buffer_, and
// gives back the block they were in. The memory comes first: where it runs
// out, the view is as it was.
void TextInBuf::keepInBuffer(const char* more, std::size_t size)
{
    const std::size_t kept = static_cast<std::size_t>(egptr() - gptr());
    if (held_) {
        buffer_.resize(kept + size);
        if (kept > 0)
            std::memcpy(buffer_.data(), gptr(), kept);
        ahead_->release(*held_);
        held_ = nullptr;
    } else {
        const std::size_t offset = kept > 0 ? static_cast<std::size_t>(gptr() - buffer_.data()) : 0;
        if (buffer_.size() < kept + size)
            buffer_.resize(kept + size);
        if (kept > 0 && offset > 0)
            std::memmove(buffer_.data(), buffer_.data() + offset, kept);
        buffer_.resize(kept + size);
    }
    if (size > 0)
        std::memcpy(buffer_.data() + kept, more, size);
    setg(buffer_.data(), buffer_.data(), buffer_.data() + kept + size);
}

bool TextInBuf::readAheadMore()
{
    for (;;) {
        ReadAhead::Block& block = ahead_->next();
        bytesRead_.fetch_add(block.rawBytes, std::memory_order_relaxed);
        if (block.last) {
            ended_ = true;
            readError_ = block.error;
        }
        if (block.size == 0) {  // nothing, or nothing but CRs
            ahead_->release(block);
            if (ended_)
                return false;
            // The block in view holds the slot of a block to come: blocks of
            // nothing but CRs must not make the next one wait for it.
            if (held_)
                keepInBuffer(nullptr, 0);
            continue;
        }
        const std::size_t kept = static_cast<std::size_t>(egptr() - gptr());
        if (kept <= ahead_->gapBytes()) {
            // The usual case: a token cut by the block's end, put in front of the next.
            char* const first = block.data - kept;
            if (kept > 0)
                std::memcpy(first, gptr(), kept);
            setg(first, first, block.data + block.size);
            if (held_)
                ahead_->release(*held_);
            held_ = &block;
        } else {
            keepInBuffer(block.data, block.size);
            ahead_->release(block);
        }
        return true;
    }
}

bool TextInBuf::readMore()
{
    if (fd_ < 0 || ended_)
        return false;
    if (ahead_)
        return readAheadMore();
    // The memory comes first: where it runs out, the view is as it was.
    const std::size_t kept = static_cast<std::size_t>(egptr() - gptr());
    const std::size_t offset = kept > 0 ? static_cast<std::size_t>(gptr() - buffer_.data()) : 0;
    if (buffer_.size() - kept < readSize_)
        buffer_.resize(kept + readSize_);
    char* const base = buffer_.data();
    if (kept > 0 && offset > 0)
        std::memmove(base, base + offset, kept);
    setg(base, base, base + kept);
    for (;;) {
        // At most 1 GiB a call, which any system's read takes.
        const std::size_t room = std::min(buffer_.size() - kept, std::size_t(1) << 30);
        const ssize_t n = ::read(fd_, base + kept, static_cast<unsigned>(room));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                readError_ = errno;
            ended_ = true;
            return false;
        }
        bytesRead_.fetch_add(n, std::memory_order_relaxed);
        const std::size_t got = keepTextModeBytes(base + kept, static_cast<std::size_t>(n), ended_);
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

TextInFile::TextInFile(const std::string& name, std::size_t read_size, const ReadAheadChoice& read_ahead)
    : std::istream(nullptr), buf_(read_size, read_ahead)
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
