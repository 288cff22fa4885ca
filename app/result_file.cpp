/*
 * Writes the augmented matrix and the solution under Russian headings, and reports a stream
 * failure as an outcome with an error number. writeResultFile opens the file by name, then hands
 * it to writeResultTo, which also serves callers holding an open file.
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

ResultFileWrite writeResultFile(const std::string& name, TMatrix<double>& a_b, TMatrix<double>& x)
{
    platform::TextOutFile out_file(name);
    if (out_file.fail())
        return {ResultFileWrite::Outcome::NotCreated, out_file.openError()};
    return writeResultTo(out_file, a_b, x);
}

ResultFileWrite writeResultTo(platform::TextOutFile& out_file, TMatrix<double>& a_b, TMatrix<double>& x)
{
    writeResult(out_file, a_b, x);
    // A full disk must not pass in silence.
    out_file.flush();
    // The stream's failure state persists, so this test covers the earlier writes as well as the
    // flush.
    if (out_file.fail())
        return {ResultFileWrite::Outcome::NotWritten, out_file.writeError()};
    return {};
}
