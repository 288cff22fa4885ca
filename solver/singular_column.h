// How the elimination reports a column without a usable pivot. By default it
// is the solver's console line; the command line puts its own report in.
#ifndef GAUSSCO1_SOLVER_SINGULAR_COLUMN_H
#define GAUSSCO1_SOLVER_SINGULAR_COLUMN_H

// Receives the number of the column (1-based).
using SingularColumnReporter = void (*)(int k);

// Reports column k. The elimination calls it once per such column, in
// increasing k, possibly from one of its worker threads.
void reportSingularColumn(int k);

// Puts `reporter` in place of the console line (nullptr: the console line
// again). Meant to be called between solves, not during one.
void setSingularColumnReporter(SingularColumnReporter reporter);

#endif
