#include "reading/strict_data_file.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "matrix/number_reading.h"
#include "reading/data_cursor.h"
#include "reading/element_filling.h"

namespace {

const std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether the whole word is one number, read into `value`.
bool wholeNumber(std::string_view word, double& value)
{
    const char* const end = word.data() + word.size();
    const TextNumber number = parseNumberText(word.data(), end);
    if (!number.good || number.stop != end)
        return false;
    value = number.value;
    return true;
}

// Whether a word that is no number would be one with points for its commas.
bool hasDecimalComma(std::string_view word)
{
    std::string with_point(word);
    std::replace(with_point.begin(), with_point.end(), ',', '.');
    double ignored = 0;
    return with_point != word && wholeNumber(with_point, ignored);
}

class StrictReader {
public:
    StrictReader(ViewableStreambuf& buf, int threads, std::size_t piece_bytes)
        : cursor_(buf, [this](std::string_view consumed) { where_.advance(consumed); }),
          reader_(cursor_, TokenEnd::WholeWords, threads, piece_bytes), buf_(buf)
    {
    }

    bool read(TMatrix<double>& a_b, StrictReadError& error)
    {
        skipByteOrderMark();
        const std::string_view count_word = cursor_.frontWord();
        int n = 0;
        if (!countOfWord(count_word, n))
            return fail(error, count_word.empty() ? StrictReadProblem::NoCount : StrictReadProblem::BadCount,
                        count_word);
        const std::string count_text(count_word);
        cursor_.take(count_word.size());
        a_b.setSize(n, n + 1);
        if (a_b.getSizeRow() != n) {  // placed after the count
            fail(error, StrictReadProblem::NoMemory, count_text);
            error.count = n;
            return false;
        }
        if (!readNumbers(a_b, error))
            return false;
        const std::string_view rest = cursor_.frontWord();
        if (!rest.empty())
            return fail(error, StrictReadProblem::TextAfterData, rest);
        return true;
    }

private:
    void skipByteOrderMark()
    {
        while (buf_.view().size() < kByteOrderMark.size() && buf_.refill()) {
        }
        if (buf_.view().starts_with(kByteOrderMark))
            buf_.consume(kByteOrderMark.size());  // no character of the text
    }

    bool readNumbers(TMatrix<double>& a_b, StrictReadError& error)
    {
        bool refused = false;
        const std::size_t total = elementCount(a_b);
        fillElements(a_b, reader_, [&](double& element, std::size_t done) {
            const std::string_view word = cursor_.frontWord();
            if (word.empty()) {
                fail(error, StrictReadProblem::TooFewNumbers, word);
                error.read = done;
                error.wanted = total;
            } else if (!wholeNumber(word, element)) {
                fail(error, hasDecimalComma(word) ? StrictReadProblem::DecimalComma : StrictReadProblem::NotANumber,
                     word);
            } else {
                cursor_.take(word.size());
                return true;
            }
            refused = true;
            return false;
        });
        return !refused;
    }

    bool fail(StrictReadError& error, StrictReadProblem problem, std::string_view text)
    {
        error = StrictReadError{};
        error.problem = problem;
        error.where = where_;
        error.text = std::string(text);
        return false;
    }

    TextPosition where_;
    DataCursor cursor_;
    ParallelNumberReader reader_;
    ViewableStreambuf& buf_;
};

}  // namespace

bool readSystemStrictly(ViewableStreambuf& buf, TMatrix<double>& a_b, int threads, StrictReadError& error,
                        std::size_t piece_bytes)
{
    return StrictReader(buf, threads, piece_bytes).read(a_b, error);
}
