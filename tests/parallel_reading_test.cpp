// Reading on several threads against reading on one, for texts cut into
// pieces everywhere: the menu's reader (readElements) against readArray on a
// string stream, and the strict reader with many pieces against one piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <omp.h>
#include <unistd.h>

#include "matrix/matrix6.h"
#include "platform/text_file.h"
#include "reading/data_cursor.h"
#include "reading/data_file.h"
#include "reading/element_filling.h"
#include "reading/strict_data_file.h"
#include "tests/case_name.h"
#include "tests/chunked_view_buf.h"
#include "tests/matrix_rows.h"
#include "tests/thread_count.h"

namespace {

using Matrix = TMatrix<double>;

constexpr double kUnset = 9.0;

// What a read left: the elements as bits, the stream state, and the unread
// rest without its leading white space (the parallel reader may take the
// white space after the last number, the serial one leaves it).
struct Outcome {
    std::vector<std::uint64_t> bits;
    std::ios::iostate state;
    std::string unread;

    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << "state " << o.state << " unread \"" << o.unread.substr(0, 30) << "\" elements";
    for (std::size_t k = 0; k < o.bits.size() && k < 8; k++)
        *os << ' ' << std::hexfloat << std::bit_cast<double>(o.bits[k]);
}

std::vector<std::uint64_t> bitsOf(Matrix& a)
{
    std::vector<std::uint64_t> bits;
    for (int i = 1; i <= a.getSizeRow(); i++)
        for (int j = 1; j <= a.getSizeCol(); j++)
            bits.push_back(std::bit_cast<std::uint64_t>(a(i, j)));
    return bits;
}

template <class Read>
Outcome readWith(std::istream& in, int rows, int cols, Read read)
{
    Matrix a(rows, cols);
    a.init(kUnset);
    read(in, a);
    Outcome o{bitsOf(a), in.rdstate(), {}};
    in.clear();
    std::string rest(std::istreambuf_iterator<char>(in.rdbuf()), {});
    o.unread = rest.substr(std::min(rest.size(), rest.find_first_not_of(" \t\n\v\f\r")));
    return o;
}

Outcome readSerially(const std::string& text, int rows, int cols)
{
    std::istringstream in(text);
    return readWith(in, rows, cols, [](std::istream& s, Matrix& a) { a.readArray(s); });
}

Outcome readInParallel(const std::string& text, std::size_t chunk, int rows, int cols, int threads,
                       std::size_t piece_bytes)
{
    ChunkedViewBuf buf(text, chunk);
    std::istream in(&buf);
    ScopedThreadCount count(threads);
    return readWith(in, rows, cols, [piece_bytes](std::istream& s, Matrix& a) { readElements(s, a, piece_bytes); });
}

// Reading into storage that setSizeForOverwrite left unset, here holding
// kUnset for whatever such storage may hold.
Outcome readIntoUnsetStorage(const std::string& text, std::size_t chunk, int rows, int cols, int threads,
                             std::size_t piece_bytes)
{
    ChunkedViewBuf buf(text, chunk);
    std::istream in(&buf);
    ScopedThreadCount count(threads);
    return readWith(in, rows, cols, [&buf, threads, piece_bytes](std::istream& s, Matrix& a) {
        a.setSizeForOverwrite(a.getSizeRow(), a.getSizeCol());
        a.init(kUnset);
        DataCursor cursor(buf);
        ParallelNumberReader reader(cursor, TokenEnd::Grammar, threads, piece_bytes);
        fillUnsetElements(a, reader,
                          [&s, &buf](double& element, std::size_t) { return extractNumberFromView(s, buf, element); });
    });
}

// readArray into storage that setSize zeroed.
Outcome readSeriallyIntoZeros(const std::string& text, int rows, int cols)
{
    std::istringstream in(text);
    return readWith(in, rows, cols, [](std::istream& s, Matrix& a) {
        a.setSize(a.getSizeRow(), a.getSizeCol());
        a.readArray(s);
    });
}

// Threads and the smallest piece: from one piece to a cut every few bytes.
struct Split {
    int threads;
    std::size_t pieceBytes;
};
const Split kSplits[] = {{1, 1}, {2, 1}, {3, 2}, {5, 1}, {7, 1}, {7, 3}};
const std::size_t kChunks[] = {1, 3, 1 << 20};

// Each parallel reading against its serial counterpart: into storage as it
// is, where what the text does not reach keeps its value, and into storage
// left unset, where that becomes zeros as in zeroed storage.
struct ReadingPair {
    const char* name;
    Outcome (*parallel)(const std::string& text, std::size_t chunk, int rows, int cols, int threads,
                        std::size_t piece_bytes);
    Outcome (*serial)(const std::string& text, int rows, int cols);
};
const ReadingPair kReadingPairs[] = {
    {"into storage as it is", readInParallel, readSerially},
    {"into unset storage", readIntoUnsetStorage, readSeriallyIntoZeros},
};

class ParallelMenuReading : public testing::TestWithParam<ReadCase> {};

TEST_P(ParallelMenuReading, MatchesTheSerialReading)
{
    const ReadCase& c = GetParam();
    for (const ReadingPair& pair : kReadingPairs) {
        const Outcome serial = pair.serial(c.text, c.rows, c.cols);
        for (const Split split : kSplits)
            for (const std::size_t chunk : kChunks)
                EXPECT_EQ(pair.parallel(c.text, chunk, c.rows, c.cols, split.threads, split.pieceBytes), serial)
                    << pair.name << ", " << split.threads << " threads, pieces from " << split.pieceBytes << ", chunk "
                    << chunk;
    }
}

INSTANTIATE_TEST_SUITE_P(Splits, ParallelMenuReading,
                         testing::Values(
                             // the limit inside a piece, at its end, and past the data
                             ReadCase{"1 2 3 4 5 6 7 8 9 10 11 12", 2, 3}, ReadCase{"1 2 3 4 5 6 7 8 9 10 11 12", 3, 4},
                             ReadCase{"1 2 3 4 5 6 7 8 9 10 11 12  ", 1, 12}, ReadCase{"1 2 3 4 5", 2, 3},
                             // a token that fails in a later piece, with good pieces after it
                             ReadCase{"1 2 3 4 x 6 7 8 9 10", 2, 5}, ReadCase{"1 2 3 4 5 6 7 8 9 1e", 2, 5},
                             ReadCase{"1 2 3 4 5 6 7 8 9 1e ", 2, 5}, ReadCase{"1 2 3,5 4 5 6", 2, 3},
                             // tokens the grammar ends without white space
                             ReadCase{"1-2 3.4.5 6e1e2 +7", 2, 4}, ReadCase{"1-2-3-4-5-6", 2, 3},
                             // white space of every kind, and none at the end
                             ReadCase{"1\t2\n3\v4\f5\r6", 2, 3}, ReadCase{"\n\n\n   1   \n\n 2 \n", 1, 2},
                             ReadCase{"   ", 1, 2}, ReadCase{"", 1, 1}, ReadCase{"-", 1, 1}, ReadCase{"1 2 -", 1, 3},
                             // long tokens across many pieces
                             ReadCase{std::string(300, '0') + "7 " + std::string(200, '9') + " 1", 1, 3},
                             ReadCase{"1 2 " + std::string(100, '5') + "x 3", 1, 4}));

// A step that throws leaves zeros after the elements read before it.
TEST(UnsetStorageReading, StepThatThrowsLeavesZerosAfterWhatWasRead)
{
    for (const Split split : kSplits) {
        ChunkedViewBuf buf("1 2 3 4 x 6", 3);
        Matrix a;
        a.setSizeForOverwrite(2, 3);
        a.init(kUnset);
        DataCursor cursor(buf);
        ParallelNumberReader reader(cursor, TokenEnd::Grammar, split.threads, split.pieceBytes);
        EXPECT_THROW(
            fillUnsetElements(a, reader, [](double&, std::size_t) -> bool { throw std::runtime_error("step"); }),
            std::runtime_error);
        EXPECT_EQ(rowsOf(a), (Rows{{1, 2, 3}, {4, 0, 0}})) << split.threads << " threads";
    }
}

// Texts made of what numbers are made of, at random.
TEST(ParallelMenuReadingRandom, RandomTextsMatch)
{
    std::mt19937_64 random(1618);
    const std::string alphabet = "0123456789000111+-+-..eEeE    \n\t\nx,";
    for (int round = 0; round < 1500; round++) {
        std::string text;
        const std::size_t length = random() % 60;
        for (std::size_t k = 0; k < length; k++)
            text += alphabet[random() % alphabet.size()];
        const int cols = 1 + static_cast<int>(random() % 9);
        const Outcome serial = readSerially(text, 1, cols);
        const Split split = kSplits[random() % std::size(kSplits)];
        const std::size_t chunk = kChunks[random() % std::size(kChunks)];
        ASSERT_EQ(readInParallel(text, chunk, 1, cols, split.threads, split.pieceBytes), serial)
            << '"' << text << "\" " << split.threads << " threads, pieces from " << split.pieceBytes;
    }
}

// The two ways a data file is read by the program: in turn, and read ahead
// on threads of its own (in blocks that no chunk of the reader lines up with,
// two workers, little room for the bytes kept in front of a block).
std::vector<std::pair<const char*, platform::ReadAheadChoice>> fileReadings()
{
    platform::ReadAheadChoice in_turn;
    in_turn.blocks.workers = 0;
    platform::ReadAheadChoice ahead;
    ahead.leastFileBytes = 0;
    ahead.blocks.blockBytes = (std::size_t(1) << 20) + 3;
    ahead.blocks.gapBytes = 8;
    ahead.blocks.slots = 3;
    ahead.blocks.workers = 2;
    return {{"in turn", in_turn}, {"read ahead", ahead}};
}

// A data file larger than one chunk of the reader, through the program's own
// file buffer with its default pieces, reads as the serial reader reads it.
TEST(ParallelMenuReadingFile, FileOfManyChunksReadsAsSerially)
{
    const int n = 700;
    std::mt19937_64 random(99);
    std::uniform_real_distribution<double> value(-1e3, 1e3);
    std::string text = std::to_string(n) + "\r\n";
    char number[40];
    for (int k = 0; k < n * (n + 1); k++) {
        std::snprintf(number, sizeof number, "%.17g", value(random));
        text += number;
        text += k % (n + 1) == n ? "\r\n" : " ";
    }
    ASSERT_GT(text.size(), ParallelNumberReader::kChunkBytes);
    const std::filesystem::path name =
        std::filesystem::temp_directory_path() / ("parallel_reading_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(name, std::ios::binary) << text;
    std::vector<std::pair<const char*, std::vector<std::uint64_t>>> viewed;
    for (const auto& [how, choice] : fileReadings()) {
        platform::TextInFile in_file(name.string(), platform::TextInBuf::kReadSize, choice);
        ScopedThreadCount count(4);
        Matrix a;
        readSystem(in_file, a);
        viewed.emplace_back(how, bitsOf(a));
    }
    std::filesystem::remove(name);
    std::string without_cr;
    for (char c : text)
        if (c != '\r')
            without_cr += c;
    std::istringstream plain_in(without_cr);
    Matrix plain;
    plain_in.unsetf(std::ios::basefield);
    long long count = 0;
    extractInteger(plain_in, count);
    plain.setSize(n, n + 1);
    plain.readArray(plain_in);
    for (const auto& [how, bits] : viewed)
        EXPECT_EQ(bits, bitsOf(plain)) << how;
}

// The strict reader: the same verdict, refusal and numbers however the text
// is cut.
struct StrictOutcome {
    bool ok;
    StrictReadError error;
    std::vector<std::uint64_t> bits;

    bool operator==(const StrictOutcome&) const = default;
};

void PrintTo(const StrictOutcome& o, std::ostream* os)
{
    *os << (o.ok ? "read" : "refused") << ' ' << o.error.where.line << ':' << o.error.where.column << " problem "
        << static_cast<int>(o.error.problem) << " \"" << o.error.text << '"';
}

StrictOutcome readStrictly(const std::string& text, std::size_t chunk, int threads, std::size_t piece_bytes)
{
    ChunkedViewBuf buf(text, chunk);
    Matrix a;
    StrictOutcome o;
    o.ok = readSystemStrictly(buf, a, threads, o.error, piece_bytes);
    o.bits = bitsOf(a);
    if (!o.ok)
        o.bits.clear();  // what was read before the refusal does not count
    return o;
}

// Data files of good and bad tokens, about as many as the count asks for.
TEST(ParallelStrictReadingRandom, EveryCutGivesTheSameVerdict)
{
    std::mt19937_64 random(4242);
    const char* const good[] = {"1", "-2.5", "3e2", ".5", "7.", "+0", "1e999"};
    const char* const bad[] = {"1,5", "x", "1e", "-", "1-2", "inf", "0x1"};
    const char* const spaces[] = {" ", "\n", "\t ", "\r\n", "   \n\n"};
    int refused = 0;
    for (int round = 0; round < 1500; round++) {
        const int n = 1 + static_cast<int>(random() % 4);
        std::string text = (random() % 2 ? "\xEF\xBB\xBF" : "") + std::to_string(n) + "\n";
        const int tokens = n * (n + 1) + (random() % 4 ? 0 : random() % 2 ? 1 : -1);
        for (int k = 0; k < tokens; k++) {
            text += random() % 40 ? good[random() % std::size(good)] : bad[random() % std::size(bad)];
            text += spaces[random() % std::size(spaces)];
        }
        const StrictOutcome whole = readStrictly(text, 1 << 20, 1, 1 << 20);
        refused += whole.ok ? 0 : 1;
        const Split split = kSplits[random() % std::size(kSplits)];
        const std::size_t chunk = kChunks[random() % std::size(kChunks)];
        ASSERT_EQ(readStrictly(text, chunk, split.threads, split.pieceBytes), whole)
            << '"' << text << "\" " << split.threads << " threads, pieces from " << split.pieceBytes;
    }
    // both verdicts were met often
    EXPECT_GT(refused, 200);
    EXPECT_LT(refused, 1000);
}

// The position after texts of a megabyte and more, counted on all threads,
// against the same texts passed in small steps: every line end counts once.
TEST(StrictReadingPosition, LargeTextsCountAsSmallSteps)
{
    ScopedThreadCount count(4);
    for (std::size_t size : {std::size_t(1) << 20, (std::size_t(1) << 20) + 1, (std::size_t(3) << 20) + 5}) {
        const std::string text = std::string(size - 3, '\n') + "abc";
        TextPosition whole;
        whole.advance(text);
        TextPosition steps;
        for (std::size_t at = 0; at < text.size(); at += 4096)
            steps.advance(std::string_view(text).substr(at, 4096));
        EXPECT_EQ(whole.line, steps.line) << size;
        EXPECT_EQ(whole.line, static_cast<long long>(size) - 2) << size;
        EXPECT_EQ(whole.column, 4) << size;
    }
}

// A whole chunk of the reader in view, ending exactly in white space, with
// one byte after the view that is not the text's: a cut one byte past the
// view reads it (a number, a sign, a blank) or, with nothing there, reads
// past the allocation, which the sanitizer build reports.
class PoisonedViewBuf : public ViewableStreambuf {
public:
    // `text` from its first refill is its first `cut` bytes, then the rest.
    PoisonedViewBuf(std::string text, std::size_t cut, std::optional<char> poison)
        : text_(std::move(text)), cut_(cut), poison_(poison)
    {
    }

    bool refill() override
    {
        if (given_ == text_.size())
            return false;
        const std::string kept(view());
        const std::size_t n = given_ == 0 ? cut_ : text_.size() - given_;
        const std::size_t size = kept.size() + n;
        storage_ = std::make_unique<char[]>(size + (poison_ ? 1 : 0));
        std::copy(kept.begin(), kept.end(), storage_.get());
        std::copy_n(text_.begin() + static_cast<std::ptrdiff_t>(given_), n, storage_.get() + kept.size());
        if (poison_)
            storage_[size] = *poison_;
        given_ += n;
        setg(storage_.get(), storage_.get(), storage_.get() + size);
        return true;
    }

protected:
    int_type underflow() override
    {
        if (gptr() == egptr() && !refill())
            return traits_type::eof();
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string text_;
    std::size_t cut_;
    std::optional<char> poison_;
    std::size_t given_ = 0;
    std::unique_ptr<char[]> storage_;
};

struct PoisonCase {
    const char* name;
    std::optional<char> poison;
    TokenEnd tokenEnd;
};

void PrintTo(const PoisonCase& c, std::ostream* os) { *os << c.name; }

class ChunkEndingInWhiteSpace : public testing::TestWithParam<PoisonCase> {};

TEST_P(ChunkEndingInWhiteSpace, IsReadUpToItsEndAndNoFurther)
{
    const std::size_t chunk = ParallelNumberReader::kChunkBytes;
    std::string text;
    text.reserve(chunk + 16);
    std::vector<double> expected;
    for (std::size_t k = 0; text.size() < chunk; k++) {
        text += static_cast<char>('0' + k % 10);
        text += k % 7 == 0 ? '\n' : ' ';
        expected.push_back(static_cast<double>(k % 10));
    }
    ASSERT_EQ(text.size(), chunk);
    text += "3 4 5\n";
    expected.insert(expected.end(), {3, 4, 5});

    PoisonedViewBuf buf(text, chunk, GetParam().poison);
    DataCursor cursor(buf);
    ParallelNumberReader reader(cursor, GetParam().tokenEnd, 4);
    std::vector<double> values(expected.size() + 1, kUnset);
    const std::size_t count = reader.read(values.size(), [&values](std::size_t index, const double* v, std::size_t n) {
        std::copy_n(v, n, values.begin() + static_cast<std::ptrdiff_t>(index));
    });
    EXPECT_EQ(count, expected.size());
    values.resize(expected.size());
    EXPECT_TRUE(values == expected) << "the numbers differ";
    EXPECT_TRUE(cursor.ended());
}

const PoisonCase kPoisonCases[] = {
    {"DigitAfter", '7', TokenEnd::WholeWords},
    {"BlankAfter", ' ', TokenEnd::WholeWords},
    {"SignAfter", '-', TokenEnd::Grammar},
    {"DigitAfterForTheMenu", '7', TokenEnd::Grammar},
    {"NothingAfter", std::nullopt, TokenEnd::WholeWords},
    {"NothingAfterForTheMenu", std::nullopt, TokenEnd::Grammar},
};

INSTANTIATE_TEST_SUITE_P(Poisons, ChunkEndingInWhiteSpace, testing::ValuesIn(kPoisonCases), CaseName());

// The place after texts passed in pieces: a column counts characters, so a
// letter of two or three bytes is one; a byte that starts no well-formed
// sequence is one too.
struct PositionCase {
    const char* name;
    std::vector<std::string_view> pieces;
    long long line;
    long long column;
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class StrictReadingPositionTest : public testing::TestWithParam<PositionCase> {};

TEST_P(StrictReadingPositionTest, CountsCharactersAndTabStops)
{
    TextPosition where;
    for (std::string_view piece : GetParam().pieces)
        where.advance(piece);
    EXPECT_EQ(where.line, GetParam().line);
    EXPECT_EQ(where.column, GetParam().column);
}

const PositionCase kPositionCases[] = {
    {"Ascii", {"1 2 x"}, 1, 6},
    {"CyrillicOnTheFirstLine", {"ёжик 1 "}, 1, 8},
    {"CyrillicAfterALineEnd", {"1\nПривет "}, 2, 8},
    {"CyrillicOnAnEarlierLine", {"Привет\n12 "}, 2, 4},
    {"CyrillicInPieces", {"Жу", "к 2", "\n", "щи "}, 2, 4},
    {"ThreeBytesAndFour", {"€ \xF0\x9F\x98\x80 "}, 1, 5},
    {"StrayBytes", {"\xD0 \x80\x80"}, 1, 5},
    {"TabAtTheLineStart", {"\t1 "}, 1, 11},
    {"TabAfterOneCharacter", {"1\t"}, 1, 9},
    {"TabAfterSevenCharacters", {"1234567\t"}, 1, 9},
    {"TabAfterEightCharacters", {"12345678\t"}, 1, 17},
    {"TwoTabs", {"\t\t"}, 1, 17},
    {"TabAfterCyrillic", {"Привет\t"}, 1, 9},
    {"TabAfterCyrillicOnALaterLine", {"1\nёжик 12\t3"}, 2, 10},
    {"TabInALaterPiece", {"Жук", "\t", "x"}, 1, 10},
    {"TabAfterAPieceEndingInALineEnd", {"123\n", "ab\t"}, 2, 9},
    {"CarriageReturnsLeftOut", {"1\r\n2\r\t"}, 2, 9},
};

INSTANTIATE_TEST_SUITE_P(Texts, StrictReadingPositionTest, testing::ValuesIn(kPositionCases), CaseName());

// A refusal far into a file of many chunks, whose positions the reader
// counts a chunk at a time on all threads: the token's own line and column.
TEST(ParallelStrictReadingFile, RefusalAfterManyChunksIsPlacedAtItsToken)
{
    const int n = 700;
    const int bad_row = 650;  // on line bad_row + 1, after the count's line
    const int bad_token = 321;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-1e3, 1e3);
    std::string text = std::to_string(n) + "\n";
    long long column = 0;
    char number[40];
    for (int i = 1; i <= n; i++) {
        std::size_t line_start = text.size();
        for (int j = 1; j <= n + 1; j++) {
            if (i == bad_row && j == bad_token) {
                column = static_cast<long long>(text.size() - line_start) + 1;
                text += "2,5";
            } else {
                std::snprintf(number, sizeof number, "%.17g", value(random));
                text += number;
            }
            text += j == n + 1 ? "\n" : " ";
        }
    }
    ASSERT_GT(text.size() * bad_row / n, ParallelNumberReader::kChunkBytes);  // past the first chunk
    const std::filesystem::path name =
        std::filesystem::temp_directory_path() / ("strict_reading_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(name, std::ios::binary) << text;
    for (const auto& [how, choice] : fileReadings()) {
        Matrix a;
        StrictReadError error;
        platform::TextInFile in_file(name.string(), platform::TextInBuf::kReadSize, choice);
        EXPECT_FALSE(readSystemStrictly(in_file.buffer(), a, 4, error)) << how;
        EXPECT_EQ(error.where.line, bad_row + 1) << how;
        EXPECT_EQ(error.where.column, column) << how;
        EXPECT_EQ(error.problem, StrictReadProblem::DecimalComma) << how;
        EXPECT_EQ(error.text, "2,5") << how;
    }
    std::filesystem::remove(name);
}

}  // namespace
