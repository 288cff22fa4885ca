// What the terminal type (TERM) says the screen can do, on every system.
#ifndef GAUSSCO1_PLATFORM_TERMINAL_TYPE_H
#define GAUSSCO1_PLATFORM_TERMINAL_TYPE_H

namespace platform {

// Whether a terminal of type `term` (the value of TERM; null when unset)
// takes cursor and clearing sequences: every type but "dumb".
bool takesCursorSequences(const char* term);

}  // namespace platform

#endif
