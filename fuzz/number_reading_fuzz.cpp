// Fuzz target: the number parsers of matrix/number_reading.h against one
// another, so that the from_chars shortcut of parseNumberText can never
// accept what the grammar does not, or stop or round elsewhere.
//
// Input: the text, from the token on (its leading white space is skipped, as
// the readers skip it before they parse).
//
// Checked, for the text as it is:
//   - parseNumberText and the grammar alone (parseNumberTextByGrammar) give
//     the same verdict, the same stop, the same cut and the same value bits;
//   - the grammar over a stream (extractNumber, one character of look ahead,
//     its token's leading zeros dropped) agrees: the same verdict and value
//     bits, its unread rest is the text from the stop on, and it is at the
//     end exactly where the bytes were cut.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "matrix/number_reading.h"

namespace {

void check(bool condition, const char* what, std::string_view text)
{
    if (!condition) {
        std::fprintf(stderr, "number_reading_fuzz: %s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
        std::abort();
    }
}

std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty() && isNumberSpace(text.front()))
        text.remove_prefix(1);
    const char* const first = text.data();
    const char* const last = first + text.size();

    const TextNumber fast = parseNumberText(first, last);
    const TextNumber grammar = number_reading_detail::parseNumberTextByGrammar(first, last);
    check(fast.good == grammar.good, "the shortcut and the grammar differ on the verdict", text);
    check(fast.stop == grammar.stop, "the shortcut and the grammar stop at different bytes", text);
    check(fast.cut == grammar.cut, "the shortcut and the grammar differ on the cut", text);
    check(bitsOf(fast.value) == bitsOf(grammar.value), "the shortcut and the grammar differ on the value", text);

    std::istringstream in{std::string(text)};
    double value = 0;
    const bool read = extractNumber(in, value);
    check(read == grammar.good, "the stream and the bytes differ on the verdict", text);
    if (read)
        check(bitsOf(value) == bitsOf(grammar.value), "the stream and the bytes differ on the value", text);
    check(in.eof() == grammar.cut, "the stream and the bytes differ on the end", text);
    in.clear();
    const std::string rest(std::istreambuf_iterator<char>(in.rdbuf()), {});
    check(rest == std::string_view(grammar.stop, static_cast<std::size_t>(last - grammar.stop)),
          "the stream and the bytes stop at different characters", text);
    return 0;
}
