// The result file's text, as menu item 2 writes it to "result.txt": the
// headings, the augmented matrix and the solution.
#ifndef GAUSSCO1_APP_RESULT_FILE_H
#define GAUSSCO1_APP_RESULT_FILE_H

#include <ostream>

#include "matrix/matrix6.h"

void writeResult(std::ostream& out, TMatrix<double>& a_b, TMatrix<double>& x);

#endif
