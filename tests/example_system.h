// The system of the README's example, 2·x1 + x2 = 3, x1 + 3·x2 = 5, as a data
// file; its solution is 0.8, 1.4.
#ifndef GAUSSCO1_TESTS_EXAMPLE_SYSTEM_H
#define GAUSSCO1_TESTS_EXAMPLE_SYSTEM_H

#include <string>

inline const std::string kExampleSystem = "2\n2 1 3\n1 3 5\n";

#endif
