#include "app/accuracy_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace {

const char kModuleName[] = "libgaussco1_accuracy.so";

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
        if (void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
        error = dlerror();
        return nullptr;
    }
    error = std::string("нет ") + kModuleName;
    return nullptr;
}

}  // namespace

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
