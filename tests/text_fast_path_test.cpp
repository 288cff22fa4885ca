// The fast text paths against the plain ones, on the same inputs:
//   - the number text against a step-by-step model of its algorithm, in plain
//     extended arithmetic;
//   - readArray on a buffer that shows its bytes (parsed in place) against
//     readArray on a string stream (one character at a time): the same
//     element bits, stream state and unread rest, for tokens cut by refills
//     anywhere, malformed tokens and early ends;
//   - writeArray (rows formatted in batches, on several threads) against
//     writing each number through the stream with its width set: the same
//     bytes and the same flushes.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "base/extended_precision.h"
#include "base/viewable_streambuf.h"
#include "matrix/matrix6.h"
#include "platform/text_file.h"
#include "tests/chunked_view_buf.h"
#include "tests/flush_recorder.h"
#include "tests/matrix_rows.h"
#include "tests/temp_dir.h"
#include "tests/thread_count.h"

namespace {

using Matrix = TMatrix<double>;

// ---------------------------------------------------------------------------
// The number text, step by step

// The double nearest to 0.5 * 10^-n, from its decimal text.
double halfUnit(int n) { return std::strtod(("5e-" + std::to_string(n + 1)).c_str(), nullptr); }

std::string modelNumberText(double value, int precision, bool showpoint)
{
    const int p = precision > 0 ? precision : 6;
    if (std::isnan(value))
        return "nan";
    std::string t = value < 0 ? "-" : "";
    const double magnitude = std::fabs(value);
    if (std::isinf(magnitude))
        return t + "inf";
    int d = 0;
    bool scientific = false;
    if (magnitude == 0) {
        t += "0." + std::string(p, '0');
    } else {
        int e = 0;
        std::frexp(magnitude, &e);  // magnitude = f * 2^e, 0.5 <= f < 1
        d = (e - 1) * 2466 / 8192;
        extended m = magnitude;
        if (d != 0) {
            extended power = 1;
            extended base = 10;
            for (int k = std::abs(d); k != 0;) {
                if (k % 2 == 0) {
                    base = base * base;
                    k = k / 2;
                } else {
                    power = power * base;
                    k = k - 1;
                }
            }
            m = d > 0 ? m / power : m * power;
        }
        while (m < 1) {
            m = m * 10;
            d = d - 1;
        }
        scientific = d < -4 || d > p;
        m = m + static_cast<extended>(halfUnit(scientific ? p : d + p));
        if (m >= 10) {
            m = m / 10;
            d = d + 1;
        }
        auto digit = [&m] {
            const int k = static_cast<int>(m);
            m = (m - k) * 10;
            return static_cast<char>('0' + k);
        };
        const int fixed_d = scientific ? 0 : d;
        if (fixed_d >= 0)
            for (int i = 0; i <= fixed_d; i++)
                t += digit();
        else
            t += '0';
        t += '.';
        int zeros = 0;
        for (int i = 0; i < p; i++) {
            if (zeros < -fixed_d - 1) {
                t += '0';
                zeros++;
            } else {
                t += digit();
            }
        }
    }
    if (!showpoint) {
        while (t.back() == '0')
            t.pop_back();
        if (t.back() == '.')
            t.pop_back();
    }
    if (scientific) {
        const int a = std::abs(d);
        t += d < 0 ? "e-" : "e+";
        t += (a < 10 ? "0" : "") + std::to_string(a);
    }
    return t;
}

// Values that the number text must get right: every exponent, fixed notation
// densely, values on and next to rounding ties, integers, the edges.
std::vector<double> interestingValues(std::size_t count, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> decades(-8.0, 10.0);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  DBL_MAX,
                                  -DBL_MAX,
                                  DBL_MIN,
                                  std::numeric_limits<double>::denorm_min(),
                                  1e-4,
                                  1e-5,
                                  16777216,
                                  16777215,
                                  9999999.5,
                                  0.9999995,
                                  0.5e-6,
                                  1.5e-6,
                                  2.5,
                                  1e300,
                                  1e-300,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    while (values.size() < count) {
        double v = 0;
        switch (random() % 5) {
        case 0:  // any bit pattern
            v = std::bit_cast<double>(random());
            break;
        case 1: v = std::pow(10.0, decades(random)); break;
        case 2: {  // a decimal tie of the 6th to 12th digit, and its neighbours
            const double tie = (static_cast<double>(random() % 2000000) + 0.5)
                * std::pow(10.0, -(6.0 + static_cast<double>(random() % 7)));
            const int step = static_cast<int>(random() % 3) - 1;
            v = step == 0 ? tie : std::nextafter(tie, step > 0 ? INFINITY : -INFINITY);
            break;
        }
        case 3: v = static_cast<double>(static_cast<std::int64_t>(random() % 100000000) - 50000000); break;
        default:  // a short decimal, as data files hold
            v = static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 1000.0;
            break;
        }
        values.push_back(random() % 2 ? -v : v);
    }
    return values;
}

TEST(NumberTextModel, EveryTextIsTheModelsText)
{
    for (const int precision : {6, 1, 3, 12, 17, 0}) {
        const std::size_t count = precision == 6 ? 400000 : 40000;
        for (const double v : interestingValues(count, 7 + static_cast<std::uint64_t>(precision)))
            for (const bool showpoint : {false, true}) {
                std::string t;
                appendNumberText(t, v, precision, showpoint);
                ASSERT_EQ(t, modelNumberText(v, precision, showpoint))
                    << std::hexfloat << v << " precision " << precision << " showpoint " << showpoint;
            }
    }
}

TEST(NumberTextModel, FieldsAreTheTextsRightAligned)
{
    for (const double v : interestingValues(20000, 11))
        for (const int width : {0, 1, 9, 14, 20}) {
            std::string appended;
            appendNumberField(appended, v, width, '*', 6, true);
            std::string written(numberFieldCapacity(width, 6), '?');
            written.resize(
                static_cast<std::size_t>(writeNumberField(written.data(), v, width, '*', 6, true) - written.data()));
            const std::string text = modelNumberText(v, 6, true);
            const std::string expected = std::string(width > int(text.size()) ? width - text.size() : 0, '*') + text;
            ASSERT_EQ(appended, expected) << std::hexfloat << v << " width " << width;
            ASSERT_EQ(written, expected) << std::hexfloat << v << " width " << width;
        }
}

// ---------------------------------------------------------------------------
// Reading

// What a read left behind: the elements (as bits), the result and the stream.
struct ReadOutcome {
    std::vector<std::uint64_t> bits;
    int result;
    std::ios::iostate state;
    std::string unread;

