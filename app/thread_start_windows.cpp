// Windows sets no limit on a process's address space.
#include <omp.h>

#include <algorithm>

#include "app/thread_start.h"

StartedThreads startThreads(int wanted, std::size_t)
{
    const int count = std::max(1, wanted);
    omp_set_num_threads(count);
    return {count, true};
}
