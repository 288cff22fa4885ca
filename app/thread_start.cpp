#include "app/thread_start.h"

#include <omp.h>

#include <algorithm>

#include "platform/address_space.h"

namespace {

// Whether `threads` fit beside `reserve`, taking at most half of the rest.
bool threadsFit(int threads, std::size_t reserve)
{
    const std::size_t need = platform::threadAddressSpace();
    return platform::addressSpaceFor(reserve + 2 * static_cast<std::size_t>(threads - 1) * need);
}

// The most threads of `wanted` that fit: fewer fit wherever more do.
int threadsThatFit(int wanted, std::size_t reserve)
{
    int fits = 1;
    int most = wanted;
    while (fits < most) {
        const int middle = fits + (most - fits + 1) / 2;
        if (threadsFit(middle, reserve))
            fits = middle;
        else
            most = middle - 1;
    }
    return fits;
}

}  // namespace

StartedThreads startThreads(int wanted, std::size_t reserve)
{
    StartedThreads started{std::max(1, wanted), true};
    if (!platform::addressSpaceLimited()) {
        omp_set_num_threads(started.count);
        return started;
    }
    started.reserveFits = threadsFit(1, reserve);
    const int threads = started.reserveFits ? threadsThatFit(started.count, reserve) : 1;
    // The team's threads come now, with the room they were counted in (a
    // region that does nothing would be left out by the compiler).
    int running = 0;
#pragma omp parallel num_threads(threads) reduction(+ : running)
    running += 1;
    started.count = std::max(1, running);
    omp_set_num_threads(started.count);
    return started;
}
