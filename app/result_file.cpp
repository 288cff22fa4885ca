/*
 * Prints a linear system and its solution as text, to a named file or to a given descriptor. Both
 * constructors fill text_, but only the one taking a name sets replacement_. write() uses up both
 * members, so an object serves one write.
 */
#include "app/result_file.h"

#include "platform/output_buffer.h"

void writeResult(std::ostream& out, TMatrix<double>& a_b, TMatrix<double>& x)
{
    platform::FlushesHeld whole_text(out);
    out << "Решение СЛАУ" << std::endl;
    out << "Расширенная матрица системы:" << std::endl;
    a_b.writeArray(out);
    out << "Решение: " << std::endl;
    x.writeArray(out);
}

ResultFile::ResultFile(const std::string& name) : replacement_(std::make_unique<platform::FileReplacement>(name))
{
    text_.emplace(platform::Descriptor{replacement_->fd()});
}

ResultFile::ResultFile(platform::Descriptor fd) { text_.emplace(fd); }

ResultFileWrite ResultFile::write(TMatrix<double>& a_b, TMatrix<double>& x)
{
    writeResult(*text_, a_b, x);
    // A full disk must not pass in silence.
    text_->flush();
    // Both results are read before the reset below destroys the stream that holds them.
    const bool failed = text_->fail();
    const int error = text_->writeError();
    // Nothing more goes to the descriptor once the file is put in place or
    // given up.
    text_.reset();
    // The local takes ownership, so the replacement is destroyed on every return, after a failed
    // write without finish() having been called.
    const std::unique_ptr<platform::FileReplacement> replacement = std::move(replacement_);
    if (failed)
        return {ResultFileWrite::Outcome::NotWritten, error};
    if (replacement)
        if (const int put_error = replacement->finish())
            return {ResultFileWrite::Outcome::NotWritten, put_error};
    return {};
}

ResultFileWrite writeResultFile(const std::string& name, TMatrix<double>& a_b, TMatrix<double>& x)
{
    ResultFile file(name);
    if (!file.opened())
        return {ResultFileWrite::Outcome::NotCreated, file.openError()};
    return file.write(a_b, x);
}
