/*
 * Writes the figures as labelled text lines, all of them through one helper that ends and flushes
 * each line. The times and basic figures come first, then the refinement's lines if there was one,
 * then the warnings. Nothing is measured here, and the only figure computed rather than passed in
 * is the error bound after refinement, with its digits.
 */
#include "accuracy/accuracy_report.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

// std::to_chars ignores the locale, which keeps the decimal point a '.', and writes no terminating
// null, so the string is cut at the pointer it returns.
std::string number(double value, std::chars_format format, int precision)
{
    if (std::isnan(value))
        return "nan";  // without the sign that to_chars may give it
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, value, format, precision).ptr;
    return std::string(text, end);
}

std::string scientific(double value) { return number(value, std::chars_format::scientific, 2); }

void line(std::ostream& out, const std::string& label, const std::string& value)
{
    out << label << ": " << value << std::endl;
}

// Steps are numbered from 1 in the labels; an empty list writes nothing.
void writeCorrections(std::ostream& out, const std::string& label, const std::vector<double>& corrections)
{
    for (std::size_t step = 0; step < corrections.size(); step++)
        line(out, label + std::to_string(step + 1) + ", поправка", scientific(corrections[step]));
}

void writeSingularWarning(std::ostream& out, const AccuracyFigures& figures)
{
    // An exact zero pivot takes precedence: it names the column and prints a literal zero instead
    // of the estimate.
    if (figures.zero_pivot != 0)
        line(out,
             "Предупреждение: матрица вырождена: ведущий элемент столбца " + std::to_string(figures.zero_pivot)
                 + " равен нулю, оценка обратного числа обусловленности",
             scientific(0.0));
    else
        line(out, "Предупреждение: матрица вырождена с рабочей точностью, оценка обратного числа обусловленности",
             scientific(figures.reciprocal_condition));
}

}  // namespace

void writeAccuracyReport(std::ostream& out, const AccuracyFigures& figures, const ReportTimes& times,
                         const Refinement* refinement)
{
    line(out, "n", std::to_string(figures.n));
    line(out, "время чтения, с", number(times.read, std::chars_format::fixed, 3));
    line(out, "время решения, с", number(times.solve, std::chars_format::fixed, 3));
    line(out, "время записи, с", number(times.write, std::chars_format::fixed, 3));
    line(out, "невязка (масштабированная)", scientific(figures.scaled_residual));
    line(out, "обратная погрешность (покомпонентная)", scientific(figures.backward_error));
    line(out, "число обусловленности в норме 1 (оценка)", scientific(figures.condition));
    line(out, "прямая погрешность (оценка)", scientific(figures.forward_error));
    line(out, "верных значащих цифр (оценка)", number(figures.correct_digits, std::chars_format::fixed, 1));
    if (refinement != nullptr) {
        // Uses the condition estimate of the figures, so the bound rests on the same factorisation
        // as the lines above.
        const double bound = refinedErrorBound(*refinement, figures.condition, figures.n);
        line(out, "прямая погрешность после уточнения (граница)", scientific(bound));
        // A bound of 1.11e-15 gives 14.95, printed as 15.0; an infinite bound gives minus
        // infinity, which the maximum turns into 0.0.
        line(out, "верных значащих цифр после уточнения (граница)",
             number(std::fmax(0.0, -std::log10(bound)), std::chars_format::fixed, 1));
        line(out, "уточнение, начальное приближение",
             refinement->started_from_lapack ? "решение LAPACK" : "решение программы");
        writeCorrections(out, "уточнение, шаг ", refinement->corrections);
        writeCorrections(out, "уточнение по QR, шаг ", refinement->qr_corrections);
    }
    if (figures.singular())
        writeSingularWarning(out, figures);
    // NaN is tested first because residualTooLarge() is true for it as well. A residual of exactly
    // 30 draws no warning. This check is independent of the singular one, so both warnings can
    // appear.
    if (std::isnan(figures.scaled_residual))
        line(out, "Предупреждение: масштабированная невязка не является числом", "nan");
    else if (figures.residualTooLarge())
        line(out, "Предупреждение: масштабированная невязка больше 30", scientific(figures.scaled_residual));
}
