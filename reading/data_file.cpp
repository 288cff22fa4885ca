#include "reading/data_file.h"

#include <omp.h>

#include "matrix/number_reading.h"
#include "platform/text_file.h"
#include "reading/byte_order_mark.h"
#include "reading/data_cursor.h"
#include "reading/element_filling.h"

namespace {

// The stream's buffer where the numbers can be parsed from its view, or none.
ViewableStreambuf* viewableBuffer(std::istream& in_file)
{
    auto* buf = dynamic_cast<ViewableStreambuf*>(in_file.rdbuf());
    return buf != nullptr && in_file.good() ? buf : nullptr;
}

// Reads the elements from the buffer's view; `unset`: a_b's storage is as
// setSizeForOverwrite left it.
void readElementsFromView(std::istream& in_file, ViewableStreambuf& buf, TMatrix<double>& a_b, bool unset,
                          std::size_t piece_bytes, std::size_t chunk_bytes)
{
    DataCursor cursor(buf);
    // On OpenMP's default count: the program sets it to its run's as it starts.
    ParallelNumberReader reader(cursor, TokenEnd::Grammar, omp_get_max_threads(), piece_bytes, chunk_bytes);
    // readArray needs no memory to read: without it for the pieces, neither
    // does this.
    reader.goOnSeriallyWithoutMemory();
    // The serial reader fails the stream where readArray would.
    const SerialElementStep serial = [&in_file, &buf](double& element, std::size_t) {
        return extractNumberFromView(in_file, buf, element);
    };
    if (unset)
        fillUnsetElements(a_b, reader, serial);
    else
        fillElements(a_b, reader, serial);
}

}  // namespace

void readElements(std::istream& in_file, TMatrix<double>& a_b, std::size_t piece_bytes, std::size_t chunk_bytes)
{
    if (ViewableStreambuf* buf = viewableBuffer(in_file))
        readElementsFromView(in_file, *buf, a_b, false, piece_bytes, chunk_bytes);
    else
        a_b.readArray(in_file);
}

void readSystem(std::istream& in_file, TMatrix<double>& a_b, std::size_t piece_bytes, std::size_t chunk_bytes)
{
    skipByteOrderMark(in_file);
    int n = readCount(in_file);
    if (auto* file = dynamic_cast<platform::TextInBuf*>(in_file.rdbuf()); file != nullptr && file->readError() != 0)
        return;  // the caller says why; no count was read, so no refusal either
    ViewableStreambuf* buf = viewableBuffer(in_file);
    if (buf == nullptr) {
        a_b.setSize(n, n + 1);
        a_b.readArray(in_file);
        return;
    }
    // Every element is read or zeroed: the zeros of new storage are not
    // written twice, and the reading threads touch its pages.
    const bool unset = a_b.setSizeForOverwrite(n, n + 1);
    readElementsFromView(in_file, *buf, a_b, unset, piece_bytes, chunk_bytes);
}