    bool operator==(const ReadOutcome&) const = default;
};

void PrintTo(const ReadOutcome& o, std::ostream* os)
{
    *os << "result " << o.result << " state " << o.state << " unread \"" << o.unread.substr(0, 30) << "\" elements";
    for (std::size_t k = 0; k < o.bits.size() && k < 8; k++)
        *os << ' ' << std::hexfloat << std::bit_cast<double>(o.bits[k]);
}

constexpr double kUnset = 9.0;

// readArray into a rows x cols matrix of kUnset, optionally after the stream
// is put into `entry` (eofbit: at the end already).
ReadOutcome readThrough(std::istream& in, int rows, int cols, std::ios::iostate entry = {})
{
    Matrix a(rows, cols);
    a.init(kUnset);
    in.setstate(entry);
    ReadOutcome o;
    o.result = a.readArray(in);
    o.state = in.rdstate();
    for (int i = 1; i <= rows; i++)
        for (int j = 1; j <= cols; j++)
            o.bits.push_back(std::bit_cast<std::uint64_t>(a(i, j)));
    in.clear();
    o.unread.assign(std::istreambuf_iterator<char>(in.rdbuf()), std::istreambuf_iterator<char>());
    return o;
}

ReadOutcome readPlain(const std::string& text, int rows, int cols, std::ios::iostate entry = {})
{
    std::istringstream in(text);
    return readThrough(in, rows, cols, entry);
}

ReadOutcome readViewed(const std::string& text, std::size_t chunk, int rows, int cols, std::ios::iostate entry = {})
{
    ChunkedViewBuf buf(text, chunk);
    std::istream in(&buf);
    return readThrough(in, rows, cols, entry);
}

const std::size_t kChunks[] = {1, 2, 3, 5, 8, 13, 64, 1 << 20};

class ViewedReading : public testing::TestWithParam<ReadCase> {};

TEST_P(ViewedReading, MatchesThePlainReadingForAnyCut)
{
    const ReadCase& c = GetParam();
    const ReadOutcome plain = readPlain(c.text, c.rows, c.cols);
    for (const std::size_t chunk : kChunks)
        EXPECT_EQ(readViewed(c.text, chunk, c.rows, c.cols), plain) << "chunk " << chunk;
}

INSTANTIATE_TEST_SUITE_P(
    Adversarial, ViewedReading,
    testing::Values(ReadCase{"1 2 3 4", 2, 2}, ReadCase{"1 2 3 4 5 6", 2, 2}, ReadCase{"1 2 3", 2, 2},
                    ReadCase{"", 1, 1}, ReadCase{" \t\n\v\f\r ", 1, 2}, ReadCase{"1 x 3 4", 2, 2},
                    ReadCase{"1 - 2", 1, 3}, ReadCase{"+-5", 1, 1}, ReadCase{".e1", 1, 1}, ReadCase{"1e 2", 1, 2},
                    ReadCase{"1e+", 1, 1}, ReadCase{"1ex", 1, 1}, ReadCase{"1e-+2", 1, 1}, ReadCase{"inf nan", 1, 2},
                    ReadCase{"0x10 5", 1, 2}, ReadCase{"1.2.3", 1, 2}, ReadCase{"-", 1, 1}, ReadCase{".", 1, 1},
                    ReadCase{"5.", 1, 1}, ReadCase{"-.5e1 +.5E-1", 1, 2}, ReadCase{"1e999 -1e999 1e-400 -1e-400", 2, 2},
                    ReadCase{"0e999999 1e99999999999999999999", 1, 2},
                    ReadCase{"4.9406564584124654e-324 2.4703282292062328e-324", 1, 2},
                    ReadCase{std::string(3000, '0') + "7 " + std::string(3000, '9') + " 1", 1, 3},
                    ReadCase{"0." + std::string(2000, '0') + "1e2001 1" + std::string(400, '0'), 1, 2},
                    ReadCase{"1e" + std::string(500, '0') + "2 3", 1, 2}, ReadCase{"1\xff 2", 1, 2},
                    ReadCase{"\xa0"
                             "1",
                             1, 1},
                    ReadCase{"1\x1a 2", 1, 2}, ReadCase{"1,5 2", 1, 2}, ReadCase{"007.50 -0 -0.0e5", 1, 3},
                    ReadCase{"1 2\r\n3 4\r\n", 2, 2},
                    // where from_chars' own grammar differs
                    ReadCase{"86e47E08 1", 1, 2}, ReadCase{"1e5e 2", 1, 2}, ReadCase{"1e5e+", 1, 2},
                    ReadCase{"+inf", 1, 1}, ReadCase{"-nan", 1, 1}, ReadCase{"infinity", 1, 1}, ReadCase{"-. 1", 1, 2},
                    ReadCase{"+. 1", 1, 2}, ReadCase{"+-. 1", 1, 2}, ReadCase{"1.e5 1.e", 1, 2},
                    ReadCase{"-0x1p3", 1, 1}, ReadCase{"1e400e", 1, 1}, ReadCase{"-1e-400E+", 1, 1}));

TEST(ViewedReadingEntry, StreamAtEndOrFailedIsTreatedAlike)
{
    for (const std::ios::iostate entry : {std::ios::eofbit, std::ios::failbit, std::ios::badbit})
        for (const std::size_t chunk : kChunks)
            EXPECT_EQ(readViewed("1 2", chunk, 1, 2, entry), readPlain("1 2", 1, 2, entry)) << entry;
}

// Texts made of the characters numbers are made of, at random: almost every
// way a token can be cut short or go wrong.
TEST(ViewedReadingRandom, RandomTextsMatch)
{
    std::mt19937_64 random(314159);
    const std::string alphabet = "0123456789000111+-+-..eEeE  \n\txinfa";
    for (int round = 0; round < 20000; round++) {
        std::string text;
        const std::size_t length = random() % 40;
        for (std::size_t k = 0; k < length; k++)
            text += alphabet[random() % alphabet.size()];
        const int cols = 1 + static_cast<int>(random() % 6);
        const ReadOutcome plain = readPlain(text, 1, cols);
        for (const std::size_t chunk :
             {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7), std::size_t(100)})
            ASSERT_EQ(readViewed(text, chunk, 1, cols), plain) << '"' << text << "\" chunk " << chunk;
    }
}

