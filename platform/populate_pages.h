// Memory's pages given at once: where a program is about to write a large
// stretch of new memory, one call makes its pages present, as writing them
// would, instead of a page fault for each. On some machines a fault costs
// far more than the page (8 µs a page in a virtual machine, where one call
// gave 32 MiB in 5 to 7 ms against 66 ms of faults).
#ifndef GAUSSCO1_PLATFORM_POPULATE_PAGES_H
#define GAUSSCO1_PLATFORM_POPULATE_PAGES_H

#include <cstddef>

namespace platform {

// Makes the pages that hold [data, data + size) present and writable, their
// contents unchanged. Only a hint: false where the system has no such call
// or refused it, and then the pages come as they are written.
bool populatePages(char* data, std::size_t size);

}  // namespace platform

#endif
