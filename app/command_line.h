// The command line: gaussco1 [OPTION]... FILE solves the system in FILE and
// prints its solution, for scripts.
#ifndef GAUSSCO1_APP_COMMAND_LINE_H
#define GAUSSCO1_APP_COMMAND_LINE_H

// Exit statuses.
enum CommandLineStatus {
    kSolved = 0,
    kRefused = 1,         // a usage error, a file that cannot be opened, a refused data file
    kSolvedSingular = 2,  // solved, but a column had no usable pivot (with --refine: not converged)
    kWriteFailed = 3,     // the solution or the result file could not be written
};

int runCommandLine(int argc, char** argv);

#endif
