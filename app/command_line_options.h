// The options of the command line, gaussco1 [OPTION]... FILE, parsed with
// getopt_long. One field per option, so that another is one more field and
// one more entry in the table of the parser.
#ifndef GAUSSCO1_APP_COMMAND_LINE_OPTIONS_H
#define GAUSSCO1_APP_COMMAND_LINE_OPTIONS_H

#include <optional>
#include <string>

// How the solution's numbers are written.
enum class SolutionFormat {
    Shortest,  // the shortest text that reads back to the same double
    Text,      // the screen's number text: width 14, precision 6, trailing zeros kept
    Hex,       // hexadecimal floating point, as %a
};

struct CommandLineOptions {
    SolutionFormat format = SolutionFormat::Shortest;
    std::optional<std::string> output;  // -o: the result file, as menu item 2 writes it
    std::optional<int> threads;         // -j: else OpenMP's own default
    bool report = false;                // --report: how good the solution is, on standard error
    bool refine = false;                // --refine: print the refined solution instead of the menu's
    std::string file;                   // "-" is standard input
};

struct ParsedCommandLine {
    enum class Action { Solve, Help, Version, UsageError };
    Action action = Action::UsageError;
    CommandLineOptions options;
    std::string error;  // for a usage error: what was wrong, in Russian (may be empty)
};

ParsedCommandLine parseCommandLine(int argc, char** argv);

// The texts the options print: the usage line (for errors), --help, --version.
std::string usageLine();
std::string helpText();
std::string versionText();

#endif
