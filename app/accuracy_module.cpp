#include "app/accuracy_module.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {

const char kModuleName[] = "libgaussco1_accuracy.so";

// OpenBLAS maps a buffer of 128 MiB (x86-64) for each of its threads as it
// loads, and one more at its first call, and where a mapping fails it tries
// again for ever. So it runs on one thread (its factors then follow no
// thread count either), and the address space for the two buffers and 256
// MiB for the libraries' own mappings (the load takes about 430 MiB in all)
// is tried before it is loaded: where the limit leaves less, the accuracy
// work is refused at once.
const std::size_t kOpenBlasNeeds = (2 * (128 + 1) + 256) * (std::size_t(1) << 20);

bool addressSpaceFor(std::size_t bytes)
{
    void* probe = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    munmap(probe, bytes);
    return true;
}

// OMP_NUM_THREADS=1 while OpenBLAS loads, and as it was afterwards: its
// OpenMP build counts its buffers by it, read once, then (libgomp has read
// it long before, at the program's start, and does not again).
class OneOpenBlasThread {
public:
    OneOpenBlasThread()
    {
        if (const char* value = std::getenv(kName))
            previous_ = value;
        setenv(kName, "1", 1);
    }
    ~OneOpenBlasThread()
    {
        if (previous_)
            setenv(kName, previous_->c_str(), 1);
        else
            unsetenv(kName);
    }
    OneOpenBlasThread(const OneOpenBlasThread&) = delete;
    OneOpenBlasThread& operator=(const OneOpenBlasThread&) = delete;

private:
    static constexpr const char* kName = "OMP_NUM_THREADS";
    std::optional<std::string> previous_;
};

// The module stays loaded until the process ends: its code runs to the
// last report line, and OpenBLAS's threads are not meant to be unloaded.
void* openModule(std::string& error)
{
    std::error_code failed;
    const std::filesystem::path program_dir = std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
    for (const std::filesystem::path& dir : {program_dir, program_dir / GAUSSCO1_MODULE_DIR_FROM_PROGRAM}) {
        const std::filesystem::path file = dir / kModuleName;
        if (!std::filesystem::exists(file, failed))
            continue;
        const OneOpenBlasThread one_thread;
        if (void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
        error = dlerror();
        return nullptr;
    }
    error = std::string("нет ") + kModuleName;
    return nullptr;
}

}  // namespace

std::unique_ptr<CommandLineAccuracy> loadAccuracyModule(std::string& error, bool& out_of_memory)
{
    out_of_memory = !addressSpaceFor(kOpenBlasNeeds);
    if (out_of_memory)
        return nullptr;
    void* module = openModule(error);
    if (module == nullptr)
        return nullptr;
    using New = CommandLineAccuracy* (*)();
    const auto create = reinterpret_cast<New>(dlsym(module, kCommandLineAccuracyEntry));
    if (create == nullptr) {
        error = dlerror();
        return nullptr;
    }
    return std::unique_ptr<CommandLineAccuracy>(create());
}
