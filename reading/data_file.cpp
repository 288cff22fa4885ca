#include "reading/data_file.h"

#include <omp.h>

#include "matrix/number_reading.h"
#include "platform/text_file.h"
#include "reading/byte_order_mark.h"
#include "reading/data_cursor.h"
#include "reading/element_filling.h"

void readElements(std::istream& in_file, TMatrix<double>& a_b, std::size_t piece_bytes, std::size_t chunk_bytes)
{
    auto* buf = dynamic_cast<ViewableStreambuf*>(in_file.rdbuf());
    if (buf == nullptr || !in_file.good()) {
        a_b.readArray(in_file);
        return;
    }
    DataCursor cursor(*buf);
    ParallelNumberReader reader(cursor, TokenEnd::Grammar, omp_get_max_threads(), piece_bytes, chunk_bytes);
    // readArray needs no memory to read: without it for the pieces, neither
    // does this.
    reader.goOnSeriallyWithoutMemory();
    // The serial reader fails the stream where readArray would.
    fillElements(a_b, reader, [&in_file, buf](double& element, std::size_t) {
        return extractNumberFromView(in_file, *buf, element);
    });
}

void readSystem(std::istream& in_file, TMatrix<double>& a_b, std::size_t piece_bytes, std::size_t chunk_bytes)
{
    skipByteOrderMark(in_file);
    int n = readCount(in_file);
    if (auto* file = dynamic_cast<platform::TextInBuf*>(in_file.rdbuf()); file != nullptr && file->readError() != 0)
        return;  // the caller says why; no count was read, so no refusal either
    a_b.setSize(n, n + 1);
    readElements(in_file, a_b, piece_bytes, chunk_bytes);
}
