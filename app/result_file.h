// The result file, as menu item 2 writes it to "result.txt" and the command
// line's -o to the file it names: the headings, the augmented matrix and the
// solution, in text mode (code page 866, CR LF). A file by name is written
// whole or not at all (platform::FileReplacement): the file found under the
// name stays as it was until the new one is complete.
#ifndef GAUSSCO1_APP_RESULT_FILE_H
#define GAUSSCO1_APP_RESULT_FILE_H

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "matrix/matrix6.h"
#include "platform/file_replacement.h"
#include "platform/text_file.h"

// The file's text.
void writeResult(std::ostream& out, TMatrix<double>& a_b, TMatrix<double>& x);

// How writing the file went.
struct ResultFileWrite {
    enum class Outcome { Written, NotCreated, NotWritten };
    Outcome outcome = Outcome::Written;
    int error = 0;  // the errno of what failed
};

// The result file, opened before it is written, so that a name that cannot
// be written is known before the work.
class ResultFile {
public:
    // The file `name`, to be put in place once written.
    explicit ResultFile(const std::string& name);
    // A descriptor, written as it is and left open (standard output).
    explicit ResultFile(platform::Descriptor fd);

    bool opened() const { return !replacement_ || replacement_->fd() >= 0; }
    int openError() const { return replacement_ ? replacement_->openError() : 0; }

    // Writes the result (its outcome is never NotCreated); once.
    ResultFileWrite write(TMatrix<double>& a_b, TMatrix<double>& x);

private:
    std::unique_ptr<platform::FileReplacement> replacement_;  // none for a descriptor
    std::optional<platform::TextOutFile> text_;
};

// Writes the result to the file `name`.
ResultFileWrite writeResultFile(const std::string& name, TMatrix<double>& a_b, TMatrix<double>& x);

#endif
