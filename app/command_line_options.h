// The options of the command line, gaussco1 [OPTION]... FILE, parsed with
// getopt_long. Each option is one row of one table, from which the parser and
// the help text are made: another option is one more row, one more field of
// CommandLineOptions and its case in the parser.
#ifndef GAUSSCO1_APP_COMMAND_LINE_OPTIONS_H
#define GAUSSCO1_APP_COMMAND_LINE_OPTIONS_H

#include <optional>
#include <span>
#include <string>
#include <vector>

// How the solution's numbers are written.
enum class SolutionFormat {
    Shortest,  // the shortest text that reads back to the same double
    Text,      // the screen's number text: width 14, precision 6, trailing zeros kept
    Hex,       // hexadecimal floating point, as %a
};

// The most threads -j may ask for: more than any machine's cores that the
// program is made for, and few enough for the OpenMP runtime to start.
inline constexpr int kMaxThreads = 256;

struct CommandLineOptions {
    SolutionFormat format = SolutionFormat::Shortest;
    std::optional<std::string> output;  // -o: the result file, as menu item 2 writes it
    std::optional<int> threads;         // -j, 1 to kMaxThreads: else OpenMP's own default
    bool report = false;                // --report: how good the solution is, on standard error
    bool refine = false;                // --refine: print the refined solution instead of the menu's
    bool fast = false;                  // --fast: LAPACK's solution refined, without the menu's solver
    std::string file;                   // "-" is standard input
};

struct ParsedCommandLine {
    enum class Action { Solve, Help, Version, UsageError };
    Action action = Action::UsageError;
    CommandLineOptions options;
    std::string error;  // for a usage error: what was wrong, in Russian (may be empty)
};

enum class OptionId { Format, Output, Threads, Report, Refine, Fast, Help, Version };

struct CommandLineOption {
    OptionId id;
    char letter;                    // the short form, 0 for none
    const char* name;               // the long form, without "--"
    const char* value;              // the value's name in the help, null for none
    std::vector<const char*> help;  // the help's lines, in Russian
};

// Every option, in the order of the help.
std::span<const CommandLineOption> commandLineOptions();

ParsedCommandLine parseCommandLine(int argc, char** argv);

// The texts the options print: the usage line (for errors), --help, --version.
std::string usageLine();
std::string helpText();
std::string versionText();

#endif
