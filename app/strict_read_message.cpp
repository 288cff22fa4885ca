/*
 * Turns a refused read into one Russian sentence, chosen by error.problem. Each case uses only the
 * fields of error that its sentence needs. Words taken from the data pass through quoted(), which
 * has cutWord() shorten long ones and quotedText() escape them.
 */
#include "app/strict_read_message.h"

#include <string_view>

#include "app/quoted_text.h"
#include "base/utf8.h"
#include "platform/cp866.h"

namespace {

// The first kWordKept bytes of a longer word, less a UTF-8 letter that the
// cut leaves unfinished: its bytes would show as escapes of no meaning.
std::string_view cutWord(std::string_view word)
{
    const std::string_view kept = word.substr(0, kWordKept);
    if (platform::screenIsCp866())
        return kept;
    // An unfinished UTF-8 letter has at most three bytes, so looking three back is enough. If the
    // kept part ends in E2 82, the start of a three-byte letter, back = 2 finds the lead E2 and
    // both bytes are dropped.
    for (std::size_t back = 1; back <= 3 && back <= kept.size(); ++back) {
        const auto* lead = reinterpret_cast<const unsigned char*>(kept.data() + kept.size() - back);
        std::size_t length = 0;
        if (*lead >= 0x80 && classifyUtf8(lead, back, length) == Utf8Sequence::Unfinished)
            return kept.substr(0, kept.size() - back);
    }
    return kept;
}

// The word as a message shows it: in quotes, a long one shortened.
std::string quoted(std::string_view word)
{
    // A word of exactly kWordKept bytes is shown whole, without dots.
    return word.size() > kWordKept ? quotedText(cutWord(word), "...") : quotedText(word);
}

}  // namespace

std::string strictReadMessage(const StrictReadError& error)
{
    const std::string counts = "от 1 до " + std::to_string(kLargestCount);
    switch (error.problem) {
    case StrictReadProblem::NoCount: return "нет числа уравнений (целого " + counts + ")";
    case StrictReadProblem::BadCount:
        return "число уравнений должно быть целым " + counts + ", а не " + quoted(error.text);
    case StrictReadProblem::NoMemory:
        return "не хватает памяти для системы из " + std::to_string(error.count) + " уравнений";
    case StrictReadProblem::TooFewNumbers:
        return "файл кончается после " + std::to_string(error.read) + " из " + std::to_string(error.wanted) + " чисел";
    case StrictReadProblem::NotANumber: return "не число: " + quoted(error.text);
    case StrictReadProblem::DecimalComma:
        return "не число: " + quoted(error.text) + " (десятичный разделитель - точка)";
    case StrictReadProblem::TextAfterData: return "после последнего числа лишний текст: " + quoted(error.text);
    case StrictReadProblem::Utf16: return "файл в кодировке UTF-16: сохраните его в UTF-8 или CP866";
    case StrictReadProblem::FileChanged: return "файл изменился во время чтения";
    }
    // Reached only by a value that no case names; the message is then empty.
    return {};
}
