// The accuracy report's text: one figure a line, "<label>: <value>", so that
// a script can pick a figure out by its label. Values: n as an integer,
// seconds as a fixed decimal with 3 places (0.412), correct digits with one
// place (9.1), every other figure in scientific notation with 2 places after
// the point (1.23e-02); infinities and NaNs as inf and nan. The decimal
// point is always '.', whatever the locale.
#ifndef GAUSSCO1_ACCURACY_ACCURACY_REPORT_H
#define GAUSSCO1_ACCURACY_ACCURACY_REPORT_H

#include <ostream>

#include "accuracy/accuracy_figures.h"
#include "accuracy/refinement.h"

// Measured by the caller, in seconds.
struct ReportTimes {
    double read = 0.0;
    double solve = 0.0;  // the solver's, and refinement's when asked for
    double write = 0.0;
};

// The report on the solution that figures describe; refinement, when not
// null, is how that solution was refined. The lines, in order:
//
//     n: 2000
//     время чтения, с: 0.412
//     время решения, с: 0.310
//     время записи, с: 0.120
//     невязка (масштабированная): 1.23e-02
//     обратная погрешность (покомпонентная): 3.40e-17
//     число обусловленности в норме 1 (оценка): 2.50e+07
//     прямая погрешность (оценка): 8.50e-10
//     верных значащих цифр (оценка): 9.1
//     прямая погрешность после уточнения (граница): 1.11e-15  (with refinement)
//     верных значащих цифр после уточнения (граница): 15.0
//     уточнение, начальное приближение: решение программы | решение LAPACK
//     уточнение, шаг 1, поправка: 1.20e-10      (one line a correction)
//     уточнение по QR, шаг 1, поправка: 3.1e-03 (the same, where LU's did not converge)
//     Предупреждение: матрица вырождена ...     (when singular())
//     Предупреждение: масштабированная невязка больше 30: 6.80e+01
//     Предупреждение: масштабированная невязка не является числом: nan  (instead, for NaN)
//
// The forward error estimate is inf (0.0 digits) where kappa_1 * omega is 1
// or more; the bound after refinement likewise where refinedErrorBound
// gives none. Every line ends with a newline and a flush.
void writeAccuracyReport(std::ostream& out, const AccuracyFigures& figures, const ReportTimes& times,
                         const Refinement* refinement);

#endif
