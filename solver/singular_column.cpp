#include "solver/singular_column.h"

#include <atomic>
#include <iostream>

namespace {

// Set on the main thread, read by whichever thread takes the pivot.
std::atomic<SingularColumnReporter> reporter{nullptr};

}  // namespace

void reportSingularColumn(int k)
{
    if (SingularColumnReporter r = reporter.load(std::memory_order_acquire)) {
        r(k);
        return;
    }
    std::cout << "Ошибка: определитель равен нулю" << std::endl;
}

void setSingularColumnReporter(SingularColumnReporter r) { reporter.store(r, std::memory_order_release); }
