// The accuracy work of --report and --refine, seen from the command line.
// It lives in a module of its own (libgaussco1_accuracy.so, beside the
// program or in its library folder), loaded only when one of the two options
// is given: LAPACK and OpenBLAS then stay out of every other run, the menu's
// included. (OpenBLAS sets up buffers for every thread as it loads, and
// under a tight limit on the address space it waits for memory for ever.)
#ifndef GAUSSCO1_APP_COMMAND_LINE_ACCURACY_H
#define GAUSSCO1_APP_COMMAND_LINE_ACCURACY_H

#include <string>

#include "matrix/matrix6.h"

// The seconds of a run's steps, for the report.
struct AccuracyTimes {
    double read = 0.0;
    double solve = 0.0;
    double write = 0.0;
};

class CommandLineAccuracy {
public:
    virtual ~CommandLineAccuracy() = default;

    // Factors A of the augmented matrix [A | b], once, for everything below,
    // on a copy of A, on `threads` OpenMP threads (the factors are the same
    // for every count). A itself is read where it is: a_b must outlive this
    // object, unchanged. False when memory ran out; nothing below may be
    // called then.
    virtual bool factor(TMatrix<double>& a_b, int threads) = 0;
    // The refined solution, starting from the solver's x; remembered for
    // the report.
    virtual TMatrix<double> refine(TMatrix<double>& x, int threads) = 0;
    // Instead of refine(), where there is no solution of the solver's:
    // LAPACK's own solution from the factors, refined by the same rule;
    // remembered for the report. NaNs where a pivot is exactly zero.
    virtual TMatrix<double> solveAndRefine(int threads) = 0;
    // 0, or the first (1-based) column whose pivot in LAPACK's factors is
    // exactly zero.
    virtual int zeroPivot() const = 0;
    // Whether refine() or solveAndRefine() converged (refinement.h): false too where LAPACK's
    // factors are singular and there was nothing to refine with.
    virtual bool refinementConverged() const = 0;
    // The report's text on the printed solution x, with the steps of
    // refine() when it was called; times in seconds.
    virtual std::string report(TMatrix<double>& x, const AccuracyTimes& times, int threads) = 0;
};

// The module's one entry point: a new CommandLineAccuracy, owned by the
// caller.
extern "C" CommandLineAccuracy* gaussco1NewCommandLineAccuracy();
constexpr const char* kCommandLineAccuracyEntry = "gaussco1NewCommandLineAccuracy";

#endif
