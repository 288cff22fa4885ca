// The address space of the process on a POSIX system, where a limit may be set
// on it (ulimit -v): whether more of it can be had now, and what a thread's
// stack takes of it. Header-only, for the accuracy module too.
#ifndef GAUSSCO1_PLATFORM_ADDRESS_SPACE_H
#define GAUSSCO1_PLATFORM_ADDRESS_SPACE_H

#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cctype>
#include <cstddef>
#include <cstdlib>

namespace platform {

// Whether the address space has a limit at all.
inline bool addressSpaceLimited()
{
    rlimit limit{};
    return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// Whether `bytes` more of it can be mapped now (and are given back at once).
inline bool addressSpaceFor(std::size_t bytes)
{
    void* probe = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    munmap(probe, bytes);
    return true;
}

// The stack of a thread that OpenMP starts: OMP_STACKSIZE's (or
// GOMP_STACKSIZE's) size where one is set, as libgomp reads it (a number,
// in KiB unless B, K, M or G follows), else the threads' default.
inline std::size_t threadStackBytes()
{
    for (const char* name : {"OMP_STACKSIZE", "GOMP_STACKSIZE"}) {
        const char* text = std::getenv(name);
        if (text == nullptr)
            continue;
        char* unit = nullptr;
        const unsigned long long size = std::strtoull(text, &unit, 10);
        while (*unit == ' ')
            ++unit;
        switch (std::toupper(static_cast<unsigned char>(*unit))) {
        case 'B': return static_cast<std::size_t>(size);
        case 'M': return static_cast<std::size_t>(size) << 20;
        case 'G': return static_cast<std::size_t>(size) << 30;
        default: return static_cast<std::size_t>(size) << 10;
        }
    }
    std::size_t size = std::size_t(8) << 20;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size;
}

// The address space a thread of OpenMP may take: its stack, and the malloc
// arena that glibc may give it (64 MiB on 64-bit systems).
inline std::size_t threadAddressSpace() { return threadStackBytes() + (std::size_t(64) << 20); }

}  // namespace platform

#endif
