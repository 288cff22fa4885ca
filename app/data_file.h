// Reading a system from its data file: the count n, then the n x (n + 1)
// numbers of the augmented matrix, row by row.
#ifndef GAUSSCO1_APP_DATA_FILE_H
#define GAUSSCO1_APP_DATA_FILE_H

#include <cstddef>
#include <istream>

#include "app/parallel_number_reader.h"
#include "matrix/matrix6.h"

// The count, read with base detection (0x10 is 16, 010 is 8). A count that
// cannot be read, or one beyond the 16-bit range, is taken as 0, which setSize
// refuses like any count below 1.
int readCount(std::istream& in_file);

// Element `index` of a_b, counting row by row from 0, and how many it has.
double& elementAt(TMatrix<double>& a_b, std::size_t index);
std::size_t elementCount(TMatrix<double>& a_b);

// Elements index .. index + count - 1 become values[0 .. count - 1].
void storeElements(TMatrix<double>& a_b, std::size_t index, const double* values, std::size_t count);

// readArray's work, to the same elements and stream state; a buffer that
// shows its bytes is parsed in large chunks on all threads, each cut into
// pieces of at least piece_bytes.
void readElements(std::istream& in_file, TMatrix<double>& a_b,
                  std::size_t piece_bytes = ParallelNumberReader::kPieceBytes);

// Reads the count, gives a_b n rows and n + 1 columns and reads its elements.
// A refused count leaves a_b's shape as it was, and the numbers are read into
// that shape. Nothing here looks at the stream afterwards.
void readSystem(std::istream& in_file, TMatrix<double>& a_b);

#endif
