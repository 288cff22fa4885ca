// The count n of a data file: n equations, an augmented matrix of n rows and
// n + 1 columns.
#ifndef GAUSSCO1_READING_DATA_COUNT_H
#define GAUSSCO1_READING_DATA_COUNT_H

#include <istream>
#include <string_view>

#include "matrix/matrix6.h"

// The largest count: its n + 1 columns must fit a matrix.
constexpr int kLargestCount = TMatrix<double>::maxSize - 1;

// The count, read with base detection (0x10 is 16, 010 is 8). A count that
// cannot be read, or one outside 1 .. kLargestCount, is taken as 0, which
// setSize refuses like any count below 1.
int readCount(std::istream& in_file);

// The count as the whole of `word`, with readCount's grammar; false for a
// word that is not one, or a count outside 1 .. kLargestCount.
bool countOfWord(std::string_view word, int& n);

#endif
