// Standard input as one byte stream: whole lines for std::cin, single keys
// for getch, fed through a pipe as the program sees piped input.
#include <gtest/gtest.h>

#include <istream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/input_source.h"
#include "platform/keyboard.h"

namespace {

using platform::ByteSource;
using platform::Keyboard;
using platform::LineInputBuf;

// The program's view of a standard input that holds `bytes` and then ends.
class PipedInput {
public:
    explicit PipedInput(const std::string& bytes)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            ADD_FAILURE() << "pipe";
        // Room for the whole input, so that it can be written before reading.
        if (bytes.size() > 60000)
            ::fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(bytes.size() + 4096));
        const char* p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fds[1], p, left);
            if (n <= 0) {
                ADD_FAILURE() << "pipe too small";
                break;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
        fd_ = fds[0];
        source_ = std::make_unique<ByteSource>(fd_);
        lines_ = std::make_unique<LineInputBuf>(*source_);
        cin_ = std::make_unique<std::istream>(lines_.get());
        keyboard_ = std::make_unique<Keyboard>(*source_, platform::kDefaultEscapeWaitMs);
    }
    ~PipedInput() { ::close(fd_); }

    std::istream& cin() { return *cin_; }
    int getch() { return keyboard_->getch(); }
    std::string word()
    {
        std::string s;
        *cin_ >> s;
        return s;
    }

private:
    int fd_ = -1;
    std::unique_ptr<ByteSource> source_;
    std::unique_ptr<LineInputBuf> lines_;
    std::unique_ptr<std::istream> cin_;
    std::unique_ptr<Keyboard> keyboard_;
};

TEST(PipedInputTest, KeysAndNamesInterleaveLineByLine)
{
    PipedInput in("1sys.txt a.txt\nx1y\x1b");
    EXPECT_EQ(in.getch(), '1');
    EXPECT_EQ(in.word(), "sys.txt");
    // The rest of that line stays with cin; keys come after the line.
    EXPECT_EQ(in.getch(), 'x');
    EXPECT_EQ(in.getch(), '1');
    EXPECT_EQ(in.word(), "a.txt");
    EXPECT_EQ(in.getch(), 'y');
    EXPECT_EQ(in.getch(), 27);
    EXPECT_EQ(in.getch(), 27);
}

TEST(PipedInputTest, SecondWordNeedsNoNewLine)
{
    PipedInput in("first second\nthird\n");
    EXPECT_EQ(in.word(), "first");
    EXPECT_EQ(in.word(), "second");
    EXPECT_EQ(in.getch(), 't');  // "third" was never taken as a line
    EXPECT_TRUE(in.cin().good());
}

TEST(PipedInputTest, EmptyLinesBeforeTheNameAreSkipped)
{
    PipedInput in("\n\n   name.txt  \nk");
    EXPECT_EQ(in.word(), "name.txt");
    EXPECT_EQ(in.getch(), 'k');
}

TEST(PipedInputTest, EndOfInputAtTheNameFailsCinForGood)
{
    PipedInput in("1");
    EXPECT_EQ(in.getch(), '1');
    EXPECT_EQ(in.word(), "");
    EXPECT_TRUE(in.cin().fail());
    EXPECT_TRUE(in.cin().eof());
    EXPECT_EQ(in.word(), "");
    EXPECT_TRUE(in.cin().fail());
    EXPECT_EQ(in.getch(), 27);
}

TEST(PipedInputTest, LastLineWithoutNewline)
{
    PipedInput in("1abc");
    EXPECT_EQ(in.getch(), '1');
    EXPECT_EQ(in.word(), "abc");
    EXPECT_FALSE(in.cin().fail());
    EXPECT_EQ(in.word(), "");
    EXPECT_TRUE(in.cin().fail());
}

TEST(PipedInputTest, NamesOfAnyLength)
{
    const std::string name(200000, 'n');
    PipedInput in("1" + name + "\nk");
    EXPECT_EQ(in.getch(), '1');
    EXPECT_EQ(in.word(), name);
    EXPECT_EQ(in.getch(), 'k');
}

TEST(PipedInputTest, SequencesAreDecodedFromThePipe)
{
    PipedInput in("\x1b[A\x1bOP\x1b");
    EXPECT_EQ(in.getch(), 0);
    EXPECT_EQ(in.getch(), 72);
    EXPECT_EQ(in.getch(), 0);
    EXPECT_EQ(in.getch(), 59);
    EXPECT_EQ(in.getch(), 27);
    EXPECT_EQ(in.getch(), 27);
}

TEST(PipedInputTest, SequenceAcrossTheEndOfARead)
{
    // The ESC is the last byte of the first read from the pipe; the rest of
    // the sequence is waiting in the pipe.
    const std::string filler(64 * 1024 - 1, 'a');
    PipedInput in(filler + "\x1b[Dz");
    for (std::size_t i = 0; i < filler.size(); ++i)
        ASSERT_EQ(in.getch(), 'a');
    EXPECT_EQ(in.getch(), 0);
    EXPECT_EQ(in.getch(), 75);
    EXPECT_EQ(in.getch(), 'z');
}

TEST(PipedInputTest, EscBeforeALineKeepsTheLineWhole)
{
    PipedInput in("\x1bname.txt\n");
    EXPECT_EQ(in.getch(), 27);
    EXPECT_EQ(in.word(), "name.txt");
}

}  // namespace
