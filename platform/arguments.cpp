/*
 * Copies the arguments, then builds a null-terminated pointer array into those copies.
 */
#include "platform/arguments.h"

namespace platform {

Arguments::Arguments(int argc, char** argv) : strings_(argv, argv + argc)
{
    for (std::string& s : strings_)
        pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
}

}  // namespace platform
