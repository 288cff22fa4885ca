/*
 * Ends through std::exit, which runs exit handlers and static destructors.
 */
#include "platform/program_end.h"

#include <cstdlib>

namespace platform {

void endProgram(int status) { std::exit(status); }

}  // namespace platform
