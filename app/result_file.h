// The result file, as menu item 2 writes it to "result.txt" and the command
// line's -o to the file it names: the headings, the augmented matrix and the
// solution, in text mode (code page 866, CR LF).
#ifndef GAUSSCO1_APP_RESULT_FILE_H
#define GAUSSCO1_APP_RESULT_FILE_H

#include <ostream>
#include <string>

#include "matrix/matrix6.h"
#include "platform/text_file.h"

// The file's text.
void writeResult(std::ostream& out, TMatrix<double>& a_b, TMatrix<double>& x);

// How writing the file went.
struct ResultFileWrite {
    enum class Outcome { Written, NotCreated, NotWritten };
    Outcome outcome = Outcome::Written;
    int error = 0;  // the errno of what failed
};

// Creates (or truncates) the file `name` and writes the result to it.
ResultFileWrite writeResultFile(const std::string& name, TMatrix<double>& a_b, TMatrix<double>& x);

// Writes the result to a file opened before (its outcome is never
// NotCreated).
ResultFileWrite writeResultTo(platform::TextOutFile& out_file, TMatrix<double>& a_b, TMatrix<double>& x);

#endif
