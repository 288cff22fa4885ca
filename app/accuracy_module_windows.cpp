// The accuracy work on Windows: in the .exe itself, over Eigen
// (accuracy/lapacke_over_eigen), which sets up no buffers as it starts, so
// nothing is gained by loading it apart; one file to copy, and one C++ and
// OpenMP runtime in the process.
#include "app/accuracy_module.h"

std::unique_ptr<CommandLineAccuracy> loadAccuracyModule(int, std::string&, bool& out_of_memory)
{
    out_of_memory = false;
    return std::unique_ptr<CommandLineAccuracy>(gaussco1NewCommandLineAccuracy());
}
