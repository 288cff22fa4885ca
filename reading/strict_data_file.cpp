#include "reading/strict_data_file.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

#include "matrix/number_reading.h"
#include "platform/text_file.h"
#include "reading/byte_order_mark.h"
#include "reading/data_cursor.h"
#include "reading/element_filling.h"

namespace {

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
    StrictReader(ViewableStreambuf& buf, int threads, std::size_t piece_bytes, std::size_t chunk_bytes)
        : cursor_(buf, [this](std::string_view consumed, long long line_ends) { where_.advance(consumed, line_ends); }),
          reader_(cursor_, TokenEnd::WholeWords, threads, piece_bytes, chunk_bytes), buf_(buf)
    {
    }

    bool read(TMatrix<double>& a_b, StrictReadError& error)
    {
        skipByteOrderMark(buf_);  // no character of the text
        if (isUtf16())
            return fail(error, StrictReadProblem::Utf16, {});
        const std::string_view count_word = cursor_.frontWord(kWordKept);
        int n = 0;
        // A word cut after its kept bytes is no count, even where they make one.
        if (count_word.size() > kWordKept || !countOfWord(count_word, n))
            return fail(error, count_word.empty() ? StrictReadProblem::NoCount : StrictReadProblem::BadCount,
                        count_word);
        const std::string count_text(count_word);
        cursor_.take(count_word.size());
        const std::size_t wanted = static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1);
        if (cannotHold(wanted))
            return refuseShortText(wanted, error);  // keeping none of its numbers
        // The matrix grows with the numbers read: a count that the data does
        // not bear out takes no memory for it. Out of memory, for the
        // matrix or for the text of a number, is placed after the count.
        const TextPosition after_count = where_;
        a_b.setSize(0, 0);
        try {
            if (!readElements(a_b, n, error))
                return false;
        } catch (const std::bad_alloc&) {
            fail(error, StrictReadProblem::NoMemory, count_text);
            error.where = after_count;
            error.count = n;
            return false;
        }
        const std::string_view rest = cursor_.frontWord(kWordKept);
        if (!rest.empty())
            return fail(error, StrictReadProblem::TextAfterData, rest);
        return true;
    }

private:
    // Whether the text starts as UTF-16 does: with its byte-order mark, or
    // with an ASCII character and its zero byte, in either order.
    bool isUtf16()
    {
        cursor_.fill(2);
        const std::string_view start = buf_.view().substr(0, 2);
        if (start == "\xFF\xFE" || start == "\xFE\xFF")
            return true;
        return start.size() == 2 && (start[0] == '\0') != (start[1] == '\0');
    }

    // The number at the front, read into `value`; false for a word that is
    // none. More of the text is read only while what is there may still
    // become a number, so that no word grows the buffer beyond that.
    bool frontNumber(double& value)
    {
        for (;;) {
            const std::string_view text = cursor_.view();
            const char* const last = text.data() + text.size();
            const TextNumber number = parseNumberText(text.data(), last);
            if (number.cut && !cursor_.ended()) {
                cursor_.fill(text.size() + 1);
                continue;
            }
            if (!number.good || (number.stop != last && !isNumberSpace(*number.stop)))
                return false;
            value = number.value;
            cursor_.take(static_cast<std::size_t>(number.stop - text.data()));
            return true;
        }
    }

    // Number `done` of `wanted` read into `element`, where the pieces stopped;
    // false, and the refusal in `error`, for what is no number there.
    bool serialStep(double& element, std::size_t done, std::size_t wanted, StrictReadError& error)
    {
        if (!cursor_.skipSpace()) {
            fail(error, StrictReadProblem::TooFewNumbers, {});
            error.read = done;
            error.wanted = wanted;
            return false;
        }
        if (!frontNumber(element)) {
            const std::string_view word = cursor_.frontWord(kWordKept);
            const bool comma = word.size() <= kWordKept && hasDecimalComma(word);
            fail(error, comma ? StrictReadProblem::DecimalComma : StrictReadProblem::NotANumber, word);
            return false;
        }
        return true;
    }

    bool readElements(TMatrix<double>& a_b, int n, StrictReadError& error)
    {
        const std::size_t wanted = static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1);
        return fillGrowingElements(
                   a_b, n, n + 1, reader_,
                   [&](double& element, std::size_t done) { return serialStep(element, done, wanted, error); })
            == wanted;
    }

    // Whether the rest of a text file is too short for `wanted` numbers: each
    // takes a byte, and every one but the first a byte of white space before it.
    bool cannotHold(std::size_t wanted)
    {
        const auto* file = dynamic_cast<const platform::TextInBuf*>(&buf_);
        return file != nullptr && file->mostBytesLeft() < 2 * wanted - 1;
    }

    // The refusal that reading the numbers of such a text ends in, found by
    // reading them without keeping them.
    bool refuseShortText(std::size_t wanted, StrictReadError& error)
    {
        double ignored = 0;
        const std::size_t read = readNumbers(
            wanted, reader_, [](std::size_t, const double*, std::size_t) {},
            [&](std::size_t done) { return serialStep(ignored, done, wanted, error); });
        if (read == wanted)  // it has grown since it was opened
            fail(error, StrictReadProblem::FileChanged, {});
        return false;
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
                        std::size_t piece_bytes, std::size_t chunk_bytes)
{
    if (StrictReader(buf, threads, piece_bytes, chunk_bytes).read(a_b, error))
        return true;
    a_b.setSize(0, 0);  // what was read of a refused file is no system
    return false;
}
