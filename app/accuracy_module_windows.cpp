// The accuracy module on Windows: gaussco1_accuracy.dll beside the program.
#include <filesystem>
#include <string>
#include <system_error>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "app/accuracy_module.h"

namespace {

const wchar_t kModuleName[] = L"gaussco1_accuracy.dll";

std::filesystem::path programDirectory()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return std::filesystem::path(path).parent_path();
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

std::unique_ptr<CommandLineAccuracy> loadAccuracyModule(std::string& error, bool& out_of_memory)
{
    out_of_memory = false;
    const std::filesystem::path file = programDirectory() / kModuleName;
    std::error_code failed;
    if (!std::filesystem::exists(file, failed)) {
        error = "нет gaussco1_accuracy.dll";
        return nullptr;
    }
    // Loaded until the process ends, as on Linux.
    const HMODULE module = LoadLibraryW(file.c_str());
    if (module == nullptr) {
        error = "gaussco1_accuracy.dll: ошибка " + std::to_string(GetLastError());
        return nullptr;
    }
    using New = CommandLineAccuracy* (*)();
    const auto create =
        reinterpret_cast<New>(reinterpret_cast<void*>(GetProcAddress(module, kCommandLineAccuracyEntry)));
    if (create == nullptr) {
        error = "gaussco1_accuracy.dll: нет " + std::string(kCommandLineAccuracyEntry);
        return nullptr;
    }
    return std::unique_ptr<CommandLineAccuracy>(create());
}