// Random matrices written in the forms data files hold; the values read are
// the ones written, on both paths.
TEST(ViewedReadingRandom, RandomMatricesReadTheSameValues)
{
    std::mt19937_64 random(2718);
    const char* const formats[] = {"%.17g", "%g", "%.3f", "%.12e", "%+.6E"};
    for (int round = 0; round < 60; round++) {
        const int rows = 1 + static_cast<int>(random() % 40);
        const int cols = rows + 1;
        const char* format = formats[random() % std::size(formats)];
        const std::vector<double> values = interestingValues(static_cast<std::size_t>(rows * cols) + 20, random());
        std::string text = std::to_string(rows) + "\r\n";
        std::vector<std::uint64_t> expected;
        for (int k = 0; k < rows * cols; k++) {
            double v = values[20 + static_cast<std::size_t>(k)];
            if (!std::isfinite(v))
                v = 0.25;
            char number[64];
            std::snprintf(number, sizeof number, format, v);
            text += number;
            text += k % cols == cols - 1 ? "\n" : random() % 4 ? " " : "  \t";
            expected.push_back(std::bit_cast<std::uint64_t>(std::strtod(number, nullptr)));
        }
        const std::size_t chunk = 1 + random() % 300;
        // the count through the character path, then the elements
        std::istringstream plain_in(text);
        ChunkedViewBuf buf(text, chunk);
        std::istream viewed_in(&buf);
        long long count = 0;
        ASSERT_TRUE(extractInteger(plain_in, count));
        ASSERT_TRUE(extractInteger(viewed_in, count));
        const ReadOutcome plain = readThrough(plain_in, rows, cols);
        const ReadOutcome viewed = readThrough(viewed_in, rows, cols);
        ASSERT_EQ(viewed, plain) << format << " chunk " << chunk;
        ASSERT_EQ(viewed.bits, expected) << format;
        EXPECT_EQ(viewed.unread, "\n");
    }
}

