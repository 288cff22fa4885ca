/*
 * Reads a count from a stream or a whole word, with one range check where 0 means refused.
 */
#include "reading/data_count.h"

#include "matrix/number_reading.h"

namespace {

int acceptedCount(long long n) { return n >= 1 && n <= kLargestCount ? static_cast<int>(n) : 0; }

}  // namespace

int readCount(std::istream& in_file)
{
    in_file.unsetf(std::ios::basefield);
    long long n = 0;
    extractInteger(in_file, n);
    return acceptedCount(n);
}

bool countOfWord(std::string_view word, int& n)
{
    const char* const end = word.data() + word.size();
    const TextInteger count = parseIntegerText(word.data(), end, 0);
    // For "12x" the parse stops before end, so the word is refused and n keeps its value.
    if (!count.good || count.stop != end || acceptedCount(count.value) == 0)
        return false;
    n = acceptedCount(count.value);
    return true;
}
