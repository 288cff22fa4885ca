// Loading the accuracy module (command_line_accuracy.h): first beside the
// program, as in the build tree, then in the library folder of an install;
// where the program's own folder cannot be known, only in the absolute
// library folder of the install it was built for.
#ifndef GAUSSCO1_APP_ACCURACY_MODULE_H
#define GAUSSCO1_APP_ACCURACY_MODULE_H

#include <cstddef>
#include <memory>
#include <string>

#include "app/command_line_accuracy.h"

// The address space that loading the module and its first calls take,
// which the run keeps free for it when it starts its threads
// (thread_start.h): a module that OpenBLAS's buffers do not fit waits for
// memory for ever.
std::size_t accuracyModuleAddressSpace();

// Null when the module cannot be loaded; error says why.
std::unique_ptr<CommandLineAccuracy> loadAccuracyModule(std::string& error);

#endif
