#include "app/strict_read_message.h"

#include <string_view>

namespace {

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
    }
    return {};
}
