// The elements of an augmented matrix, counted row by row from 0, and the
// reading of them that both readers of data files share: in parallel while
// the pieces can, one token at a time where they stop.
#ifndef GAUSSCO1_READING_ELEMENT_FILLING_H
#define GAUSSCO1_READING_ELEMENT_FILLING_H

#include <cstddef>
#include <functional>

#include "matrix/matrix6.h"
#include "reading/parallel_numbers.h"

// Element `index` of a_b and how many it has.
double& elementAt(TMatrix<double>& a_b, std::size_t index);
std::size_t elementCount(TMatrix<double>& a_b);

// Elements index .. index + count - 1 become values[0 .. count - 1].
void storeElements(TMatrix<double>& a_b, std::size_t index, const double* values, std::size_t count);

// Decides the token that the pieces could not take (one that runs into the
// end of the data or past a whole chunk, or one that is not a number, or the
// end of the data), number `done` of the read: takes it and returns true, or
// returns false to end the reading.
using SerialStep = std::function<bool(std::size_t done)>;

// Reads `total` numbers from the reader's cursor, handing them to store.
// Returns how many were read: all of them, or as many as came before the
// step that said no.
// `reserve` (none: nothing to reserve) is told of the parallel reads' counts
// as the reader tells it (ParallelNumberReader::Reserve), counted from the
// first number; a serial step reserves for itself.
std::size_t readNumbers(std::size_t total, ParallelNumberReader& reader, const ParallelNumberReader::Store& store,
                        const SerialStep& serial, const ParallelNumberReader::Reserve& reserve = {});

// readNumbers into the elements of a_b; `serial` reads into element `done`,
// which it leaves as it was where it says no.
using SerialElementStep = std::function<bool(double& element, std::size_t done)>;
std::size_t fillElements(TMatrix<double>& a_b, ParallelNumberReader& reader, const SerialElementStep& serial);

// fillElements of `rows` x `cols` elements into a_b, empty at first, which
// grows with the numbers as they arrive: its rows are added, unset, only as
// the numbers read reach them, so that its memory follows the data and not
// the count. a_b then has the rows that the numbers read reach, the last in
// part. Throws std::bad_alloc where the memory for more rows runs out.
std::size_t fillGrowingElements(TMatrix<double>& a_b, int rows, int cols, ParallelNumberReader& reader,
                                const SerialElementStep& serial);

// fillElements into storage that setSizeForOverwrite left unset: the elements
// that the reading does not reach, where it ends or throws, become zeros, as
// setSize would have left them.
std::size_t fillUnsetElements(TMatrix<double>& a_b, ParallelNumberReader& reader, const SerialElementStep& serial);

#endif
