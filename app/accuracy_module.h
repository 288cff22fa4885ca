// Loading the accuracy module (command_line_accuracy.h): first beside the
// program, as in the build tree, then in the library folder of an install.
#ifndef GAUSSCO1_APP_ACCURACY_MODULE_H
#define GAUSSCO1_APP_ACCURACY_MODULE_H

#include <memory>
#include <string>

#include "app/command_line_accuracy.h"

// Null when the module cannot be loaded: out_of_memory when the address
// space left is too small for LAPACK's buffers and the run's `threads`,
// else error says why.
std::unique_ptr<CommandLineAccuracy> loadAccuracyModule(int threads, std::string& error, bool& out_of_memory);

#endif
