/*
 * Fills an augmented matrix from a stream: the count sets the shape, and the shape decides how
 * many numbers are then read. ParallelNumberReader does the bulk of the parsing and stores through
 * storeElements; a token it leaves is taken by one serial extraction, after which the bulk reading
 * resumes. An index counted from 0 ties the two together.
 */
#include "app/data_file.h"

#include <algorithm>

#include <omp.h>

#include "app/parallel_number_reader.h"

double& elementAt(TMatrix<double>& a_b, std::size_t index)
{
    const auto cols = static_cast<std::size_t>(a_b.getSizeCol());
    return a_b(static_cast<int>(index / cols) + 1, static_cast<int>(index % cols) + 1);
}

std::size_t elementCount(TMatrix<double>& a_b)
{
    return static_cast<std::size_t>(a_b.getSizeRow()) * static_cast<std::size_t>(a_b.getSizeCol());
}

void storeElements(TMatrix<double>& a_b, std::size_t index, const double* values, std::size_t count)
{
    const auto cols = static_cast<std::size_t>(a_b.getSizeCol());
    for (std::size_t k = 0; k < count;) {
        // the rest of one row at a time
        double* row = &elementAt(a_b, index + k);
        // With 4 columns, index 2 and count 5, the first pass copies 2 values to finish a row and
        // the second copies 3 into the next.
        const std::size_t n = std::min(count - k, cols - (index + k) % cols);
        std::copy(values + k, values + k + n, row);
        k += n;
    }
}

int readCount(std::istream& in_file)
{
    in_file.unsetf(std::ios::basefield);
    long long n = 0;
    extractInteger(in_file, n);
    // Checked while still long long, so 40000 becomes 0 instead of being narrowed; -5 passes
    // through.
    return n >= -32768 && n <= 32767 ? static_cast<int>(n) : 0;
}

void readElements(std::istream& in_file, TMatrix<double>& a_b, std::size_t piece_bytes)
{
    auto* buf = dynamic_cast<ViewableStreambuf*>(in_file.rdbuf());
    if (buf == nullptr || !in_file.good()) {
        a_b.readArray(in_file);
        return;
    }
    const std::size_t total = elementCount(a_b);
    ParallelNumberReader reader(*buf, TokenEnd::Grammar, omp_get_max_threads(), piece_bytes);
    std::size_t done = 0;
    while (done < total) {
        // Each read counts from 0, so the copy of done shifts it: with done at 10, index 3 is
        // element 13.
        done += reader.read(total - done, [&a_b, done](std::size_t index, const double* values, std::size_t count) {
            storeElements(a_b, done + index, values, count);
        });
        if (done == total)
            break;
        // A token the pieces could not take, or the end of the data: the
        // serial reader decides it, and fails the stream as readArray does.
        if (!extractNumberFromView(in_file, *buf, elementAt(a_b, done)))
            return;
        ++done;
    }
}

void readSystem(std::istream& in_file, TMatrix<double>& a_b)
{
    int n = readCount(in_file);
    a_b.setSize(n, n + 1);
    readElements(in_file, a_b);
}
