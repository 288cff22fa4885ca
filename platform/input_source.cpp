/*
 * Serves whole lines and single bytes from one descriptor through one buffer, where the bytes from
 * pos_ up to end_ have been read but not yet taken. Both ways of reading use up that span first
 * and call read() only once it is empty, so they can alternate without losing input. LineInputBuf
 * sits on top of a line source and exposes one line at a time to a stream.
 */
#include "platform/input_source.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

const std::size_t kChunk = std::size_t(64) << 10;

}  // namespace

ByteSource::ByteSource(int fd) : fd_(fd), terminal_(::isatty(fd) == 1), buffer_(kChunk) {}

bool ByteSource::fill()
{
    pos_ = 0;
    end_ = 0;
    if (ended_)
        return false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.data(), static_cast<unsigned>(buffer_.size()));  // 64 KiB
        if (n > 0) {
            end_ = static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // End of input, or an error that ends it all the same.
        if (!terminal_)
            ended_ = true;
        return false;
    }
}

bool ByteSource::takeLine(std::string& line)
{
    line.clear();
    for (;;) {
        // Comes round again when a line spans several reads, so the buffer size does not limit its
        // length. Input that ends without a newline still gives what was gathered.
        if (pos_ == end_ && !fill())
            return !line.empty();
        const char* start = buffer_.data() + pos_;
        const std::size_t available = end_ - pos_;
        const void* nl = std::memchr(start, '\n', available);
        // With "ab\ncd" unread, n is 3 and "cd" stays for the next caller.
        const std::size_t n = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) + 1 : available;
        line.append(start, n);
        pos_ += n;
        if (nl)
            return true;
    }
}

int ByteSource::takeByte()
{
    if (pos_ == end_) {
        if (terminal_) {
            // One byte only: whatever is typed next stays in the terminal.
            pos_ = 0;
            end_ = 0;
            waitForTerminal();
            for (;;) {
                const ssize_t n = ::read(fd_, buffer_.data(), 1);
                if (n == 1) {
                    end_ = 1;
                    break;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                return -1;
            }
        } else if (!fill()) {
            return -1;
        }
    }
    return static_cast<unsigned char>(buffer_[pos_++]);
}

int ByteSource::takeByteIfReady(int wait_ms)
{
    if (pos_ == end_) {
        if (ended_)
            return -1;
        pollfd p{fd_, POLLIN, 0};
        int ready;
        do
            ready = ::poll(&p, 1, terminal_ ? wait_ms : 0);
        while (ready < 0 && errno == EINTR);
        // A pipe closed by its writer also counts as ready; takeByte then meets the end and gives
        // -1.
        if (ready <= 0)
            return -1;
    }
    return takeByte();
}

void ByteSource::watch(int notices, std::function<void()> onNotice)
{
    notices_ = notices;
    onNotice_ = std::move(onNotice);
}

void ByteSource::waitForTerminal()
{
    if (notices_ < 0)
        return;
    for (;;) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {notices_, POLLIN, 0}};
        const int ready = ::poll(p, 2, -1);
        if (ready < 0 && errno != EINTR)
            return;  // the read will tell
        // poll reports this descriptor again while bytes remain in it, so the callback has to read
        // them or the loop spins.
        if (ready > 0 && (p[1].revents & POLLIN))
            onNotice_();
        if (ready > 0 && p[0].revents)
            return;
    }
}

void ByteSource::putBack()
{
    // A failed read leaves pos_ at 0, and then there is nothing to give back.
    if (pos_ > 0)
        --pos_;
}

LineInputBuf::LineInputBuf(LineSource& source) : source_(source) { setg(line_.data(), line_.data(), line_.data()); }

LineInputBuf::int_type LineInputBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!source_.takeLine(line_)) {
        line_.clear();
        setg(line_.data(), line_.data(), line_.data());
        return traits_type::eof();
    }
    // takeLine may have moved the string's storage, so the old get pointers cannot be kept.
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(*gptr());
}

}  // namespace platform
