/*
 * Characters gather in one buffer; drain() empties it through the optional code page encoder into
 * send(), which widens line ends, writes the bytes and records them. A character split between two
 * drains waits in the encoder, so finishEncoding() has to follow the last drain(). After the first
 * failed write, later text is dropped and failure is reported.
 */
#include "platform/output_buffer.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace platform {

int writeText(int fd, std::string_view text, bool cp866)
{
    OutputOptions options;
    options.cp866 = cp866;
    // With room for exactly the text, sputn fills the buffer without overflowing, and finish()
    // drains it once. An empty text gets a capacity of 1 and writes nothing.
    options.bufferSize = text.size();
    FdOutputBuf out(fd, options);
    out.sputn(text.data(), static_cast<std::streamsize>(text.size()));
    out.finish();
    return out.error();
}

FdOutputBuf::FdOutputBuf(int fd, const OutputOptions& options)
    : fd_(fd), ownsFd_(options.ownsFd), crlf_(options.crlf),
      encoder_(options.cp866 ? std::make_unique<Cp866Encoder>() : nullptr),
      capacity_(options.bufferSize > 0 ? options.bufferSize : 1),
      buffer_(std::make_unique_for_overwrite<char[]>(capacity_))
{
    setp(buffer_.get(), buffer_.get() + capacity_);
}

FdOutputBuf::~FdOutputBuf()
{
    drain();
    finishEncoding();
    if (ownsFd_ && fd_ >= 0)
        ::close(fd_);
}

bool FdOutputBuf::finishEncoding()
{
    if (!encoder_ || !encoder_->holdsPartial())
        return !failed_;
    std::string rest;
    encoder_->finish(rest);
    return send(rest.data(), rest.size());
}

FdOutputBuf::int_type FdOutputBuf::overflow(int_type c)
{
    if (!drain())
        return traits_type::eof();
    // An eof argument stores nothing; any other character takes the first place of the emptied
    // buffer, which exists because the capacity is at least 1.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int FdOutputBuf::sync()
{
    if (flushesHeld_)
        return failed_ ? -1 : 0;
    return drain() ? 0 : -1;
}

FlushesHeld::FlushesHeld(std::ostream& out) : out_(out)
{
    auto* buf = dynamic_cast<FdOutputBuf*>(out.rdbuf());
    // A nested object finds the hold already set and keeps held_ null, so the outer one alone ends
    // it.
    if (buf && !buf->flushesHeld() && buf->descriptor() >= 0 && !isTerminal(buf->descriptor())) {
        held_ = buf;
        held_->holdFlushes(true);
    }
}

FlushesHeld::~FlushesHeld()
{
    if (!held_)
        return;
    // The hold must end first, as sync() writes nothing while it is on.
    held_->holdFlushes(false);
    // Past the stream's sentry: what was held goes out even where the
    // stream's state says fail.
    if (held_->pubsync() != 0)
        out_.setstate(std::ios::badbit);
}

bool FdOutputBuf::drain()
{
    const char* data = pbase();
    std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.get(), buffer_.get() + capacity_);
    if (failed_)
        return false;
    if (size == 0)
        return true;
    // While the encoder holds part of a character, even pure ASCII goes through it, or the new
    // text would overtake those bytes.
    if (encoder_ && (encoder_->holdsPartial() || asciiPrefixLength(data, size) != size)) {
        encoded_.clear();
        encoder_->encode(data, size, encoded_);
        data = encoded_.data();
        size = encoded_.size();
    }
    return send(data, size);
}

bool FdOutputBuf::send(const char* data, std::size_t size)
{
    if (failed_)
        return false;
    // The 3 bytes a, LF, b leave as the 4 bytes a, CR, LF, b, and the record gets this longer
    // form.
    if (crlf_) {
        lines_.clear();
        const char* const end = data + size;
        while (data < end) {
            const void* nl = std::memchr(data, '\n', static_cast<std::size_t>(end - data));
            const char* stop = nl ? static_cast<const char*>(nl) : end;
            lines_.append(data, stop);
            if (!nl)
                break;
            lines_ += "\r\n";
            data = stop + 1;
        }
        data = lines_.data();
        size = lines_.size();
    }
    if (!writeAll(fd_, data, size)) {
        failed_ = true;
        error_ = errno;
    } else if (record_) {
        record_->append(data, size);
    }
    return !failed_;
}

}  // namespace platform
