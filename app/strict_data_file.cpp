#include "app/strict_data_file.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "app/data_file.h"
#include "matrix/number_reading.h"

namespace {

const std::string_view kByteOrderMark = "\xEF\xBB\xBF";
const int kLargestCount = 32766;

// Length of the UTF-8 sequence that starts with `lead` (2 to 4), or 1 for a
// byte that starts none.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

long long characterCount(std::string_view text)
{
    long long count = 0;
    for (std::size_t i = 0; i < text.size(); count++) {
        std::size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
        if (length > text.size() - i)
            length = 1;
        for (std::size_t k = 1; k < length; k++)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                length = 1;
        i += length;
    }
    return count;
}

// The word as a message shows it: in quotes, long ones shortened.
std::string quoted(std::string_view word)
{
    const std::size_t kShown = 40;
    std::string text = "\"";
    text.append(word.substr(0, kShown));
    if (word.size() > kShown)
        text += "...";
    text += '"';
    return text;
}

// Parses a whole word as one number, as the data's last token is parsed at
// the end of the data: followed by nothing.
bool wholeNumber(std::string_view word, double& value)
{
    std::string text(word);
    text += ' ';
    const number_reading_detail::TextNumber number =
        number_reading_detail::parseNumberText(text.data(), text.data() + text.size());
    if (!number.good || number.stop != text.data() + word.size())
        return false;
    value = number.value;
    return true;
}

std::string notANumber(std::string_view word)
{
    std::string message = "не число: " + quoted(word);
    std::string with_point(word);
    std::replace(with_point.begin(), with_point.end(), ',', '.');
    double ignored = 0;
    if (with_point != word && wholeNumber(with_point, ignored))
        message += " (десятичный разделитель - точка)";
    return message;
}

// The count, with the menu's integer grammar (base detection), read from a
// stream over the word alone so that it must take the whole word.
bool countOf(std::string_view word, int& n)
{
    std::istringstream in{std::string(word)};
    in.unsetf(std::ios::basefield);
    long long value = 0;
    if (!extractInteger(in, value) || !in.eof() || value < 1 || value > kLargestCount)
        return false;
    n = static_cast<int>(value);
    return true;
}

class StrictReader {
public:
    StrictReader(ViewableStreambuf& buf, int threads, std::size_t piece_bytes)
        : reader_(buf, TokenEnd::WholeWords, threads, piece_bytes,
                  [this](std::string_view consumed) { where_.advance(consumed); }),
          buf_(buf)
    {
    }

    bool read(TMatrix<double>& a_b, StrictReadError& error)
    {
        skipByteOrderMark();
        const std::string_view count_word = reader_.frontWord();
        int n = 0;
        if (!countOf(count_word, n))
            return fail(error,
                        count_word.empty()
                            ? std::string("нет числа уравнений (целого от 1 до 32766)")
                            : "число уравнений должно быть целым от 1 до 32766, а не " + quoted(count_word));
        reader_.take(count_word.size());
        a_b.setSize(n, n + 1);
        if (a_b.getSizeRow() != n)
            return fail(error, "не хватает памяти для системы из " + std::to_string(n) + " уравнений");
        if (!readNumbers(a_b, error))
            return false;
        const std::string_view rest = reader_.frontWord();
        if (!rest.empty())
            return fail(error, "после последнего числа лишний текст: " + quoted(rest));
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
        const std::size_t total = elementCount(a_b);
        std::size_t done = 0;
        while (done < total) {
            done +=
                reader_.read(total - done, [&a_b, done](std::size_t index, const double* values, std::size_t count) {
                    storeElements(a_b, done + index, values, count);
                });
            if (done == total)
                break;
            // A token the pieces could not take: one that runs into the end
            // of the data or past a whole chunk, or a word that is no number.
            const std::string_view word = reader_.frontWord();
            if (word.empty())
                return fail(error,
                            "файл кончается после " + std::to_string(done) + " из " + std::to_string(total) + " чисел");
            if (!wholeNumber(word, elementAt(a_b, done)))
                return fail(error, notANumber(word));
            reader_.take(word.size());
            ++done;
        }
        return true;
    }

    bool fail(StrictReadError& error, std::string message)
    {
        error.where = where_;
        error.message = std::move(message);
        return false;
    }

    TextPosition where_;
    ParallelNumberReader reader_;
    ViewableStreambuf& buf_;
};

// The line ends in text. A chunk of the reader is megabytes, passed on the
// reading thread alone: counted in slices on all threads.
long long lineEnds(std::string_view text)
{
    const std::size_t kSlice = std::size_t(1) << 20;
    const long long slices = static_cast<long long>((text.size() + kSlice - 1) / kSlice);
    long long count = 0;
#pragma omp parallel for schedule(static) reduction(+ : count) if (slices > 1)
    for (long long k = 0; k < slices; k++) {
        const std::string_view slice = text.substr(static_cast<std::size_t>(k) * kSlice, kSlice);
        count += std::count(slice.begin(), slice.end(), '\n');
    }
    return count;
}

}  // namespace

void TextPosition::advance(std::string_view text)
{
    line += lineEnds(text);
    const std::size_t newline = text.rfind('\n');
    if (newline == std::string_view::npos) {
        column += characterCount(text);
    } else {
        column = 1 + characterCount(text.substr(newline + 1));
    }
}

bool readSystemStrictly(ViewableStreambuf& buf, TMatrix<double>& a_b, int threads, StrictReadError& error,
                        std::size_t piece_bytes)
{
    return StrictReader(buf, threads, piece_bytes).read(a_b, error);
}
