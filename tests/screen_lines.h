// Screens as lists of lines, for the tests that read a terminal's screen.
#ifndef GAUSSCO1_TESTS_SCREEN_LINES_H
#define GAUSSCO1_TESTS_SCREEN_LINES_H

#include <sstream>
#include <string>
#include <vector>

using Screen = std::vector<std::string>;

// The lines of `text`, without their '\n'.
inline Screen screenLines(const std::string& text)
{
    Screen result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// `a`, then `b` below it.
inline Screen operator+(Screen a, const Screen& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

#endif
