#include "app/accuracy_module.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "accuracy/openblas_buffers.h"

namespace {

const char kModuleName[] = "libgaussco1_accuracy.so";

// OpenBLAS is loaded for one thread (its factors then follow no thread
// count either): it maps one buffer as it loads and one more at its first
// call (openblas_buffers.h). The address space for the two and 256 MiB for
// the libraries' own mappings (the load takes about 430 MiB in all) is kept
// free by the run's choice of its threads: where the limit leaves less even
// beside one thread, the accuracy work is refused at once, and never by the
// thread count alone.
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

// The folders the module is looked for in: beside the program and in the
// library folder of its install, where the program's own folder is known;
// else the library folder of the install it was built for, which is
// absolute. Never a folder relative to the current one, where anyone may
// have put a library.
std::vector<std::filesystem::path> moduleFolders()
{
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed || !program.is_absolute())
        return {GAUSSCO1_INSTALLED_MODULE_DIR};
    const std::filesystem::path program_dir = program.parent_path();
    return {program_dir, program_dir / GAUSSCO1_MODULE_DIR_FROM_PROGRAM};
}

// The module stays loaded until the process ends: its code runs to the
// last report line, and OpenBLAS's threads are not meant to be unloaded.
void* openModule(std::string& error)
{
    const std::vector<std::filesystem::path> folders = moduleFolders();
    for (const std::filesystem::path& dir : folders) {
        const std::filesystem::path file = dir / kModuleName;
        std::error_code failed;
        if (!std::filesystem::exists(file, failed))
            continue;
        const OneOpenBlasThread one_thread;
        if (void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
        error = dlerror();
        return nullptr;
    }
    error = folders.size() == 1 ? "папка программы неизвестна, а в " + folders[0].string() + " нет " + kModuleName
                                : std::string("нет ") + kModuleName;
    return nullptr;
}

}  // namespace

std::size_t accuracyModuleAddressSpace() { return kOpenBlasNeeds; }

std::unique_ptr<CommandLineAccuracy> loadAccuracyModule(std::string& error)
{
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
