#include "data_file.h"

#include <omp.h>

#include "parallel_number_reader.h"

namespace {

// Numbers index .. index + count - 1 of the elements, row by row, from the
// first.
void storeElements(TMatrix<double>& a_b, std::size_t index, const double* values, std::size_t count)
{
    const auto cols = static_cast<std::size_t>(a_b.getSizeCol());
    int i = static_cast<int>(index / cols) + 1;
    int j = static_cast<int>(index % cols) + 1;
    for (std::size_t k = 0; k < count; k++) {
        a_b(i, j) = values[k];
        if (++j > a_b.getSizeCol()) {
            j = 1;
            ++i;
        }
    }
}

}  // namespace

int readCount(std::istream& in_file)
{
    in_file.unsetf(std::ios::basefield);
    long long n = 0;
    extractInteger(in_file, n);
    return n >= -32768 && n <= 32767 ? static_cast<int>(n) : 0;
}

void readElements(std::istream& in_file, TMatrix<double>& a_b, std::size_t piece_bytes)
{
    auto* buf = dynamic_cast<ViewableStreambuf*>(in_file.rdbuf());
    if (buf == nullptr || !in_file.good()) {
        a_b.readArray(in_file);
        return;
    }
    const std::size_t total = static_cast<std::size_t>(a_b.getSizeRow()) * static_cast<std::size_t>(a_b.getSizeCol());
    ParallelNumberReader reader(*buf, TokenEnd::Grammar, omp_get_max_threads(), piece_bytes);
    std::size_t done = 0;
    while (done < total) {
        done += reader.read(total - done, [&a_b, done](std::size_t index, const double* values, std::size_t count) {
            storeElements(a_b, done + index, values, count);
        });
        if (done == total)
            break;
        // A token the pieces could not take, or the end of the data: the
        // serial reader decides it, and fails the stream as readArray does.
        const auto cols = static_cast<std::size_t>(a_b.getSizeCol());
        double& element = a_b(static_cast<int>(done / cols) + 1, static_cast<int>(done % cols) + 1);
        if (!extractNumberFromView(in_file, *buf, element))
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
