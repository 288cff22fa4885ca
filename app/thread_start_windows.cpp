// Windows sets no limit on a process's address space.
#include "app/thread_start.h"

#include <algorithm>

int startThreads(int wanted) { return std::max(1, wanted); }
