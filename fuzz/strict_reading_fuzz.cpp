// Fuzz target: a data file read strictly, as the command line reads it, with
// tiny refills, chunks and pieces on several threads, so that every boundary
// the parallel reader has falls inside small inputs.
//
// Input: two bytes of options, then the file's bytes.
//   byte 0  bits 0..1  threads - 1; bits 2..4: pieces from 2^k bytes
//   byte 1  bits 0..3  chunk bytes - 1; bits 4..7: refill bytes - 1
//
// Checked besides the sanitizers, against a slow serial reader written out
// plainly below (words split at white space, positions counted from the
// start of the text for every word):
//   - the verdict, the problem and the refused word;
//   - the position, line and column as GNU tools give them;
//   - for an accepted file, every element, bit for bit; for a refused one,
//     no matrix kept.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "matrix/matrix6.h"
#include "matrix/number_reading.h"
#include "reading/data_count.h"
#include "reading/strict_data_file.h"
#include "tests/chunked_view_buf.h"

namespace {

// Larger counts are not fuzzed: their storage alone would take the time.
const int kLargestFuzzedCount = 20;

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "strict_reading_fuzz: %s\n", what);
        std::abort();
    }
}

struct Word {
    std::size_t at;
    std::string_view text;
};

std::vector<Word> wordsOf(std::string_view text)
{
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isNumberSpace(text[i])) {
            i++;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && !isNumberSpace(text[i]))
            i++;
        words.push_back({start, text.substr(start, i - start)});
    }
    return words;
}

// The line and column of byte `at`, counted one byte at a time.
TextPosition positionOf(std::string_view text, std::size_t at)
{
    TextPosition where;
    std::size_t i = 0;
    while (i < at) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        if (c == '\n') {
            where.line++;
            where.column = 1;
        } else if (c == '\t') {
            where.column = (where.column - 1) / 8 * 8 + 9;
        } else if (c != '\r') {
            const std::size_t wanted = c >= 0xC2 && c <= 0xDF ? 2
                : c >= 0xE0 && c <= 0xEF                      ? 3
                : c >= 0xF0 && c <= 0xF4                      ? 4
                                                              : 1;
            bool whole = wanted <= at - i;
            for (std::size_t k = 1; whole && k < wanted; k++)
                whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            length = whole ? wanted : 1;
            where.column++;
        }
        i += length;
    }
    return where;
}

bool wholeNumber(std::string_view word, double& value)
{
    const std::string padded = std::string(word) + " ";
    const TextNumber number = parseNumberText(padded.data(), padded.data() + padded.size());
    value = number.value;
    return number.good && number.stop == padded.data() + word.size();
}

std::string kept(std::string_view word) { return std::string(word.substr(0, kWordKept + 1)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int threads = (data[0] & 3) + 1;
    const std::size_t piece_bytes = std::size_t(1) << ((data[0] >> 2) & 7);
    const std::size_t chunk_bytes = (data[1] & 15) + 1;
    const std::size_t refill_bytes = (data[1] >> 4) + 1;
    const std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);

    std::string_view text = file;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const std::vector<Word> words = wordsOf(text);
    int n = 0;
    const bool counted = !words.empty() && words[0].text.size() <= kWordKept && countOfWord(words[0].text, n);
    if (counted && n > kLargestFuzzedCount)
        return -1;

    ChunkedViewBuf buf(file, refill_bytes);
    TMatrix<double> a_b;
    StrictReadError error;
    const bool read = readSystemStrictly(buf, a_b, threads, error, piece_bytes, chunk_bytes);

    const std::string_view start = text.substr(0, 2);
    if (start == "\xFF\xFE" || start == "\xFE\xFF" || (start.size() == 2 && (start[0] == '\0') != (start[1] == '\0'))) {
        check(!read && error.problem == StrictReadProblem::Utf16, "UTF-16 not named");
        return 0;
    }
    const auto refused = [&](StrictReadProblem problem, std::size_t at, std::string_view word) {
        check(!read, "a refused file read");
        check(error.problem == problem
                  || (problem == StrictReadProblem::NotANumber && error.problem == StrictReadProblem::DecimalComma),
              "another problem");
        check(error.text == kept(word), "another word");
        check(a_b.getSizeRow() == 0 && a_b.getSizeCol() == 0, "a matrix kept for a refused file");
        check(error.where == positionOf(text, at), "another position");
    };
    if (words.empty()) {
        refused(StrictReadProblem::NoCount, text.size(), {});
        return 0;
    }
    if (!counted) {
        refused(StrictReadProblem::BadCount, words[0].at, words[0].text);
        return 0;
    }
    check(!read || (a_b.getSizeRow() == n && a_b.getSizeCol() == n + 1), "the shape is not the count's");
    const std::size_t wanted = static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1);
    for (std::size_t k = 0; k < wanted; k++) {
        if (k + 1 >= words.size()) {
            refused(StrictReadProblem::TooFewNumbers, text.size(), {});
            check(error.read == k && error.wanted == wanted, "other counts of numbers");
            return 0;
        }
        const Word& word = words[k + 1];
        double value = 0;
        if (!wholeNumber(word.text, value)) {
            refused(StrictReadProblem::NotANumber, word.at, word.text);
            return 0;
        }
        if (!read)
            continue;  // a refusal further on: it is checked there
        const int row = static_cast<int>(k / (n + 1)) + 1;
        const int col = static_cast<int>(k % (n + 1)) + 1;
        check(std::memcmp(&a_b(row, col), &value, sizeof value) == 0, "an element read differently");
    }
    if (words.size() > wanted + 1) {
        refused(StrictReadProblem::TextAfterData, words[wanted + 1].at, words[wanted + 1].text);
        return 0;
    }
    check(read, "a good file refused");
    return 0;
}
