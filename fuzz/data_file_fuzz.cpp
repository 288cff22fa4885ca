// Fuzz target: a data file read as menu item 1 reads it (the count, setSize,
// readArray), from arbitrary bytes through the text-mode file layer, then the
// matrix written as screen text and as result file text.
//
// Input: one byte of options, then the file's bytes.
//   bit 0      a 2 x 3 system is loaded before, as after an earlier load
//   bits 1..6  all set: the file's bytes start just before the end of the
//              reader's first chunk, behind carriage returns (which the text
//              layer drops), so that a token, a CR LF pair or a Ctrl-Z is
//              cut by the boundary between two reads; the next byte says
//              how many of the file's bytes come before the boundary. Such a
//              file is a megabyte long and slow to read under the sanitizers,
//              so only one option byte in 64 asks for it.
//   bit 7      otherwise: the file is read a few bytes at a time (bits 1..3
//              say how many, 1 to 8), parsed in chunks of 1 to 16 bytes (bits
//              4..6 say which) cut into pieces of one byte and more, so that
//              the chunk and piece boundaries fall inside small inputs; an
//              even read size reads the file ahead in blocks of that size
//              (bits 4 and 5 choose the slots and workers).
//
// Checked besides the sanitizers:
//   - the shape after the load: n x (n + 1) for an accepted count, the
//     earlier shape otherwise;
//   - every element is finite, since the reader never yields an infinity or
//     a NaN;
//   - the file read through the text-mode layer gives, bit for bit, the
//     matrix that a plain string stream of the same text gives (its CRs
//     dropped, cut at the first Ctrl-Z), whichever way the reader takes its
//     bytes from the buffer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "fuzz/memory_file.h"
#include "matrix/matrix6.h"
#include "platform/output_buffer.h"
#include "platform/text_file.h"
#include "reading/byte_order_mark.h"
#include "reading/data_file.h"

namespace {

// Counts above this are refused here (the input is not used): their storage
// alone would take the fuzzer's time and memory. Running out of memory is
// tested under a memory limit elsewhere. 100 x 101 elements are enough for
// the writer to format its lines on several threads.
const int kLargestFuzzedCount = 100;

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "data_file_fuzz: %s\n", what);
        std::abort();
    }
}

// The bytes as a text-mode read sees them.
std::string textModeView(const std::vector<char>& bytes)
{
    std::string text;
    for (char c : bytes) {
        if (c == 26)
            break;
        if (c != '\r')
            text += c;
    }
    return text;
}

void loadEarlierSystem(TMatrix<double>& a_b)
{
    double earlier[] = {2, 1, 3, 1, 3, 5};
    a_b.initStat(earlier, 2, 3);
}

bool sameBits(TMatrix<double>& a, TMatrix<double>& b)
{
    if (a.getSizeRow() != b.getSizeRow() || a.getSizeCol() != b.getSizeCol())
        return false;
    for (int i = 1; i <= a.getSizeRow(); ++i)
        for (int j = 1; j <= a.getSizeCol(); ++j)
            if (std::memcmp(&a(i, j), &b(i, j), sizeof(double)) != 0)
                return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MemoryFile file;
    static const int dev_null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The library's console lines (error 6) go to standard output, which
    // nobody reads here; the fuzzer reports on standard error.
    static const bool quiet = ::dup2(dev_null, STDOUT_FILENO) == STDOUT_FILENO;
    check(quiet, "standard output cannot be sent to /dev/null");
    if (size == 0)
        return 0;
    const unsigned options = data[0];
    ++data;
    --size;

    const bool at_boundary = (options & 0x7e) == 0x7e && size > 0;
    const std::size_t before_boundary = at_boundary ? data[0] : 0;
    if (at_boundary) {
        ++data;
        --size;
    }
    const std::vector<char> bytes(data, data + size);
    if (at_boundary) {
        const std::vector<char> padding(platform::TextInBuf::kReadSize - before_boundary, '\r');
        file.assign(padding.data(), padding.size());
        file.append(bytes.data(), bytes.size());
    } else {
        file.assign(bytes.data(), bytes.size());
    }
    const std::string text = textModeView(bytes);
    std::istringstream count_only(text);
    skipByteOrderMark(count_only);
    const int n = readCount(count_only);
    const bool accepted = n >= 1 && n <= TMatrix<double>::maxSize - 1;
    if (accepted && n > kLargestFuzzedCount)
        return -1;

    TMatrix<double> a_b;
    if (options & 1)
        loadEarlierSystem(a_b);
    const int rows_before = a_b.getSizeRow();
    const int cols_before = a_b.getSizeCol();

    const bool small_sizes = (options & 0x80) != 0 && !at_boundary;
    const std::size_t read_size = small_sizes ? ((options >> 1) & 7) + 1 : platform::TextInBuf::kReadSize;
    const std::size_t chunk_bytes = small_sizes ? ((options >> 4) & 7) * 2 + 1 : ParallelNumberReader::kChunkBytes;
    const std::size_t piece_bytes = small_sizes ? 1 : ParallelNumberReader::kPieceBytes;
    // Small sizes with an even read size read the file ahead instead, in
    // blocks of that size, with room for 0 to 3 kept bytes before each, two
    // or three slots and one or two workers.
    platform::ReadAheadChoice read_ahead;
    if (small_sizes && read_size % 2 == 0) {
        read_ahead.leastFileBytes = 0;
        read_ahead.blocks.blockBytes = read_size;
        read_ahead.blocks.gapBytes = chunk_bytes % 4;
        read_ahead.blocks.slots = 2 + static_cast<int>((options >> 4) & 1);
        read_ahead.blocks.workers = 1 + static_cast<int>((options >> 5) & 1);
    } else {
        read_ahead.blocks.workers = 0;
    }
    platform::TextInFile in_file(file.name(), read_size, read_ahead);
    readSystem(in_file, a_b, piece_bytes, chunk_bytes);

    if (accepted) {
        check(a_b.getSizeRow() == n && a_b.getSizeCol() == n + 1, "accepted count gives another shape");
    } else {
        check(a_b.getSizeRow() == rows_before && a_b.getSizeCol() == cols_before, "refused count changes the shape");
    }
    for (int i = 1; i <= a_b.getSizeRow(); ++i)
        for (int j = 1; j <= a_b.getSizeCol(); ++j)
            check(std::isfinite(a_b(i, j)), "an element read is not finite");

    TMatrix<double> reference;
    if (options & 1)
        loadEarlierSystem(reference);
    std::istringstream plain(text);
    readSystem(plain, reference);
    check(sameBits(a_b, reference), "the text file and a string stream of its text read differently");

    // The screen form (showpoint) and the result file form (CP866, CR LF).
    std::ostringstream screen;
    screen.setf(std::ios::showpoint);
    check(a_b.writeArray(screen) == 1, "writeArray fails on a good stream");
    std::size_t lines = 0;
    for (char c : screen.str())
        lines += c == '\n';
    check(lines == static_cast<std::size_t>(a_b.getSizeRow()), "one screen line per row");

    platform::OutputOptions file_options;
    file_options.cp866 = true;
    file_options.crlf = true;
    platform::FdOutputBuf result_buf(dev_null, file_options);
    std::ostream result(&result_buf);
    a_b.writeArray(result);
    return 0;
}
