// Captures what the matrix library prints on std::cout while an ErrorCapture
// is alive, so that a test can check the error lines of one call:
//
//     ErrorCapture capture;
//     TMatrix<double> r = a + b;
//     EXPECT_EQ(capture.codes(), (std::vector<int>{2, 7, 1}));
//
// std::cout gets its own buffer back when the capture ends.
#ifndef GAUSSCO1_TESTS_ERROR_CAPTURE_H
#define GAUSSCO1_TESTS_ERROR_CAPTURE_H

#include <cstddef>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

class ErrorCapture {
public:
    ErrorCapture() : saved(std::cout.rdbuf(captured.rdbuf())) {}
    ~ErrorCapture() { std::cout.rdbuf(saved); }

    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    // Everything written to std::cout so far, byte for byte.
    std::string text() const { return captured.str(); }

    // The codes of the lines "TMatrix ERROR: #N", in the order printed. A line
    // of any other form is not an error line and yields no code; compare
    // text() where stray output matters.
    std::vector<int> codes() const
    {
        static const std::string prefix = "TMatrix ERROR: #";
        std::vector<int> result;
        std::istringstream lines(captured.str());
        std::string line;
        while (std::getline(lines, line)) {
            if (line.compare(0, prefix.size(), prefix) != 0 || line.size() == prefix.size())
                continue;
            int code = 0;
            bool digits_only = true;
            for (std::size_t i = prefix.size(); i < line.size() && digits_only; i++) {
                if (line[i] < '0' || line[i] > '9')
                    digits_only = false;
                else
                    code = code * 10 + (line[i] - '0');
            }
            if (digits_only)
                result.push_back(code);
        }
        return result;
    }

    // Forgets what was captured, to look at the next call on its own.
    void clear() { captured.str(std::string()); }

private:
    std::ostringstream captured;
    std::streambuf* saved;
};

#endif
