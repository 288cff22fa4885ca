// Standard input, output and error as the program starts.
#ifndef GAUSSCO1_PLATFORM_STANDARD_DESCRIPTORS_H
#define GAUSSCO1_PLATFORM_STANDARD_DESCRIPTORS_H

namespace platform {

// Puts the null device on any of descriptors 0, 1 and 2 that the program was
// started without, open the other way round (write-only on 0, read-only on 1
// and 2), so that no file opened later takes the number: a read from a
// closed input and a write to a closed output fail, as they would have, and
// the result file never receives what was meant for the screen. Called
// first thing in main. On Windows, where the runtime keeps those numbers
// for the standard streams whatever the process was given, it does nothing.
void fillClosedStandardDescriptors();

}  // namespace platform

#endif
