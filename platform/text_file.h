// Data files and the result file in text mode, as on the PC: carriage returns
// are dropped and Ctrl-Z ends the data on reading; line ends become CR LF and
// the text code page 866 on writing.
#ifndef GAUSSCO1_PLATFORM_TEXT_FILE_H
#define GAUSSCO1_PLATFORM_TEXT_FILE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "base/viewable_streambuf.h"
#include "platform/output_buffer.h"
#include "platform/read_ahead.h"

namespace platform {

// A descriptor that a file object uses as it is and leaves open.
struct Descriptor {
    int fd;
};

// When a data file is read ahead: from this size on, in blocks and on threads
// as `blocks` says (tests make them tiny; workers 0 reads every file in turn).
struct ReadAheadChoice {
    long long leastFileBytes = 32ll << 20;
    ReadAhead::Options blocks;
};

// The read-ahead of a run on `threads` threads, which the parse shares with
// the readers. From eight on, two of them read: one thread takes about 2 ms
// for a block (its read and text-mode scan), longer than the parse of it on
// the rest. Below eight, the second reader's core is worth more to the parse.
ReadAheadChoice readAheadFor(int threads);

// The stream buffer of a text file being read, filled by large read() calls
// with the CR bytes already removed and the data cut at the first byte 26.
// A large regular file opened by name is read ahead instead (ReadAhead): its
// blocks come in read already, and the view is one of them, with the bytes
// kept from before copied in front of it.
//
// Besides the usual istream use, a parser can work on the buffer directly:
//
//   TextInBuf& buf = file.buffer();
//   for (;;) {
//       std::string_view text = buf.available();   // not yet consumed
//       ... parse, stopping before a token that may go on past text's end ...
//       buf.consume(bytes_used);
//       if (need_more && !buf.readMore()) break;    // end of the data
//   }
//
// readMore keeps the unconsumed bytes, moved to the start of the buffer, and
// appends further data behind them (the buffer grows if they fill it), so a
// token cut by the end of one read becomes whole. Views and pointers taken
// before readMore are invalid after it. The istream reading and the direct
// use may be mixed: both consume the same get area. The matrix reader uses
// the same access through ViewableStreambuf (view, consume, refill).
class TextInBuf : public ViewableStreambuf {
public:
    static constexpr std::size_t kReadSize = std::size_t(1) << 20;

    TextInBuf() = default;
    // Reads of `read_size` bytes at a time (fuzz targets make it tiny).
    explicit TextInBuf(std::size_t read_size, const ReadAheadChoice& read_ahead = {})
        : readSize_(read_size < 1 ? 1 : read_size), readAhead_(read_ahead)
    {
    }
    ~TextInBuf() override;
    TextInBuf(const TextInBuf&) = delete;
    TextInBuf& operator=(const TextInBuf&) = delete;

    // Read only; false when the file is missing, unreadable or a directory.
    bool open(const std::string& name);
    // The descriptor as it is, from where it stands (a pipe, a socket, a file
    // read from an offset), left open at the end; false for a directory.
    bool openDescriptor(int fd);
    bool isOpen() const { return fd_ >= 0; }
    // The descriptor read, or -1 before open.
    int descriptor() const { return fd_; }
    // Why open failed, as an errno value taken when it did; 0 once open.
    int openError() const { return openError_; }

    // The bytes read but not yet consumed (the same as view()).
    std::string_view available() const { return view(); }
    // Appends more data behind the unconsumed bytes; false when none came
    // because the data has ended (end of file, a Ctrl-Z, or a read error).
    bool readMore();
    // Whether the file is being read ahead.
    bool readsAhead() const { return ahead_ != nullptr; }
    bool refill() override { return readMore(); }
    int threadsReading() const override { return ahead_ ? ahead_->workers() : 0; }

    // The errno of the read that failed and so ended the data; 0 if none did.
    int readError() const { return readError_; }

    // At most how many bytes are left: those in view and what the file's size
    // leaves unread. Not known (SIZE_MAX) for a pipe or a terminal, or a file
    // that gives its size as 0 (as those of /proc do).
    std::size_t mostBytesLeft() const
    {
        if (fileSize_ <= 0)
            return SIZE_MAX;
        const long long unread = fileSize_ - bytesRead_.load(std::memory_order_relaxed);
        return view().size() + static_cast<std::size_t>(unread > 0 ? unread : 0);
    }

    // The share of the file read so far, 0 to 1 (0 when its size is not
    // known); safe to call from another thread, for a progress display.
    double shareRead() const
    {
        return fileSize_ > 0
            ? static_cast<double>(bytesRead_.load(std::memory_order_relaxed)) / static_cast<double>(fileSize_)
            : 0.0;
    }

protected:
    int_type underflow() override;

private:
    bool take(int fd, bool owned);
    bool readAheadMore();
    void keepInBuffer(const char* more, std::size_t size);

    std::size_t readSize_ = kReadSize;
    ReadAheadChoice readAhead_;
    int fd_ = -1;
    bool ownsFd_ = false;
    int openError_ = 0;
    bool ended_ = false;
    int readError_ = 0;
    std::vector<char> buffer_;
    long long fileSize_ = 0;
    std::atomic<long long> bytesRead_{0};
    std::unique_ptr<ReadAhead> ahead_;
    ReadAhead::Block* held_ = nullptr;  // the block in view, or none: the view is in buffer_
};

// A data file read in text mode. The stream is failed from the start when
// the file cannot be opened; the name is used as typed, relative to the
// current directory unless it holds a path.
class TextInFile : public std::istream {
public:
    explicit TextInFile(const std::string& name, std::size_t read_size = TextInBuf::kReadSize,
                        const ReadAheadChoice& read_ahead = {});
    explicit TextInFile(Descriptor fd);
    bool is_open() const { return buf_.isOpen(); }
    int openError() const { return buf_.openError(); }
    TextInBuf& buffer() { return buf_; }

private:
    TextInBuf buf_;
};

// The result file written in text mode: created, or truncated when it exists;
// every '\n' goes out as CR LF and the UTF-8 text as code page 866. The
// stream is failed from the start when the file cannot be created or opened
// for writing, and gets badbit when a write fails (a full disk); std::endl
// writes the line to the file.
class TextOutFile : public std::ostream {
public:
    explicit TextOutFile(const std::string& name);
    explicit TextOutFile(Descriptor fd);
    bool is_open() const { return fd_ >= 0; }
    // Why the file could not be created, or why a write to it failed: errno
    // values taken when they did; 0 while nothing has failed.
    int openError() const { return openError_; }
    int writeError() const { return buf_.error(); }

private:
    int openError_ = 0;
    int fd_;
    FdOutputBuf buf_;
};

}  // namespace platform

#endif
