// UTF-8 to code page 866, and the buffered writer that uses it for the
// screen and the result file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/cp866.h"
#include "platform/output_buffer.h"
#include "tests/case_name.h"

namespace {

using platform::Cp866Encoder;

// Runs the text through one encoder in pieces of at most `chunk` bytes, so whatever the encoder
// must remember of a cut character has to survive from call to call. `chunk` must be above zero,
// or the loop never advances. Five bytes with a chunk of 2 go in as 2, 2 and 1.
std::string encodeInChunks(const std::string& text, std::size_t chunk)
{
    Cp866Encoder encoder;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += chunk)
        encoder.encode(text.data() + i, std::min(chunk, text.size() - i), out);
    // Only here can a character left incomplete be settled, since more bytes might have come until
    // now. The text ending in a lone \xD0 expects that byte in the output.
    encoder.finish(out);
    return out;
}

struct EncodingCase {
    const char* name;
    std::string utf8;
    std::string cp866;
};

// googletest prints a parameter through this operator; without it a failure would show the struct
// as raw bytes.
std::ostream& operator<<(std::ostream& os, const EncodingCase& c) { return os << c.name; }

class Cp866EncoderTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Cp866EncoderTest, WholeAndCutAnywhere)
{
    const EncodingCase& c = GetParam();
    // One more than the size keeps the text in a single piece, and keeps the step above zero even
    // for an empty text.
    EXPECT_EQ(encodeInChunks(c.utf8, c.utf8.size() + 1), c.cp866);
    EXPECT_EQ(encodeInChunks(c.utf8, 1), c.cp866);
    // Every cut into two chunks.
    for (std::size_t cut = 0; cut <= c.utf8.size(); ++cut) {
        Cp866Encoder encoder;
        std::string out;
        // The first and last cuts hand over an empty piece on one side, so a call with length 0
        // must change nothing.
        encoder.encode(c.utf8.data(), cut, out);
        encoder.encode(c.utf8.data() + cut, c.utf8.size() - cut, out);
        encoder.finish(out);
        EXPECT_EQ(out, c.cp866) << "cut at " << cut;
    }
}

// A well-formed character that the code page lacks becomes one question mark however many bytes it
// had, while malformed bytes come out unchanged. Literals such as "a\xFF" "b" are split because a
// hex escape takes in every hex digit after it, and b is one.
const EncodingCase kEncodingCases[] = {
    {"Ascii", "x = 1.5\n", "x = 1.5\n"},
    {"Reshenie", "Решение", "\x90\xA5\xE8\xA5\xAD\xA8\xA5"},
    {"Heading", "Решение СЛАУ", "\x90\xA5\xE8\xA5\xAD\xA8\xA5 \x91\x8B\x80\x93"},
    {"YoAndNumero", "ёЁ№", "\xF1\xF0\xFC"},
    {"BoxDrawing", "╔═╗", "\xC9\xCD\xBB"},
    {"MissingCharacterIsQuestionMark", "a€b", "a?b"},
    {"MissingFourByteCharacter", "x😀y", "x?y"},
    {"InvalidBytePassesThrough",
     "a\xFF"
     "b",
     "a\xFF"
     "b"},
    {"BadContinuationPassesThrough", "\xD0(Р", "\xD0(\x90"},
    {"OverlongPassesThrough", "\xC0\xAF", "\xC0\xAF"},
    {"SurrogatePassesThrough", "\xED\xA0\x80", "\xED\xA0\x80"},
    {"UnfinishedAtTheEndPassesThrough", "Р\xD0", "\x90\xD0"},
    {"UnfinishedBeforeAscii", "\xE2\x82z", "\xE2\x82z"},
    {"Mixed", "1   - Ввести данные из файла\n",
     "1   - \x82\xA2\xA5\xE1\xE2\xA8 \xA4\xA0\xAD\xAD\xEB\xA5 \xA8\xA7 \xE4\xA0\xA9\xAB\xA0\n"},
};

INSTANTIATE_TEST_SUITE_P(Texts, Cp866EncoderTest, ::testing::ValuesIn(kEncodingCases), CaseName());

// The 66 Cyrillic letters by the code page's layout: А to Я from 0x80, а to п
// from 0xA0, р to я from 0xE0, then Ё at 0xF0 and ё at 0xF1.
struct LetterRun {
    // Letter `first` + i has the code `code` + i, for i from 0 to `count` - 1.
    char32_t first;
    int count;
    unsigned char code;
};

// Lower case needs two runs because п ends at 0xAF and р resumes at 0xE0.
const LetterRun kCyrillicLetters[] = {
    {U'А', 32, 0x80}, {U'а', 16, 0xA0}, {U'р', 16, 0xE0}, {U'Ё', 1, 0xF0}, {U'ё', 1, 0xF1},
};

