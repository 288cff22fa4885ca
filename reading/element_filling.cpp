#include "reading/element_filling.h"

#include <algorithm>
#include <atomic>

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

namespace {

// fillElements, telling `reached` where the elements written so far end: a
// read's stores end at its last number, a serial step's at its element.
std::size_t fillTracked(TMatrix<double>& a_b, ParallelNumberReader& reader, const SerialElementStep& serial,
                        std::atomic<std::size_t>* reached)
{
    return readNumbers(
        elementCount(a_b), reader,
        [&a_b, reached](std::size_t index, const double* values, std::size_t count) {
            storeElements(a_b, index, values, count);
            if (reached) {
                // The stores of one read run side by side: the furthest end wins.
                std::size_t seen = reached->load(std::memory_order_relaxed);
                while (seen < index + count
                       && !reached->compare_exchange_weak(seen, index + count, std::memory_order_relaxed)) {
                }
            }
        },
        [&a_b, &serial, reached](std::size_t done) {
            const bool taken = serial(elementAt(a_b, done), done);
            if (taken && reached)
                reached->store(done + 1, std::memory_order_relaxed);
            return taken;
        });
}

// Zeros elements [first, elementCount) of a_b, the rest of a row at a time.
void zeroElementsFrom(TMatrix<double>& a_b, std::size_t first)
{
    const auto cols = static_cast<std::size_t>(a_b.getSizeCol());
    const std::size_t total = elementCount(a_b);
    for (std::size_t k = first; k < total;) {
        double* row = &elementAt(a_b, k);
        const std::size_t n = cols - k % cols;
        std::fill(row, row + n, 0.0);
        k += n;
    }
}

}  // namespace

std::size_t fillElements(TMatrix<double>& a_b, ParallelNumberReader& reader, const SerialElementStep& serial)
{
    return fillTracked(a_b, reader, serial, nullptr);
}

std::size_t fillUnsetElements(TMatrix<double>& a_b, ParallelNumberReader& reader, const SerialElementStep& serial)
{
    // Every read and serial step goes on from where the last one ended, so
    // the elements before `reached` are written and none after it.
    std::atomic<std::size_t> reached = 0;
    struct ZeroTheRest {
        TMatrix<double>& a_b;
        std::atomic<std::size_t>& reached;
        ~ZeroTheRest() { zeroElementsFrom(a_b, reached.load()); }
    } zero_the_rest{a_b, reached};
    return fillTracked(a_b, reader, serial, &reached);
}
