/*
 * Flushes the C++ and C streams itself, because TerminateProcess runs no exit handlers or
 * destructors.
 */
#include <cstdio>
#include <iostream>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/program_end.h"

namespace platform {

void endProgram(int status)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    // Reached only if TerminateProcess returns; the function itself must not.
    ExitProcess(static_cast<UINT>(status));
}

}  // namespace platform
