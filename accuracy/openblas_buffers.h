// What OpenBLAS (the OpenMP build on Linux) maps for its calls, and the test
// that the address space has room for it. OpenBLAS maps a buffer of 128 MiB
// (x86-64) for each of its threads as it loads, and one for each call that
// runs at once with others, and where a mapping fails it tries again for
// ever: so the room is tried first, and the work that would need more is
// refused or done on fewer threads.
#ifndef GAUSSCO1_ACCURACY_OPENBLAS_BUFFERS_H
#define GAUSSCO1_ACCURACY_OPENBLAS_BUFFERS_H

#include <cstddef>

#include "platform/address_space.h"

inline constexpr std::size_t kMiB = std::size_t(1) << 20;
// One buffer and its guard pages.
inline constexpr std::size_t kOpenBlasBufferBytes = (128 + 1) * kMiB;

using platform::addressSpaceFor;

#endif
