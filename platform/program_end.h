// The end of the program with its exit status, once main's work is done.
#ifndef GAUSSCO1_PLATFORM_PROGRAM_END_H
#define GAUSSCO1_PLATFORM_PROGRAM_END_H

namespace platform {

// Ends the process with `status`, as returning it from main does. On
// Windows the C runtime's streams are flushed and the process ends at once:
// the threads OpenMP keeps for the next parallel region are not waited for,
// as the system's exit waits for them at times (under Wine it never
// returns).
[[noreturn]] void endProgram(int status);

}  // namespace platform

#endif
