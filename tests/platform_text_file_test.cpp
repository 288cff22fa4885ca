// Data files and the result file in text mode.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/output_buffer.h"
#include "platform/text_file.h"
#include "tests/case_name.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::TextInBuf;
using platform::TextInFile;
using platform::TextOutFile;

class TextFileTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir() / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        return temp_.write(name, bytes).string();
    }
    std::string read(const std::string& name) const { return temp_.read(name); }
    const fs::path& dir() const { return temp_.path(); }
    // "result.txt" made a link to /dev/full, where every write fails with
    // ENOSPC; false where there is none.
    bool resultFileOnAFullDisk() const
    {
        if (!fs::exists("/dev/full"))
            return false;
        fs::create_symlink("/dev/full", dir() / "result.txt");
        return true;
    }

private:
    TempDir temp_;
};

std::string readAll(TextInFile& in) { return std::string(std::istreambuf_iterator<char>(in), {}); }

// The ways a file is read: in turn, and read ahead in blocks so small that
// every case crosses several, with room in front of each for none, a few or
// many kept bytes, on one worker or several at once.
struct ReadMode {
    const char* name;
    platform::ReadAheadChoice choice;
};

platform::ReadAheadChoice readAhead(std::size_t block, std::size_t gap, int slots, int workers)
{
    platform::ReadAheadChoice choice;
    choice.leastFileBytes = 0;
    choice.blocks.blockBytes = block;
    choice.blocks.gapBytes = gap;
    choice.blocks.slots = slots;
    choice.blocks.workers = workers;
    return choice;
}

platform::ReadAheadChoice readInTurn()
{
    platform::ReadAheadChoice choice;
    choice.blocks.workers = 0;
    return choice;
}

const ReadMode kReadModes[] = {
    {"InTurn", readInTurn()},
    {"AheadOneByteBlocks", readAhead(1, 0, 2, 1)},
    {"AheadThreeByteBlocksThreeWorkers", readAhead(3, 2, 4, 3)},
    {"AheadOddBlocksRoomyGap", readAhead(4093, 64, 3, 2)},
};

// ---- Reading --------------------------------------------------------------

struct InCase {
    const char* name;
    std::string bytes;
    std::string data;  // what the program reads
};

std::ostream& operator<<(std::ostream& os, const InCase& c) { return os << c.name; }

class TextInFileTest : public TextFileTest, public ::testing::WithParamInterface<InCase> {};

TEST_P(TextInFileTest, DropsCarriageReturnsAndEndsAtCtrlZ)
{
    const std::string name = write("data.txt", GetParam().bytes);
    for (const ReadMode& mode : kReadModes) {
        TextInFile in(name, TextInBuf::kReadSize, mode.choice);
        ASSERT_FALSE(in.fail()) << mode.name;
        EXPECT_EQ(readAll(in), GetParam().data) << mode.name;
    }
}

