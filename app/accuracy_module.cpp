#include "app/accuracy_module.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "accuracy/openblas_buffers.h"
#include "platform/address_space.h"

namespace {

const char kModuleName[] = "libgaussco1_accuracy.so";

// OpenBLAS is loaded for one thread (its factors then follow no thread
// count either): it maps one buffer as it loads and one more at its first
// call (openblas_buffers.h). The address space for the two and 256 MiB for
// the libraries' own mappings (the load takes about 430 MiB in all) is tried
// before it is loaded, with the run's threads (once more where a limit on
// the address space has had them started already): where the limit leaves
// less, the accuracy work is refused at once, before OpenMP would stop the
// program for want of a thread.
const std::size_t kOpenBlasNeeds = 2 * kOpenBlasBufferBytes + 256 * kMiB;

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

std::unique_ptr<CommandLineAccuracy> loadAccuracyModule(int threads, std::string& error, bool& out_of_memory)
{
    out_of_memory = !addressSpaceFor(kOpenBlasNeeds
                                     + static_cast<std::size_t>(std::max(threads, 1)) * platform::threadAddressSpace());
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
