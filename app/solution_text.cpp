#include "app/solution_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "matrix/number_text.h"

std::string numberText(double value, SolutionFormat format)
{
    if (format == SolutionFormat::Text) {
        std::string text;
        appendNumberField(text, value, 14, ' ', 6, true);
        return text;
    }
    // Hex is exact: a NaN keeps its sign, as %a writes it (whatever the C
    // library's own spelling). Elsewhere a NaN is one value to a reader.
    if (std::isnan(value))
        return format == SolutionFormat::Hex && std::signbit(value) ? "-nan" : "nan";
    char text[64];
    if (format == SolutionFormat::Hex) {
        const int n = std::snprintf(text, sizeof text, "%a", value);
        return std::string(text, static_cast<std::size_t>(n));
    }
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string solutionText(TMatrix<double>& x, SolutionFormat format)
{
    std::string text;
    for (int i = 1; i <= x.getSizeRow(); i++) {
        text += numberText(x(i, 1), format);
        text += '\n';
    }
    return text;
}
