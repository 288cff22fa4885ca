// Reading a system from its data file as the menu reads it: the count n, then
// the n x (n + 1) numbers of the augmented matrix, row by row; what the file
// does not supply keeps its value.
#ifndef GAUSSCO1_READING_DATA_FILE_H
#define GAUSSCO1_READING_DATA_FILE_H

#include <cstddef>
#include <istream>

#include "matrix/matrix6.h"
#include "reading/data_count.h"
#include "reading/parallel_numbers.h"

// readArray's work, to the same elements and stream state; a buffer that
// shows its bytes is parsed in large chunks on all threads, each cut into
// pieces of at least piece_bytes.
void readElements(std::istream& in_file, TMatrix<double>& a_b,
                  std::size_t piece_bytes = ParallelNumberReader::kPieceBytes);

// Skips a UTF-8 byte-order mark, reads the count, gives a_b n rows and n + 1
// columns and reads its elements.
// A refused count leaves a_b's shape as it was, and the numbers are read into
// that shape. A text file whose read fails before the count is whole is left
// alone (its buffer's readError says why). Nothing here looks at the stream
// afterwards.
void readSystem(std::istream& in_file, TMatrix<double>& a_b);

#endif
