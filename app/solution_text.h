// The solution as the command line prints it: one number per line, x1
// first, and nothing else.
#ifndef GAUSSCO1_APP_SOLUTION_TEXT_H
#define GAUSSCO1_APP_SOLUTION_TEXT_H

#include <string>

#include "app/command_line_options.h"
#include "matrix/matrix6.h"

// The text of one number. Non-finite values are "inf", "-inf" and "nan" in
// every format but text, which writes them as the screen does; hex writes a
// NaN whose sign bit is set as "-nan".
std::string numberText(double value, SolutionFormat format);

// The lines of the column x.
std::string solutionText(TMatrix<double>& x, SolutionFormat format);

#endif
