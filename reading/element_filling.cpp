#include "reading/element_filling.h"

#include <algorithm>
#include <atomic>
#include <new>

double& elementAt(TMatrix<double>& a_b, std::size_t index)
{
    const auto cols = static_cast<std::size_t>(a_b.getSizeCol());
    return a_b(static_cast<int>(index / cols) + 1, static_cast<int>(index % cols) + 1);
}

std::size_t elementCount(TMatrix<double>& a_b)
{
    return static_cast<std::size_t>(a_b.getSizeRow()) * static_cast<std::size_t>(a_b.getSizeCol());
}

namespace {

// Elements index .. index + count - 1 of a_b, the rest of one row at a time:
// run(row, k, n) for the n elements from element index + k on, at row.
template <class Run>
void forEachRowRun(TMatrix<double>& a_b, std::size_t index, std::size_t count, Run run)
{
    const auto cols = static_cast<std::size_t>(a_b.getSizeCol());
    for (std::size_t k = 0; k < count;) {
        const std::size_t n = std::min(count - k, cols - (index + k) % cols);
        run(&elementAt(a_b, index + k), k, n);
        k += n;
    }
}

}  // namespace

void storeElements(TMatrix<double>& a_b, std::size_t index, const double* values, std::size_t count)
{
    forEachRowRun(a_b, index, count,
                  [values](double* row, std::size_t k, std::size_t n) { std::copy(values + k, values + k + n, row); });
}

std::size_t readNumbers(std::size_t total, ParallelNumberReader& reader, const ParallelNumberReader::Store& store,
                        const SerialStep& serial, const ParallelNumberReader::Reserve& reserve)
{
    std::size_t done = 0;
    while (done < total) {
        ParallelNumberReader::Reserve reserve_from_here;
        if (reserve)
            reserve_from_here = [&reserve, done](std::size_t count) { reserve(done + count); };
        done += reader.read(
            total - done,
            [&store, done](std::size_t index, const double* values, std::size_t count) {
                store(done + index, values, count);
            },
            reserve_from_here);
        if (done == total || !serial(done))
            break;
        ++done;
    }
    return done;
}

namespace {

// Room in a_b, growing to `rows` x `cols`, for its first `count` elements:
// at least an eighth more rows than it has, so that its row table is copied
// a few times only, however the numbers arrive.
void makeRoom(TMatrix<double>& a_b, int rows, int cols, std::size_t count)
{
    const int had = a_b.getSizeRow();
    const auto needed = static_cast<int>((count + static_cast<std::size_t>(cols) - 1) / static_cast<std::size_t>(cols));
    if (needed <= had)
        return;
    const int wanted = std::min(rows, std::max(needed, had + had / 8));
    if (!a_b.addRowsForOverwrite(wanted - had, cols))
        throw std::bad_alloc();
}

}  // namespace

std::size_t fillGrowingElements(TMatrix<double>& a_b, int rows, int cols, ParallelNumberReader& reader,
                                const SerialElementStep& serial)
{
    return readNumbers(
        static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), reader,
        [&a_b](std::size_t index, const double* values, std::size_t count) {
            storeElements(a_b, index, values, count);
        },
        [&](std::size_t done) {
            // The room after the number: the end of the data needs none.
            double value = 0;
            if (!serial(value, done))
                return false;
            makeRoom(a_b, rows, cols, done + 1);
            elementAt(a_b, done) = value;
            return true;
        },
        [&](std::size_t count) { makeRoom(a_b, rows, cols, count); });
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

// Zeros elements [first, elementCount) of a_b.
void zeroElementsFrom(TMatrix<double>& a_b, std::size_t first)
{
    forEachRowRun(a_b, first, elementCount(a_b) - first,
                  [](double* row, std::size_t, std::size_t n) { std::fill(row, row + n, 0.0); });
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
