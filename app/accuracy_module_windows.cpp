// The accuracy work on Windows: in the .exe itself, over Eigen
// (accuracy/lapacke_over_eigen), which sets up no buffers as it starts, so
// nothing is gained by loading it apart; one file to copy, and one C++ and
// OpenMP runtime in the process.
#include "app/accuracy_module.h"

std::size_t accuracyModuleAddressSpace() { return 0; }

std::unique_ptr<CommandLineAccuracy> loadAccuracyModule(std::string&)
{
    return std::unique_ptr<CommandLineAccuracy>(gaussco1NewCommandLineAccuracy());
}