// Two bytes of UTF-8, enough for U+0080 to U+07FF.
std::string utf8Of(char32_t letter)
{
    // For А, U+0410, the upper bits give 0xC0 | 0x10 = 0xD0 and the low six give 0x80 | 0x10 =
    // 0x90.
    return {static_cast<char>(0xC0 | (letter >> 6)), static_cast<char>(0x80 | (letter & 0x3F))};
}

TEST(Cp866LettersTest, EveryCyrillicLetterHasItsCode)
{
    for (const LetterRun& run : kCyrillicLetters) {
        for (int i = 0; i < run.count; ++i) {
            const char32_t letter = run.first + static_cast<char32_t>(i);
            EXPECT_EQ(encodeInChunks(utf8Of(letter), 2), std::string(1, static_cast<char>(run.code + i)))
                << "U+" << std::hex << static_cast<unsigned>(letter);
        }
    }
}

TEST(Cp866CodesetTest, RecognisesTheNamesOfCodePage866)
{
    for (const char* name : {"CP866", "IBM866", "ibm-866", "csIBM866", "cp_866"})
        EXPECT_TRUE(platform::isCp866Codeset(name)) << name;
    // "IBM8660" makes sure that a name which merely begins like an accepted one is refused.
    for (const char* name : {"UTF-8", "ANSI_X3.4-1968", "KOI8-R", "CP1251", "IBM8660", ""})
        EXPECT_FALSE(platform::isCp866Codeset(name)) << name;
}

// A pipe whose read end is non-blocking, to see what has been written so far.
class PipeFixture : public ::testing::Test {
protected:
    // The tests write first and read afterwards in the same thread, so the pipe is enlarged to 1
    // MiB to keep a write from blocking with nobody reading.
    void SetUp() override
    {
        ASSERT_EQ(::pipe(fds_), 0);
        ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
        ::fcntl(fds_[1], F_SETPIPE_SZ, 1 << 20);
    }
    void TearDown() override
    {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    // Drains the pipe, so each call returns only what was written since the last one. With the
    // write end still open, an empty pipe ends the loop through a failed non-blocking read.
    std::string written()
    {
        std::string s;
        char buf[65536];
        ssize_t n;
        while ((n = ::read(fds_[0], buf, sizeof buf)) > 0)
            s.append(buf, static_cast<std::size_t>(n));
        return s;
    }
    int writeEnd() const { return fds_[1]; }

private:
    int fds_[2] = {-1, -1};
};

using FdOutputBufTest = PipeFixture;

TEST_F(FdOutputBufTest, Utf8ModeWritesTheBytesAtEndl)
{
    platform::FdOutputBuf buf(writeEnd(), {});
    std::ostream os(&buf);
    os << "Решение: " << 1.5;
    EXPECT_EQ(written(), "");  // held until the line ends
    os << std::endl;
    EXPECT_EQ(written(), "Решение: 1.5\n");
    os << "\xFF\n" << std::flush;
    EXPECT_EQ(written(), "\xFF\n");
}

TEST_F(FdOutputBufTest, Cp866ModeWithCharactersAcrossBufferEnds)
{
    platform::OutputOptions options;
    options.cp866 = true;
    // A line such as "Решение СЛАУ x0\n" is 27 bytes of UTF-8, no multiple of 5, so the cuts fall
    // at different places from line to line.
    options.bufferSize = 5;  // most characters are cut by a buffer end
    std::string text;
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        text += "Решение СЛАУ x" + std::to_string(i) + "\n";
        expected += "\x90\xA5\xE8\xA5\xAD\xA8\xA5 \x91\x8B\x80\x93 x" + std::to_string(i) + "\n";
    }
    {
        platform::FdOutputBuf buf(writeEnd(), options);
        std::ostream os(&buf);
        os << text << std::flush;
        EXPECT_TRUE(os.good());
    }
    EXPECT_EQ(written(), expected);
}

TEST_F(FdOutputBufTest, CrLfMode)
{
    platform::OutputOptions options;
    options.crlf = true;
    platform::FdOutputBuf buf(writeEnd(), options);
    std::ostream os(&buf);
    // Each newline gains a carriage return, the empty line's and endl's included: 5 characters
    // become 8 bytes.
    os << "a\n\nb" << std::endl;
    EXPECT_EQ(written(), "a\r\n\r\nb\r\n");
}

TEST(FdOutputBufFailureTest, FailedWriteSetsBadbitForGood)
{
    // This Linux device opens normally but fails every write as if the disk were full.
    const int fd = ::open("/dev/full", O_WRONLY);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full";
    platform::OutputOptions options;
    options.ownsFd = true;
    platform::FdOutputBuf buf(fd, options);
    std::ostream os(&buf);
    os << "line" << std::endl;
    EXPECT_TRUE(os.bad());
    // Clearing resets only the stream's own state, so the badbit seen next must come from the
    // second line's output.
    os.clear();
    os << "more" << std::endl;
    EXPECT_TRUE(os.bad());
}

}  // namespace
