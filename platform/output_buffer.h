// An output stream buffer over a file descriptor: the screen (fd 1) and the
// result file are both written through it.
#ifndef GAUSSCO1_PLATFORM_OUTPUT_BUFFER_H
#define GAUSSCO1_PLATFORM_OUTPUT_BUFFER_H

#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/cp866.h"
#include "platform/screen_record.h"

namespace platform {

struct OutputOptions {
    bool cp866 = false;   // convert the UTF-8 text to code page 866
    bool crlf = false;    // every '\n' goes out as CR LF
    bool ownsFd = false;  // close the descriptor on destruction
    std::size_t bufferSize = std::size_t(1) << 20;
};

// Collects the text in a large buffer and hands it to write() in whole
// buffers, at every flush (std::endl, std::flush) and whenever the buffer is
// full. A write that fails makes sync/overflow report failure, so the stream
// gets badbit; after that the buffer writes nothing more, even if the stream
// state is cleared. In UTF-8 mode the bytes go out untouched; in CP866 mode a
// chunk of pure ASCII is written as it is, the rest goes through the encoder.
class FdOutputBuf : public std::streambuf {
public:
    FdOutputBuf(int fd, const OutputOptions& options);
    ~FdOutputBuf() override;  // writes what is left, closes an owned fd
    FdOutputBuf(const FdOutputBuf&) = delete;
    FdOutputBuf& operator=(const FdOutputBuf&) = delete;

    bool failed() const { return failed_; }
    // The errno of the write that failed, taken as it failed; 0 while none
    // has.
    int error() const { return error_; }

    // Writes what is held, a character the text ended inside included;
    // false when a write has failed.
    bool finish() { return drain() && finishEncoding(); }

    // Every byte written from now on is also appended to `record` (null: no
    // longer).
    void recordTo(ScreenRecord* record) { record_ = record; }

    int descriptor() const { return fd_; }

    // While held, a flush writes nothing: the text goes out whenever the
    // buffer is full, and at the first flush after the hold ends.
    void holdFlushes(bool hold) { flushesHeld_ = hold; }
    bool flushesHeld() const { return flushesHeld_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool drain();  // writes out the put area and empties it
    bool send(const char* data, std::size_t size);
    bool finishEncoding();  // writes a character the text ended inside

    int fd_;
    bool ownsFd_;
    bool crlf_;
    std::unique_ptr<Cp866Encoder> encoder_;  // null in UTF-8 mode
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::string encoded_;  // reused between drains
    std::string lines_;    // reused between drains (CR LF form)
    bool failed_ = false;
    int error_ = 0;
    ScreenRecord* record_ = nullptr;
    bool flushesHeld_ = false;
};

// While it lives, the flushes of a long text written to `out` (a matrix's
// lines, each flushed) do not each make a write where nobody watches the
// lines come, a file or a pipe: the text goes out in whole buffers, and all
// of it when this ends. On a terminal, and on a stream that is no
// FdOutputBuf, every flush is made as before. The bytes are the same.
class FlushesHeld {
public:
    explicit FlushesHeld(std::ostream& out);
    ~FlushesHeld();  // writes what was held; badbit on out where that fails
    FlushesHeld(const FlushesHeld&) = delete;
    FlushesHeld& operator=(const FlushesHeld&) = delete;

private:
    std::ostream& out_;
    FdOutputBuf* held_ = nullptr;  // null: nothing held
};

// Whether the descriptor is a terminal (on Windows: a console).
bool isTerminal(int fd);

// Writes all of [data, data + size) to fd, retrying after signals and short
// writes; false when the descriptor refuses, with errno saying why.
bool writeAll(int fd, const char* data, std::size_t size);

// Writes the UTF-8 text to fd through an FdOutputBuf that holds all of it, as
// code page 866 when cp866: in one write() call where the descriptor takes
// it, so that lines written by several threads never mix. Returns 0, or the
// errno of the write that failed.
int writeText(int fd, std::string_view text, bool cp866);

}  // namespace platform

#endif
