// The strict reader's refusals as it reports them (what is wrong, where, and
// the word), and the command line's words for each.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include "app/strict_read_message.h"
#include "matrix/matrix6.h"
#include "reading/strict_data_file.h"
#include "tests/chunked_view_buf.h"

namespace {

// One text that must be refused, with the whole error expected for it. The text is a std::string
// because some entries hold zero bytes, at which a plain C string would end.
struct RefusalCase {
    std::string name;
    std::string text;
    StrictReadError error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Refusals in short; GCC would take designated initialisers that leave out
// members for a fault.
StrictReadError refusal(StrictReadProblem problem, TextPosition where = {}, std::string text = {})
{
    // The numeric members read, wanted and count keep their defaults here; tooFew and noMemory
    // fill them in afterwards.
    StrictReadError error;
    error.problem = problem;
    error.where = where;
    error.text = std::move(text);
    return error;
}

// The position is where the text ran out. For a count of n, wanted is n * (n + 1): two equations
// take 2 * 3 = 6 numbers.
StrictReadError tooFew(TextPosition where, std::size_t read, std::size_t wanted)
{
    StrictReadError error = refusal(StrictReadProblem::TooFewNumbers, where);
    error.read = read;
    error.wanted = wanted;
    return error;
}

// The text is the count as it was written and count is its value, so "0x7ffe" goes with 32766.
StrictReadError noMemory(std::string text, int count)
{
    StrictReadError error = refusal(StrictReadProblem::NoMemory, {}, std::move(text));
    error.count = count;
    return error;
}

// Has to stay above kRefusals: both are initialised at run time in the order of their definitions,
// and the table copies this string.
const std::string kUtf8 = "\xD0\xB6";  // one character, two bytes

const RefusalCase kRefusals[] = {
    {"Empty", "", refusal(StrictReadProblem::NoCount)},
    {"OnlySpace", " \n\t\n  ", refusal(StrictReadProblem::NoCount, {3, 3})},
    {"CountZero", "0\n", refusal(StrictReadProblem::BadCount, {}, "0")},
    {"CountNegative", "-1 2", refusal(StrictReadProblem::BadCount, {}, "-1")},
    {"CountBeyondTheLargest", "\n  32767\n", refusal(StrictReadProblem::BadCount, {2, 3}, "32767")},
    {"CountWithAPoint", "2.0 2 1 3 1 3 5", refusal(StrictReadProblem::BadCount, {}, "2.0")},
    {"CountWithTextAfterIt", "2x 1", refusal(StrictReadProblem::BadCount, {}, "2x")},
    {"CountHexPrefixAlone", "0x 1", refusal(StrictReadProblem::BadCount, {}, "0x")},
    {"ByteOrderMarkIsNoCharacter", "\xEF\xBB\xBF x", refusal(StrictReadProblem::BadCount, {1, 2}, "x")},
    {"TooFew", "2\n1 2 3\n4 5\n", tooFew({4, 1}, 5, 6)},
    {"NoNumbers", "0x1", tooFew({1, 4}, 0, 2)},
    {"NotANumber", "1\n1 z\n", refusal(StrictReadProblem::NotANumber, {2, 3}, "z")},
    {"NumberRunIntoText", "1\n1-2 3", refusal(StrictReadProblem::NotANumber, {2, 1}, "1-2")},
    {"AfterAMultiByteCharacter", "1 1\t" + kUtf8 + kUtf8 + "\n",
     refusal(StrictReadProblem::NotANumber, {1, 5}, kUtf8 + kUtf8)},
    {"DecimalComma", "1\n1,5 2", refusal(StrictReadProblem::DecimalComma, {2, 1}, "1,5")},
    {"CommasThatMakeNoNumber", "1\n1,5,2 2", refusal(StrictReadProblem::NotANumber, {2, 1}, "1,5,2")},
    {"TextAfterData", "1\n1 2\n  7 8", refusal(StrictReadProblem::TextAfterData, {3, 3}, "7")},
    {"ControlBytesInAWord", std::string("1\n1 a\0b\x1b 2", 11),
     refusal(StrictReadProblem::NotANumber, {2, 3}, std::string("a\0b\x1b", 4))},
    // Of a long word only the start is kept, one byte past what is shown.
    {"LongCountWord", std::string(100, '0') + "5 1 2", refusal(StrictReadProblem::BadCount, {}, std::string(41, '0'))},
    {"LongWordWithAComma", "1\n1," + std::string(60, '5') + " 2",
     refusal(StrictReadProblem::NotANumber, {2, 1}, "1," + std::string(39, '5'))},
    {"LongTextAfterData", "1\n1 2 " + std::string(60, 'x'),
     refusal(StrictReadProblem::TextAfterData, {2, 5}, std::string(41, 'x'))},
    // UTF-16 by its mark, or by the zero byte beside an ASCII character.
    {"Utf16LittleEndianMark",
     std::string("\xFF\xFE"
                 "1\0\n\0",
                 6),
     refusal(StrictReadProblem::Utf16)},
    {"Utf16BigEndianMark",
     std::string("\xFE\xFF\0"
                 "1\0\n",
                 6),
     refusal(StrictReadProblem::Utf16)},
    {"Utf16LittleEndian",
     std::string("1\0\n\0"
                 "1\0",
                 6),
     refusal(StrictReadProblem::Utf16)},
    {"Utf16BigEndian",
     std::string("\0"
                 "1\0\n",
                 4),
     refusal(StrictReadProblem::Utf16)},
    {"ZerosAreNoUtf16", std::string(8, '\0'), refusal(StrictReadProblem::BadCount, {}, std::string(8, '\0'))},
};

class StrictRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(StrictRefusal, SaysWhatWhereAndWhichWord)
{
    const RefusalCase& c = GetParam();
    // Whole, and a byte at a time so that every word runs into a refill.
    for (const std::size_t chunk : {std::size_t(1) << 20, std::size_t(1)}) {
        // The buffer, matrix and error are new for each chunk size, so nothing left by the first
        // round can satisfy the second.
        ChunkedViewBuf buf(c.text, chunk);
        TMatrix<double> a_b;
        StrictReadError error;
        EXPECT_FALSE(readSystemStrictly(buf, a_b, 2, error, 1)) << chunk;
        EXPECT_EQ(error, c.error) << "chunk " << chunk << ": problem " << static_cast<int>(error.problem) << " at "
                                  << error.where.line << ':' << error.where.column << " \"" << error.text << '"';
    }
}

// GoogleTest takes this as the test's suffix, so the names in kRefusals must be unique and made of
// letters and digits.
std::string caseName(const testing::TestParamInfo<RefusalCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Files, StrictRefusal, testing::ValuesIn(kRefusals), caseName);

// Bytes without end (as /dev/zero gives them), and how many were asked for.
class EndlessBuf : public ViewableStreambuf {
public:
    explicit EndlessBuf(std::string start, char byte) : start_(std::move(start)), byte_(byte) {}

