// Matrix rows as the screen shows them, built from their number texts, for
// the end-to-end tests (on top of screens.h).
#ifndef GAUSSCO1_TESTS_SCREEN_ROWS_H
#define GAUSSCO1_TESTS_SCREEN_ROWS_H

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/screens.h"

namespace screens {

// Number texts, each in its field.
inline std::string fields(const std::vector<std::string>& texts)
{
    std::string line;
    for (const auto& text : texts)
        line += field(text);
    return line;
}

// One screen line of them.
inline std::string row(const std::vector<std::string>& texts) { return fields(texts) + "\n"; }

inline std::string repeated(const std::string& text, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

}  // namespace screens

#endif
