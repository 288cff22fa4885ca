// Reading a regular file at an offset, without moving a shared position, so
// that several threads may read one descriptor at once.
#ifndef GAUSSCO1_PLATFORM_READ_AT_H
#define GAUSSCO1_PLATFORM_READ_AT_H

#include <cstddef>

namespace platform {

// Reads up to `size` bytes at `offset` into `data`; the count read (0 at the
// end of the file), or -1 with errno set. Interrupted reads are retried.
long long readAt(int fd, char* data, std::size_t size, long long offset);

}  // namespace platform

#endif