// The program's own buffer: a data file of several reads, with CR LF line
// ends and a Ctrl-Z after the data, reads as the same text without them does
// through a string stream.

TEST(ViewedReadingFile, DataFileReadsAsItsTextInAStringStream)
{
    const TempDir temp;
    const std::filesystem::path& dir = temp.path();
    const int rows = 420;
    const int cols = 421;
    const std::vector<double> values = interestingValues(static_cast<std::size_t>(rows * cols) + 20, 5);
    std::string data;  // as the program sees it
    for (int k = 0; k < rows * cols; k++) {
        double v = values[20 + static_cast<std::size_t>(k)];
        char number[64];
        std::snprintf(number, sizeof number, std::isfinite(v) ? "%.17g" : "1e999", v);
        data += number;
        data += k % cols == cols - 1 ? "\n" : " ";
    }
    data += "12 x";  // one number too many, then something else
    std::string bytes;
    for (const char c : data)
        bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    bytes +=
        "\x1a"
        "7 8 9";
    const std::filesystem::path name = dir / "system.txt";
    std::ofstream(name, std::ios::binary) << bytes;
    ASSERT_GT(bytes.size(), 2 * platform::TextInBuf::kReadSize);

    for (const int read_rows : {rows, rows + 1}) {
        platform::TextInFile file(name.string());
        ASSERT_FALSE(file.fail());
        EXPECT_EQ(readThrough(file, read_rows, cols), readPlain(data, read_rows, cols)) << read_rows;
    }
}

// ---------------------------------------------------------------------------
// Writing

struct WriteOutcome {
    std::string bytes;
    std::vector<std::size_t> flushedAt;
    std::streamsize width;
    int result;

    bool operator==(const WriteOutcome&) const = default;
};

void PrintTo(const WriteOutcome& o, std::ostream* os)
{
    *os << o.bytes.size() << " bytes, " << o.flushedAt.size() << " flushes, width " << o.width << ", result "
        << o.result;
}

struct StreamSetup {
    bool showpoint;
    std::streamsize precision;
    char fill;
};

