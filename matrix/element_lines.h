// The element lines of a matrix as text: each row's numbers right-aligned in
// fields, one line per row, ended by '\n', handed out in order.
//
// Rows are formatted in batches, on all cores where the build has OpenMP (the
// matrix6 target passes it on to every user, so that all of them compile the
// same code): while the calling thread hands out the lines of one batch, the
// other threads format the next. The text of a row never depends on another
// row, so the lines are the same with any number of threads, or none.
#ifndef GAUSSCO1_MATRIX_ELEMENT_LINES_H
#define GAUSSCO1_MATRIX_ELEMENT_LINES_H

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "matrix/number_text.h"

#ifdef _OPENMP
#include <omp.h>
#endif

struct ElementTextFormat {
    int width;
    char fill;
    int precision;
    bool showpoint;
};

class ElementLines {
public:
    // About this much text per batch: enough rows to share among the cores,
    // little memory next to the matrix itself.
    static constexpr std::size_t batchBytes = std::size_t(4) << 20;

    // `batch_bytes` 0 makes batches of one row: the least memory there is.
    ElementLines(int rows, int cols, const ElementTextFormat& format, std::size_t batch_bytes = batchBytes)
        : cols_(cols), format_(format)
    {
        const std::size_t line_capacity =
            numberFieldCapacity(format.width, format.precision) * static_cast<std::size_t>(cols) + 1;
        const std::size_t batch =
            std::clamp<std::size_t>(batch_bytes / line_capacity, 1, static_cast<std::size_t>(std::max(rows, 1)));
        // Room for whole lines in advance: formatting allocates nothing (and
        // so throws nothing on the threads).
        for (std::vector<std::string>& lines : batches_) {
            lines.resize(batch);
            for (std::string& line : lines)
                line.reserve(line_capacity);
        }
    }

    int batchRows() const { return static_cast<int>(batches_[0].size()); }

    // The threads that format: OpenMP's default count, which the program
    // sets to its run's as it starts. On 15 cores, eight format a 2000 x
    // 2001 matrix in 35 ms and fifteen in 17, where the writing thread sends
    // it to a file in about 20.
    static int formatThreads()
    {
#ifdef _OPENMP
        return omp_get_max_threads();
#else
        return 1;
#endif
    }

    // Formats rows[0 .. count) and calls write(line) for each line in order,
    // on the calling thread. An exception from write ends the work and goes
    // on to the caller.
    template <class T, class Write>
    void writeAll(T* const* rows, int count, Write write)
    {
        const int batch = batchRows();
        // A parallel region costs microseconds: only for enough numbers.
        [[maybe_unused]] const bool parallel =
            static_cast<long long>(std::min(batch, count)) * cols_ >= minParallelNumbers;
        [[maybe_unused]] const int threads = formatThreads();
        std::vector<std::string>* current = &batches_[0];
        std::vector<std::string>* next = &batches_[1];
        formatBatch(*current, rows, std::min(batch, count), parallel, threads);
        for (int first = 0; first < count; first += batch) {
            const int lines = std::min(batch, count - first);
            const int next_first = first + batch;
            const int next_lines = std::clamp(count - next_first, 0, batch);
            std::exception_ptr failure;
#ifdef _OPENMP
#pragma omp parallel if (parallel) num_threads(threads)
#endif
            {
#ifdef _OPENMP
#pragma omp master
#endif
                {
                    try {
                        for (int k = 0; k < lines; k++)
                            write(static_cast<const std::string&>((*current)[static_cast<std::size_t>(k)]));
                    } catch (...) {
                        failure = std::current_exception();
                    }
                }
#ifdef _OPENMP
#pragma omp for schedule(dynamic, 1) nowait
#endif
                for (int k = 0; k < next_lines; k++)
                    formatRow((*next)[static_cast<std::size_t>(k)], rows[next_first + k]);
            }
            if (failure)
                std::rethrow_exception(failure);
            std::swap(current, next);
        }
    }

private:
    static constexpr long long minParallelNumbers = 8192;

    template <class T>
    void formatBatch(std::vector<std::string>& lines, T* const* rows, int count, [[maybe_unused]] bool parallel,
                     [[maybe_unused]] int threads)
    {
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 1) if (parallel) num_threads(threads)
#endif
        for (int k = 0; k < count; k++)
            formatRow(lines[static_cast<std::size_t>(k)], rows[k]);
    }

    template <class T>
    void formatRow(std::string& line, const T* row) const
    {
        line.resize(line.capacity());  // within the reserved room
        char* const begin = line.data();
        char* p = begin;
        for (int j = 0; j < cols_; j++)
            p = writeNumberField(p, static_cast<double>(row[j]), format_.width, format_.fill, format_.precision,
                                 format_.showpoint);
        *p++ = '\n';
        line.resize(static_cast<std::size_t>(p - begin));
    }

    int cols_;
    ElementTextFormat format_;
    std::vector<std::string> batches_[2];
};

#endif