    // The first call hands out start_, later ones 1 MiB of byte_ each. With an empty start_ the
    // first call adds nothing and still returns true.
    bool refill() override
    {
        // Stops after 64 MiB, so that a reader that reads on is caught
        // instead of hanging the suite.
        if (given_ >= (std::size_t(64) << 20))
            return false;
        // Copied out before buffer_ is replaced, because the get area points into buffer_. Keeping
        // these bytes in front leaves a word cut by the refill in one piece.
        std::string kept(view());
        const std::string more = started_ ? std::string(std::size_t(1) << 20, byte_) : start_;
        started_ = true;
        // Counts new bytes only; the kept ones were counted when first handed out.
        given_ += more.size();
        buffer_ = kept + more;
        // Must follow the last change to buffer_, which may move its storage. Reading resumes at
        // the kept bytes.
        setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
        return true;
    }

    std::size_t given() const { return given_; }

private:
    std::string start_;
    char byte_;
    std::string buffer_;
    std::size_t given_ = 0;
    bool started_ = false;
};

// Only the kind of problem is expected here; position and word are left to kRefusals.
struct EndlessCase {
    const char* name;
    std::string start;
    char byte;
    StrictReadProblem problem;
};

// Each start leads up to a different place for the endless word: the count, a number of the
// system, the tail of a number already begun ("5xxx..."), or the text after the last number.
const EndlessCase kEndless[] = {
    {"FirstWord", "", '\0', StrictReadProblem::BadCount},
    {"FirstWordOfDigits", "", '7', StrictReadProblem::BadCount},
    {"WordWhereANumberBelongs", "1\n1 x", 'x', StrictReadProblem::NotANumber},
    {"NumberRunIntoText", "1\n1 5", 'x', StrictReadProblem::NotANumber},
    {"TextAfterData", "1\n1 2 ", '\0', StrictReadProblem::TextAfterData},
};

// The refusal has to come from the start of the word, as there is no end to wait for. given()
// counts what the buffer handed out, so reading ahead is held to the limit too.
TEST(StrictRefusalOfAnEndlessWord, ComesBeforeMuchIsRead)
{
    for (const EndlessCase& c : kEndless) {
        EndlessBuf buf(c.start, c.byte);
        TMatrix<double> a_b;
        StrictReadError error;
        EXPECT_FALSE(readSystemStrictly(buf, a_b, 2, error)) << c.name;
        EXPECT_EQ(error.problem, c.problem) << c.name;
        EXPECT_LE(buf.given(), 2 * ParallelNumberReader::kChunkBytes) << c.name;  // what one chunk of pieces holds
    }
}

struct MessageCase {
    StrictReadError error;
    std::string message;
};

// The entries with 40 and 41 letters sit on both sides of the limit: 40 are shown whole, while the
// 41st only turns into the dots. Control bytes appear as escapes, zero as \0 and others as \x with
// two hexadecimal digits. The memory message uses the count's value, not its spelling.
const MessageCase kMessages[] = {
    {refusal(StrictReadProblem::NoCount), "нет числа уравнений (целого от 1 до 32766)"},
    {refusal(StrictReadProblem::BadCount, {}, "0x"), "число уравнений должно быть целым от 1 до 32766, а не \"0x\""},
    {noMemory("0x7ffe", 32766), "не хватает памяти для системы из 32766 уравнений"},
    {tooFew({}, 5, 6), "файл кончается после 5 из 6 чисел"},
    {refusal(StrictReadProblem::NotANumber, {}, std::string(40, 'x')), "не число: \"" + std::string(40, 'x') + "\""},
    {refusal(StrictReadProblem::NotANumber, {}, std::string(41, 'x')), "не число: \"" + std::string(40, 'x') + "...\""},
    {refusal(StrictReadProblem::DecimalComma, {}, "1,5"), "не число: \"1,5\" (десятичный разделитель - точка)"},
    {refusal(StrictReadProblem::TextAfterData, {}, "7"), "после последнего числа лишний текст: \"7\""},
    {refusal(StrictReadProblem::NotANumber, {}, std::string("a\0b\x1b\x7f\x01", 6)),
     "не число: \"a\\0b\\x1b\\x7f\\x01\""},
    {refusal(StrictReadProblem::Utf16), "файл в кодировке UTF-16: сохраните его в UTF-8 или CP866"},
    {refusal(StrictReadProblem::FileChanged), "файл изменился во время чтения"},
};

TEST(StrictReadMessage, EachProblemInItsWords)
{
    for (const MessageCase& c : kMessages)
        EXPECT_EQ(strictReadMessage(c.error), c.message) << static_cast<int>(c.error.problem);
}

}  // namespace
