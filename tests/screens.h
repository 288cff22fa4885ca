// The program's screens and result file as a user sees them, built from their
// lines, for the end-to-end tests. Standard output is not a terminal there, so
// clearing the screen writes nothing and the screens simply follow each other.
#ifndef GAUSSCO1_TESTS_SCREENS_H
#define GAUSSCO1_TESTS_SCREENS_H

#include <initializer_list>
#include <string>

namespace screens {

inline std::string lines(std::initializer_list<std::string> list, const char* end = "\n")
{
    std::string text;
    for (const auto& line : list)
        text += line + end;
    return text;
}

inline const std::string menu = lines({
    "Решение систем линейных алгебраических уравнений",
    "Метод Гаусса. Выбор ведущего элемента по столбцу",
    "",
    "1   - Ввести данные из файла",
    "2   - Решить СЛАУ",
    "Esc - Выход",
    "",
    "",
});

inline const std::string prompt = "Введите имя файла:\n";

inline std::string cannotOpen(const std::string& name) { return "Не могу открыть файл \"" + name + "\"\n"; }

inline std::string error(int code) { return "TMatrix ERROR: #" + std::to_string(code) + "\n"; }

inline const std::string solveHeadings = "Решение СЛАУ\nРасширенная матрица системы:\n";
inline const std::string solutionHeading = "Решение: \n";
inline const std::string singular = "Ошибка: определитель равен нулю\n";
inline const std::string cannotCreate = "Не могу создать файл \"result.txt\"\n";
inline const std::string cannotWrite = "Не могу записать файл \"result.txt\"\n";

// The headings of "result.txt" in code page 866.
inline const std::string fileTitle = "\x90\xa5\xe8\xa5\xad\xa8\xa5 \x91\x8b\x80\x93";
inline const std::string fileMatrixHeading =
    "\x90\xa0\xe1\xe8\xa8\xe0\xa5\xad\xad\xa0\xef \xac\xa0\xe2\xe0\xa8\xe6\xa0 \xe1\xa8\xe1\xe2\xa5\xac\xeb:";
inline const std::string fileSolutionHeading = "\x90\xa5\xe8\xa5\xad\xa8\xa5: ";

// A number right-aligned in its 14-character field.
inline std::string field(const std::string& text)
{
    return std::string(text.size() < 14 ? 14 - text.size() : 0, ' ') + text;
}

// The result file of a system: the rows of [A | b] and the solution, each
// number as the file writes it, in its field.
inline std::string resultFile(std::initializer_list<std::initializer_list<std::string>> rows,
                              std::initializer_list<std::string> solution)
{
    std::string text = fileTitle + "\r\n" + fileMatrixHeading + "\r\n";
    for (const auto& row : rows) {
        for (const auto& number : row)
            text += field(number);
        text += "\r\n";
    }
    text += fileSolutionHeading + "\r\n";
    for (const auto& number : solution)
        text += field(number) + "\r\n";
    return text;
}

}  // namespace screens

#endif