void setUp(std::ostream& out, const StreamSetup& s)
{
    if (s.showpoint)
        out.setf(std::ios::showpoint);
    out.precision(s.precision);
    out.fill(s.fill);
}

// Each number through the stream, its width set before it; a flushed line end
// after each row.
WriteOutcome writePlain(const std::vector<std::vector<double>>& rows, const StreamSetup& s)
{
    FlushRecorder buf;
    std::ostream out(&buf);
    setUp(out, s);
    for (const auto& row : rows) {
        for (const double v : row) {
            out.width(14);
            out << modelNumberText(v, static_cast<int>(s.precision), s.showpoint);
        }
        out << std::endl;
    }
    return {buf.str(), buf.flushedAt, out.width(), 1};
}

WriteOutcome writeFast(const std::vector<std::vector<double>>& rows, const StreamSetup& s)
{
    Matrix a;
    setRows(a, rows);
    FlushRecorder buf;
    std::ostream out(&buf);
    setUp(out, s);
    out.width(7);  // left over from before: the fields do not use it
    const int result = a.writeArray(out);
    return {buf.str(), buf.flushedAt, out.width(), result};
}

std::vector<std::vector<double>> randomRows(int rows, int cols, std::uint64_t seed)
{
    const std::vector<double> values = interestingValues(static_cast<std::size_t>(rows * cols), seed);
    std::vector<std::vector<double>> r(static_cast<std::size_t>(rows));
    std::mt19937_64 random(seed);
    for (auto& row : r)
        for (int j = 0; j < cols; j++)
            row.push_back(values[random() % values.size()]);
    return r;
}

struct Shape {
    int rows;
    int cols;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.rows << " x " << s.cols; }

class FastWriting : public testing::TestWithParam<Shape> {};

// Small shapes, ones large enough to be formatted in parallel, and one of
// several batches.
TEST_P(FastWriting, GivesThePlainBytesAndFlushes)
{
    const Shape shape = GetParam();
    const auto rows = randomRows(shape.rows, shape.cols, 1000u + static_cast<std::uint64_t>(shape.rows));
    const StreamSetup setups[] = {{true, 6, ' '}, {false, 6, ' '}, {false, 3, '*'}, {true, 12, ' '}};
    for (const StreamSetup& s : setups) {
        const WriteOutcome plain = writePlain(rows, s);
        ASSERT_EQ(plain.flushedAt.size(), rows.size());
#ifdef _OPENMP
        for (const int threads : {1, 4}) {
            ScopedThreadCount count(threads);
            ASSERT_EQ(writeFast(rows, s), plain) << "threads " << threads << " precision " << s.precision;
        }
#else
        ASSERT_EQ(writeFast(rows, s), plain) << " precision " << s.precision;
#endif
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, FastWriting,
                         testing::Values(Shape{0, 0}, Shape{1, 1}, Shape{3, 4}, Shape{17, 18}, Shape{120, 121},
                                         Shape{200, 1500}));

}  // namespace

namespace {

// Takes `room` bytes, then refuses every write.
class FullBuffer : public std::stringbuf {
public:
    explicit FullBuffer(std::size_t room) : room_(room) {}

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        const std::streamsize taken = std::min<std::streamsize>(n, static_cast<std::streamsize>(room_ - str().size()));
        return std::stringbuf::xsputn(s, taken);
    }
    int_type overflow(int_type c) override
    {
        return str().size() < room_ ? std::stringbuf::overflow(c) : traits_type::eof();
    }

private:
    std::size_t room_;
};

// A stream that throws on failure: the exception leaves writeArray, from the
// batched (threaded) path too, after the same bytes as written plainly.
TEST(FastWritingFailure, AStreamExceptionReachesTheCaller)
{
    const auto rows = randomRows(200, 300, 77);
    const StreamSetup s{true, 6, ' '};
    const std::string plain = writePlain(rows, s).bytes;
    const std::size_t room = plain.size() / 3 + 5;
    Matrix a;
    setRows(a, rows);
    FullBuffer buf(room);
    std::ostream out(&buf);
    setUp(out, s);
    out.exceptions(std::ios::badbit);
    EXPECT_THROW(a.writeArray(out), std::ios::failure);
    EXPECT_EQ(buf.str().size(), room);
    EXPECT_TRUE(buf.str() == plain.substr(0, room));
}

}  // namespace
