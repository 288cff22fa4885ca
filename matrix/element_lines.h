// The element lines of a matrix as text: each row's numbers right-aligned in
// fields, one line per row, ended by '\n'.
//
// Many rows are formatted at once, on all cores where the build has OpenMP
// (the matrix6 target passes it on to every user, so that all of them compile
// the same code). The text of a row never depends on another row, so the
// result is the same with any number of threads, or none.
#ifndef GAUSSCO1_ELEMENT_LINES_H
#define GAUSSCO1_ELEMENT_LINES_H

#include <cstddef>
#include <string>
#include <vector>

#include "number_text.h"

struct ElementTextFormat {
    int width;
    char fill;
    int precision;
    bool showpoint;
};

// A batch of formatted rows, reused from batch to batch; its strings have
// room for a whole line, so that formatting allocates nothing.
class ElementLines {
public:
    // About this much text per batch: enough rows to share among the cores,
    // little memory next to the matrix itself.
    static constexpr std::size_t batchBytes = std::size_t(4) << 20;

    ElementLines(int rows, int cols, const ElementTextFormat& format)
        : cols_(cols), format_(format)
    {
        const std::size_t line_capacity =
            numberFieldCapacity(format.width, format.precision) * static_cast<std::size_t>(cols) + 1;
        std::size_t batch = batchBytes / line_capacity;
        if (batch < 1)
            batch = 1;
        if (batch > static_cast<std::size_t>(rows))
            batch = static_cast<std::size_t>(rows);
        lines_.resize(batch);
        for (std::string& line : lines_)
            line.reserve(line_capacity);
    }

    int batchRows() const { return static_cast<int>(lines_.size()); }

    // Formats rows[0 .. count), count <= batchRows(), into line(0 .. count).
    template <class T>
    void format(T* const* rows, int count)
    {
        // A parallel region costs microseconds: only for enough numbers.
        [[maybe_unused]] const bool parallel = static_cast<long long>(count) * cols_ >= minParallelNumbers;
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 1) if (parallel)
#endif
        for (int k = 0; k < count; k++)
            formatRow(lines_[static_cast<std::size_t>(k)], rows[k]);
    }

    const std::string& line(int k) const { return lines_[static_cast<std::size_t>(k)]; }

private:
    static constexpr long long minParallelNumbers = 8192;

    template <class T>
    void formatRow(std::string& line, const T* row) const
    {
        line.resize(line.capacity()); // within the reserved room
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
    std::vector<std::string> lines_;
};

#endif
