// populatePages with madvise(MADV_POPULATE_WRITE), Linux 5.14 on.
#include "platform/populate_pages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

bool populatePages(char* data, std::size_t size)
{
#ifdef MADV_POPULATE_WRITE
    if (size == 0)
        return true;
    // The pages that hold the first and the last byte belong to the same
    // mapping as the bytes, so the range may grow out to them.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(data) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size + page - 1) / page * page;
    return madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
#else
    (void)data;
    (void)size;
    return false;
#endif
}

}  // namespace platform
