/*
 * Turns the problem code of a refused read into one Russian message, filled in from the error's
 * fields that belong to that problem. Words taken from the data file pass through quoted, which
 * limits their length and escapes control bytes.
 */
#include "app/strict_read_message.h"

#include <string_view>

namespace {

// The word as a message shows it: in quotes, long ones shortened, control
// bytes escaped (\0, \x1b) so that the terminal shows them as they are.
std::string quoted(std::string_view word)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text = "\"";
    // The limit counts bytes of the word before escaping, so the quoted text can come out longer
    // than kWordKept.
    for (const char c : word.substr(0, kWordKept)) {
        // Where char is signed, bytes from 0x80 up would be negative, pass the test for control
        // bytes and index kHex below its start.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            text += "\\0";
        } else if (byte < 0x20 || byte == 0x7f) {
            text += "\\x";
            // High digit first: 0x1b gives 1, then 11, which is b.
            text += kHex[byte >> 4];
            text += kHex[byte & 15];
        } else {
            text += c;
        }
    }
    if (word.size() > kWordKept)
        text += "...";
    text += '"';
    return text;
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
    // Reached only when the problem matches no case above; the message is then empty.
    return {};
}
