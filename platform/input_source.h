// Standard input as one byte stream, shared by the line reader behind
// std::cin and by the key reader behind getch, so that neither ever takes
// bytes that belong to the other.
#ifndef GAUSSCO1_PLATFORM_INPUT_SOURCE_H
#define GAUSSCO1_PLATFORM_INPUT_SOURCE_H

#include <cstddef>
#include <functional>
#include <streambuf>
#include <string>
#include <vector>

namespace platform {

// Where the lines for std::cin come from.
class LineSource {
public:
    virtual ~LineSource() = default;
    // The next whole line, through its '\n' (or what remains at the end of the
    // input) replaces `line`. False when the input is at its end.
    virtual bool takeLine(std::string& line) = 0;
    // Whether the lines are typed at a terminal (and so read as a shell reads
    // words, see readName).
    virtual bool isTerminal() const { return false; }
};

// The bytes of one descriptor (fd 0 in the program, a pipe in tests), held in
// one buffer.
//
// A terminal is read as it hands its input over: a line at Enter while it is
// in its normal (canonical) mode, and one byte per read() for keys, so that a
// key read never swallows what is typed after it. Any other descriptor is read
// in large chunks. The end of a terminal's input (Ctrl-D) is reported to the
// read it ends only; the end of any other input is final.
class ByteSource : public LineSource {
public:
    explicit ByteSource(int fd);  // the descriptor stays open afterwards
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    int fd() const { return fd_; }
    bool isTerminal() const override { return terminal_; }

    bool takeLine(std::string& line) override;
    // The next byte (0..255), waiting for it; -1 at the end of the input.
    int takeByte();
    // The next byte if it is there: already read, or readable now on a pipe,
    // or arriving within wait_ms on a terminal; -1 otherwise.
    int takeByteIfReady(int wait_ms);
    // Gives back the byte that the last takeByte/takeByteIfReady returned.
    void putBack();

    // While takeByte waits on a terminal, a byte arriving on `notices` (a
    // non-blocking descriptor) runs `onNotice`, and the wait goes on.
    void watch(int notices, std::function<void()> onNotice);

private:
    bool fill();  // one read() into the empty buffer; false when it got nothing
    void waitForTerminal();

    int fd_;
    bool terminal_;
    bool ended_ = false;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    int notices_ = -1;
    std::function<void()> onNotice_;
};

// The stream buffer behind std::cin: each underflow takes the next whole line
// from the line source, as a terminal hands over a typed line. What a read
// leaves of that line stays here for the next extraction; once the source is
// at its end, underflow reports the end (and the stream stays failed).
class LineInputBuf : public std::streambuf {
public:
    explicit LineInputBuf(LineSource& source);

    bool typedAtTerminal() const { return source_.isTerminal(); }

protected:
    int_type underflow() override;

private:
    LineSource& source_;
    std::string line_;
};

}  // namespace platform

#endif
