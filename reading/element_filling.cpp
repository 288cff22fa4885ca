#include "reading/element_filling.h"

#include <algorithm>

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
        const std::size_t n = std::min(count - k, cols - (index + k) % cols);
        std::copy(values + k, values + k + n, row);
        k += n;
    }
}

std::size_t readNumbers(std::size_t total, ParallelNumberReader& reader, const ParallelNumberReader::Store& store,
                        const SerialStep& serial)
{
    std::size_t done = 0;
    while (done < total) {
        done += reader.read(total - done, [&store, done](std::size_t index, const double* values, std::size_t count) {
            store(done + index, values, count);
        });
        if (done == total || !serial(done))
            break;
        ++done;
    }
    return done;
}

std::size_t fillElements(TMatrix<double>& a_b, ParallelNumberReader& reader, const SerialElementStep& serial)
{
    return readNumbers(
        elementCount(a_b), reader,
        [&a_b](std::size_t index, const double* values, std::size_t count) {
            storeElements(a_b, index, values, count);
        },
        [&a_b, &serial](std::size_t done) { return serial(elementAt(a_b, done), done); });
}
