#include "app/thread_start.h"

#include <omp.h>

#include <algorithm>
#include <cstddef>

#include "platform/address_space.h"

int startThreads(int wanted)
{
    int threads = std::max(1, wanted);
    if (!platform::addressSpaceLimited())
        return threads;
    const std::size_t need = platform::threadAddressSpace();
    while (threads > 1 && !platform::addressSpaceFor(2 * static_cast<std::size_t>(threads - 1) * need))
        threads /= 2;
    omp_set_num_threads(std::min(threads, omp_get_max_threads()));
    // The team's threads come now, with the room they were counted in (a
    // region that does nothing would be left out by the compiler).
    int started = 0;
#pragma omp parallel num_threads(threads) reduction(+ : started)
    started += 1;
    return std::max(1, started);
}