const InCase kInCases[] = {
    {"LfLines", "2\n2 1 3\n1 3 5\n", "2\n2 1 3\n1 3 5\n"},
    {"CrLfLinesAndTrailingCtrlZ", "2\r\n2 1 3\r\n1 3 5\r\n\x1a", "2\n2 1 3\n1 3 5\n"},
    {"CtrlZInTheMiddleEndsTheData",
     "2\n2 1\x1a"
     "3\n1 3 5\n",
     "2\n2 1"},
    {"LoneCarriageReturns", "a\rb\r\r", "ab"},
    {"CtrlZFirst",
     "\x1a"
     "1 2",
     ""},
    {"CrLfCutByEveryBlock", "12\r\n\r\n345\r\r\r\r\r\r\r6\r\n", "12\n\n3456\n"},
    {"CtrlZAfterManyBlocks",
     "0123456789abcdefghij\r\n\x1a"
     "after\x1a",
     "0123456789abcdefghij\n"},
    {"Empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Files, TextInFileTest, ::testing::ValuesIn(kInCases), CaseName());

TEST_F(TextFileTest, DosFileReadsLikeTheUnixFile)
{
    TextInFile dos(write("dos.txt", "2\r\n2 1 3\r\n1 3 5\r\n\x1a"));
    TextInFile unix_file(write("unix.txt", "2\n2 1 3\n1 3 5\n"));
    int count = 0;
    dos >> count;
    EXPECT_EQ(count, 2);
    double a = 0, b = 0, c = 0;
    dos >> a >> b >> c;
    EXPECT_EQ(c, 3.0);
    std::string dos_rest = readAll(dos);
    unix_file >> count >> a >> b >> c;
    EXPECT_EQ(dos_rest, readAll(unix_file));
}

TEST_F(TextFileTest, LargeFileAcrossReads)
{
    std::string bytes;
    std::string data;
    for (int i = 0; bytes.size() < 3 * TextInBuf::kReadSize; ++i) {
        const std::string line = std::to_string(i) + " 1.25 -3e4";
        bytes += line + "\r\n";
        data += line + "\n";
    }
    bytes += std::string(TextInBuf::kReadSize + 10, '\r');  // a read of nothing but CRs
    bytes +=
        "tail\r\n\x1a"
        "after";
    data += "tail\n";
    const std::string name = write("big.txt", bytes);

    const ReadMode modes[] = {
        kReadModes[0],
        {"AheadInLargeBlocks", readAhead(TextInBuf::kReadSize / 3, 16, 3, 2)},
    };
    for (const ReadMode& mode : modes) {
        TextInFile in(name, TextInBuf::kReadSize, mode.choice);
        EXPECT_EQ(in.buffer().readsAhead(), mode.choice.blocks.workers > 0) << mode.name;
        EXPECT_EQ(readAll(in), data) << mode.name;

        // The direct view: keep a few bytes unconsumed at every refill (fewer
        // than fit in front of a block read ahead, and more); they come back
        // first, followed by the next data. Never fewer bytes are left than
        // mostBytesLeft says at most.
        for (const std::size_t keep : {std::size_t(7), std::size_t(40000)}) {
            TextInFile direct(name, TextInBuf::kReadSize, mode.choice);
            TextInBuf& buf = direct.buffer();
            std::string seen;
            while (buf.readMore()) {
                const std::string_view text = buf.available();
                ASSERT_EQ(data.compare(seen.size(), text.size(), text), 0) << mode.name << " keep " << keep;
                ASSERT_GE(buf.mostBytesLeft(), data.size() - seen.size()) << mode.name << " keep " << keep;
                if (text.size() <= keep)
                    continue;
                seen.append(text.substr(0, text.size() - keep));
                buf.consume(text.size() - keep);
            }
            seen.append(buf.available());
            EXPECT_EQ(seen, data) << mode.name << " keep " << keep;
        }
    }
}

// Only a file opened by name is read ahead: a descriptor given is read in
// turn, from where it stands, and left there for its owner.
TEST_F(TextFileTest, DescriptorIsReadInTurn)
{
    const std::string name = write("data.txt", "skip 1 2 3");
    const int fd = ::open(name.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
    {
        TextInFile in(platform::Descriptor{fd});
        EXPECT_FALSE(in.buffer().readsAhead());
        EXPECT_EQ(readAll(in), "1 2 3");
    }
    EXPECT_EQ(::close(fd), 0);
}

TEST_F(TextFileTest, NamesThatCannotBeOpened)
{
    fs::create_directory(dir() / "folder");
    for (const std::string& name :
         {path("missing.txt"), path("folder"), std::string(""), path("folder/none/x.txt"), std::string("a\0b", 3)}) {
        TextInFile in(name);
        EXPECT_TRUE(in.fail()) << name;
        EXPECT_FALSE(in.is_open()) << name;
    }
}

TEST_F(TextFileTest, RelativeNameIsInTheCurrentDirectory)
{
    write("here.txt", "5");
    const fs::path old = fs::current_path();
    fs::current_path(dir());
    TextInFile in("here.txt");
    fs::current_path(old);
    ASSERT_FALSE(in.fail());
    EXPECT_EQ(readAll(in), "5");
}

// ---- Writing --------------------------------------------------------------

TEST_F(TextFileTest, ResultFileIsCp866WithCrLf)
{
    {
        TextOutFile out(path("result.txt"));
        ASSERT_FALSE(out.fail());
        out << "Решение СЛАУ" << std::endl;
        out << "Решение: " << std::endl;
        out << "    0.8 €\xFF" << std::endl;
    }
    EXPECT_EQ(read("result.txt"),
              "\x90\xA5\xE8\xA5\xAD\xA8\xA5 \x91\x8B\x80\x93\r\n"
              "\x90\xA5\xE8\xA5\xAD\xA8\xA5: \r\n"
              "    0.8 ?\xFF\r\n");
}

TEST_F(TextFileTest, EndlWritesTheLineBeforeClose)
{
    TextOutFile out(path("result.txt"));
    out << "line one" << std::endl;
    EXPECT_EQ(read("result.txt"), "line one\r\n");
    out << "two";
    EXPECT_EQ(read("result.txt"), "line one\r\n");
}

TEST_F(TextFileTest, LongerOldFileIsTruncated)
{
    write("result.txt", std::string(10000, 'o'));
    {
        TextOutFile out(path("result.txt"));
        out << "new" << std::endl;
    }
    EXPECT_EQ(read("result.txt"), "new\r\n");
}

TEST_F(TextFileTest, ResultFileThatCannotBeCreated)
{
    fs::create_directory(dir() / "folder");
    for (const std::string& name : {path("folder"), path("nodir/result.txt"), std::string("")}) {
        TextOutFile out(name);
        EXPECT_TRUE(out.fail()) << name;
        out << "x" << std::endl;
        EXPECT_TRUE(out.fail()) << name;
    }
}

TEST_F(TextFileTest, ReadOnlyResultFileCannotBeOpened)
{
    const std::string name = write("result.txt", "old");
    fs::permissions(name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (::geteuid() != 0) {
        TextOutFile out(name);
        EXPECT_TRUE(out.fail());
    } else {
        // Root writes anything; try as user nobody, for whom permissions count.
        fs::permissions(dir(), fs::perms::all);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            TextOutFile out(name);
            ::_exit(out.fail() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2)
            GTEST_SKIP() << "cannot become user nobody";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a read-only file was opened for writing";
    }
    EXPECT_EQ(read("result.txt"), "old");
}

TEST_F(TextFileTest, FullDiskFailsTheStream)
{
    if (!resultFileOnAFullDisk())
        GTEST_SKIP() << "no /dev/full";
    TextOutFile out(path("result.txt"));
    ASSERT_FALSE(out.fail());
    out << "Решение СЛАУ" << std::endl;
    EXPECT_TRUE(out.bad());
    out.clear();
    out << "more" << std::endl;
    EXPECT_TRUE(out.bad());
}

// ---- Writing to a descriptor that takes part of each write ---------------

// Writes `text` through the descriptor writer in one stream and closes the
// descriptor.
void writeThrough(int fd, const platform::OutputOptions& base, const std::string& text)
{
    platform::OutputOptions options = base;
    options.ownsFd = true;
    platform::FdOutputBuf buf(fd, options);
    std::ostream out(&buf);
    out << text << std::flush;
    EXPECT_FALSE(out.bad()) << "the write failed";
}

struct DrainCase {
    const char* name;
    platform::OutputOptions options;
};

std::ostream& operator<<(std::ostream& os, const DrainCase& c) { return os << c.name; }

class SlowlyDrainedPipeTest : public TextFileTest, public ::testing::WithParamInterface<DrainCase> {};

// A non-blocking pipe of one page, read a little at a time: most writes take
// only part of what they are given, or nothing. Every byte arrives, in
// order: the bytes a file gets from the same text.
TEST_P(SlowlyDrainedPipeTest, GetsTheBytesAFileGets)
{
    std::string text;
    for (int line = 0; text.size() < (std::size_t(1) << 18); line++)
        text += "Строка " + std::to_string(line) + " of the screen\n";

    const int file = ::open(path("file.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    writeThrough(file, GetParam().options, text);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_GT(::fcntl(fds[1], F_SETPIPE_SZ, 4096), 0);
    ASSERT_EQ(::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);
    std::string arrived;
    std::thread reader([&arrived, in = fds[0]] {
        char chunk[700];
        ssize_t n;
        while ((n = ::read(in, chunk, sizeof chunk)) > 0) {
            arrived.append(chunk, static_cast<std::size_t>(n));
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ::close(in);
    });
    writeThrough(fds[1], GetParam().options, text);
    reader.join();

    const std::string expected = read("file.out");
    ASSERT_EQ(arrived.size(), expected.size());
    EXPECT_TRUE(arrived == expected) << "the bytes differ";
}

const DrainCase kDrainCases[] = {
    {"Utf8", {}},
    {"Cp866", {.cp866 = true}},
    {"Cp866WithCrLf", {.cp866 = true, .crlf = true}},
};

INSTANTIATE_TEST_SUITE_P(Output, SlowlyDrainedPipeTest, ::testing::ValuesIn(kDrainCases), CaseName());

// ---- Flushes held for a long text ----------------------------------------

// Whether bytes wait on the reading end: at once on a pipe, within a while
// on a pseudo-terminal, whose bytes pass through the line discipline.
bool bytesWaiting(int reader, int wait_ms)
{
    pollfd p{reader, POLLIN, 0};
    return ::poll(&p, 1, wait_ms) == 1 && (p.revents & POLLIN) != 0;
}

std::string readWaiting(int reader, int wait_ms)
{
    std::string got;
    char chunk[4096];
    while (bytesWaiting(reader, wait_ms)) {
        const ssize_t n = ::read(reader, chunk, sizeof chunk);
        if (n <= 0)
            break;
        got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
}

struct HeldCase {
    const char* name;
    bool terminal;
};

std::ostream& operator<<(std::ostream& os, const HeldCase& c) { return os << c.name; }

class FlushesHeldTest : public ::testing::TestWithParam<HeldCase> {};

// Lines flushed one by one inside the hold: on a pipe none reaches it before
// the hold ends, on a terminal each does at its flush; either way the same
// bytes, and the hold ended, flushes write again.
TEST_P(FlushesHeldTest, PipeGetsTheTextAtTheEndTerminalAtEveryFlush)
{
    const bool terminal = GetParam().terminal;
    const int wait_ms = terminal ? 200 : 0;
    int reader = -1, writer = -1;
    if (terminal) {
        ASSERT_EQ(::openpty(&reader, &writer, nullptr, nullptr, nullptr), 0);
        termios raw{};
        ASSERT_EQ(::tcgetattr(writer, &raw), 0);
        ::cfmakeraw(&raw);
        ASSERT_EQ(::tcsetattr(writer, TCSANOW, &raw), 0);
    } else {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        reader = fds[0];
        writer = fds[1];
    }
    platform::OutputOptions options;
    options.ownsFd = true;
    platform::FdOutputBuf buf(writer, options);
    std::ostream out(&buf);
    EXPECT_EQ(platform::isTerminal(writer), terminal);
    std::string got;
    {
        platform::FlushesHeld whole_text(out);
        out << "Строка 1\n" << std::flush;
        EXPECT_EQ(bytesWaiting(reader, terminal ? 2000 : 0), terminal);
        got += readWaiting(reader, wait_ms);
        out << "Строка 2\n" << std::flush;
    }
    EXPECT_FALSE(out.bad());
    got += readWaiting(reader, wait_ms);
    EXPECT_EQ(got, "Строка 1\nСтрока 2\n");
    out << "3\n" << std::flush;
    EXPECT_EQ(readWaiting(reader, wait_ms), "3\n");
    ::close(reader);
}

const HeldCase kHeldCases[] = {{"pipe", false}, {"terminal", true}};

INSTANTIATE_TEST_SUITE_P(Output, FlushesHeldTest, ::testing::ValuesIn(kHeldCases), CaseName());

// A write that fails while flushes are held (a full disk) is still the
// stream's badbit, with the system's reason, once the hold ends.
TEST_F(TextFileTest, FullDiskFailsTheStreamWhereFlushesAreHeld)
{
    if (!resultFileOnAFullDisk())
        GTEST_SKIP() << "no /dev/full";
    TextOutFile out(path("result.txt"));
    ASSERT_FALSE(out.fail());
    {
        platform::FlushesHeld whole_text(out);
        out << "Решение СЛАУ" << std::endl;
        EXPECT_FALSE(out.bad()) << "nothing written yet";
    }
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(out.writeError(), ENOSPC);
}

}  // namespace
