// Runs the built program as a user would: keys and lines piped to its
// standard input, in a directory of the test's own, and collects everything it
// writes to standard output. A run that does not end in time is killed and
// reported, so a hang fails the test instead of stopping the suite.
#ifndef GAUSSCO1_TESTS_PROGRAM_RUNNER_H
#define GAUSSCO1_TESTS_PROGRAM_RUNNER_H

#include <filesystem>
#include <string>
#include <vector>

#include "tests/temp_dir.h"

struct ProgramRun {
    std::string screen;   // all bytes written to standard output
    int exitStatus = -1;  // exit code, or -1 when killed or crashed
    bool timedOut = false;
};

struct ProgramOptions {
    std::vector<std::string> env;  // "NAME=value" added to a minimal environment
    std::string shellPrefix;       // e.g. "ulimit -v 500000;" run before the program
    int timeoutSeconds = 60;
    bool closeStdin = false;        // standard input at its end from the start
    bool permissionsApply = false;  // when run by root, run without root's power
                                    // over file permissions (see runProgram)
    std::string wrapper;            // command put in front of the program, e.g.
                                    // "valgrind -q"; empty: runWrapper()
    std::vector<std::string> args;  // the program's arguments
    std::string errorFile;          // standard error goes to this file, when set
    std::string outputFile;         // standard output goes to this file instead of
                                    // being collected, when set (e.g. /dev/full)
};

// The wrapper that every run gets unless its options name one: the value of
// GAUSSCO1_RUN_UNDER, so that a whole suite can run the program under valgrind
// without a change to its cases. Empty when that is not set.
std::string runWrapper();

// Runs `program` in `dir` with `input` on standard input. The sanitizers'
// option variables (ASAN_OPTIONS, ...) are passed on when set. With
// permissionsApply, a run by root drops the capabilities that let it read,
// write and search past file permissions (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH) and stays root, so the program and its wrapper are
// reached wherever the checkout is; where the capabilities cannot be dropped,
// it runs as user nobody instead.
ProgramRun runProgram(const std::string& program, const std::filesystem::path& dir, const std::string& input,
                      const ProgramOptions& options = {});

#endif
