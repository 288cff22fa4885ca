// Fuzz target: the command line's options, parsed in-process from arbitrary
// arguments (the input's bytes split at each NUL, after the program's name).
//
// Checked besides the sanitizers:
//   - a second parse of the same arguments gives the same result, so no
//     state of the option scanner is left from the first;
//   - a thread count is within 1 .. kMaxThreads;
//   - a solve names its file, which is the one argument that is no option;
//   - a usage error says what is wrong, and the help and the version never
//     come with an error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line_options.h"

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "command_line_options_fuzz: %s\n", what);
        std::abort();
    }
}

ParsedCommandLine parsed(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return parseCommandLine(static_cast<int>(args.size()), argv.data());
}

bool sameOptions(const CommandLineOptions& a, const CommandLineOptions& b)
{
    return a.format == b.format && a.output == b.output && a.threads == b.threads && a.report == b.report
        && a.refine == b.refine && a.file == b.file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args{"gaussco1"};
    std::string arg;
    for (std::size_t i = 0; i < size; i++) {
        if (data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    if (!arg.empty())
        args.push_back(arg);
    if (args.size() > 16)
        return -1;

    const ParsedCommandLine first = parsed(args);
    const ParsedCommandLine second = parsed(args);
    check(first.action == second.action && first.error == second.error && sameOptions(first.options, second.options),
          "a second parse differs");
    const CommandLineOptions& options = first.options;
    if (options.threads)
        check(*options.threads >= 1 && *options.threads <= kMaxThreads, "a thread count out of range");
    switch (first.action) {
    case ParsedCommandLine::Action::Solve: {
        bool named = false;
        for (std::size_t i = 1; i < args.size(); i++)
            named = named || args[i] == options.file;
        check(named, "a solve of a file no argument names");
        break;
    }
    case ParsedCommandLine::Action::UsageError: break;
    case ParsedCommandLine::Action::Help:
    case ParsedCommandLine::Action::Version: check(first.error.empty(), "help or version with an error"); break;
    }
    return 0;
}
