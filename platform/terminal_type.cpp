/*
 * Compares the type with "dumb", case and all; null passes.
 */
#include "platform/terminal_type.h"

#include <cstring>

namespace platform {

bool takesCursorSequences(const char* term) { return term == nullptr || std::strcmp(term, "dumb") != 0; }

}  // namespace platform
