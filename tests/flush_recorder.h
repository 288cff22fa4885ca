// A string stream buffer that records how much had been written at each
// flush, for the tests of the matrix text that check every line is flushed.
#ifndef GAUSSCO1_TESTS_FLUSH_RECORDER_H
#define GAUSSCO1_TESTS_FLUSH_RECORDER_H

#include <cstddef>
#include <sstream>
#include <vector>

class FlushRecorder : public std::stringbuf {
public:
    std::vector<std::size_t> flushedAt;

protected:
    int sync() override
    {
        flushedAt.push_back(str().size());
        return std::stringbuf::sync();
    }
};

#endif
