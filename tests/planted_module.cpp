// A library planted where the program must never look for its accuracy
// module: as it is loaded, it says so and ends the process with status 77.
#include <unistd.h>

namespace {

__attribute__((constructor)) void sayPlanted()
{
    static const char kText[] = "planted module loaded\n";
    [[maybe_unused]] const ssize_t written = write(2, kText, sizeof kText - 1);
    _exit(77);
}

}  // namespace
