// gaussco1: solves a system of n linear equations A*x = b, loaded as its
// augmented matrix [A | b] from a data file, by Gaussian elimination with the
// pivot chosen by column. Without arguments it is the interactive menu, which
// shows the system and its solution and writes both to "result.txt"; with
// arguments it solves the file they name and prints the solution.
#include "app/command_line.h"
#include "app/menu.h"
#include "platform/arguments.h"
#include "platform/program_end.h"
#include "platform/standard_descriptors.h"

namespace {

int run(int argc, char** argv)
{
    platform::fillClosedStandardDescriptors();
    platform::Arguments arguments(argc, argv);
    if (arguments.count() <= 1)
        return runMenu();
    return runCommandLine(arguments.count(), arguments.values());
}

}  // namespace

int main(int argc, char** argv) { platform::endProgram(run(argc, argv)); }
