#include "app/command_line.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <omp.h>

#include "app/accuracy_module.h"
#include "app/command_line_options.h"
#include "app/command_line_output.h"
#include "app/result_file.h"
#include "app/solution_text.h"
#include "app/strict_data_file.h"
#include "matrix/matrix6.h"
#include "platform/text_file.h"
#include "solver/linear_solve.h"
#include "solver/singular_column.h"

namespace {

const int kStandardOutput = 1;
const int kStandardError = 2;

std::atomic<bool> g_singular{false};

const char kNoMemoryForAccuracy[] = "не хватает памяти для оценки точности";

void complain(const std::string& message) { writeText(kStandardError, "gaussco1: " + message + "\n"); }

std::string quotedName(const std::string& name) { return "\"" + name + "\""; }

// Each column without a usable pivot, as the menu reports it, with its
// number; from whichever thread takes the pivot.
void reportColumnOnStandardError(int k)
{
    g_singular.store(true, std::memory_order_relaxed);
    writeText(kStandardError, "Ошибка: определитель равен нулю (столбец " + std::to_string(k) + ")\n");
}

// While the command line runs, the library's console lines (a matrix that
// the memory cannot hold) go to standard error, as standard output holds the
// solution alone.
class LibraryLinesToStandardError {
public:
    LibraryLinesToStandardError() : previous_(std::cout.rdbuf(std::cerr.rdbuf())) {}
    ~LibraryLinesToStandardError() { std::cout.rdbuf(previous_); }
    LibraryLinesToStandardError(const LibraryLinesToStandardError&) = delete;
    LibraryLinesToStandardError& operator=(const LibraryLinesToStandardError&) = delete;

private:
    std::streambuf* previous_;
};

using Clock = std::chrono::steady_clock;

// A and b out of the augmented matrix in one pass on all threads: the
// elements of menu item 2's cuts (getPart and getCol, each copied once more),
// whose serial copies take a tenth of a run at n = 2000.
void splitSystem(TMatrix<double>& a_b, TMatrix<double>& a, TMatrix<double>& b)
{
    const int n = a_b.getSizeRow();
    if (a.getSizeRow() != n || b.getSizeRow() != n)  // out of memory: the library has said so
        return;
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; i++) {
        for (int j = 1; j <= n; j++)
            a(i, j) = a_b(i, j);
        b(i, 1) = a_b(i, n + 1);
    }
}

// Threads for LAPACK's factorisation beside the solver, out of `threads`:
// one for every 12, from 8 on. dgetrf on one thread factors about 12 times
// as fast as the exact solver solves on one, so it is done first and the
// solver misses little; on one thread OpenBLAS also runs no parallel regions
// to spin between. Below 8 a thread less costs the solver more than the
// factorisation after it: none then.
int factorThreadsBeside(int threads) { return threads >= 8 ? std::max(1, threads / 12) : 0; }

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One solve: read, solve, write; each step says whether the run goes on.
// With --report or --refine, A is factored once by LAPACK, beside the solver
// or after it, and the report and refinement share the factors. The exit
// status speaks of the solution printed: the menu's solver's (2 where a
// column had no usable pivot), or with --refine refinement's (2 where it did
// not converge); the report's singular warning does not change it.
class SolveRun {
public:
    explicit SolveRun(const CommandLineOptions& options) : options_(options) {}

    int run()
    {
        if ((options_.report || options_.refine) && !loadAccuracy())
            return kRefused;
        Clock::time_point start = Clock::now();
        if (!read())
            return kRefused;
        read_seconds_ = secondsSince(start);
        start = Clock::now();
        if (!solve())
            return kRefused;
        if (options_.refine)
            refine();
        solve_seconds_ = secondsSince(start);
        start = Clock::now();
        bool written = writeSolution();
        // The result file is menu item 2's, refined or not.
        if (options_.output)
            written = writeResultFile(*options_.output) && written;
        write_seconds_ = secondsSince(start);
        if (options_.report)
            writeText(kStandardError,
                      accuracy_->report(printedSolution(), read_seconds_, solve_seconds_, write_seconds_));
        if (!written)
            return kWriteFailed;
        const bool doubtful = options_.refine ? !accuracy_->refinementConverged() : g_singular.load();
        return doubtful ? kSolvedSingular : kSolved;
    }

private:
    bool loadAccuracy()
    {
        std::string error;
        bool out_of_memory = false;
        accuracy_ = loadAccuracyModule(error, out_of_memory);
        if (out_of_memory)
            complain(kNoMemoryForAccuracy);
        else if (!accuracy_)
            complain("не могу загрузить модуль точности: " + error);
        return accuracy_ != nullptr;
    }

    bool read()
    {
        const std::string& name = options_.file;
        errno = 0;
        platform::TextInFile in_file(name == "-" ? "/dev/stdin" : name);
        if (in_file.fail()) {
            // A directory opens, but is no data file.
            const int reason = errno != 0 ? errno : EISDIR;
            complain("не могу открыть файл " + quotedName(name) + ": " + std::strerror(reason));
            return false;
        }
        StrictReadError error;
        if (!readSystemStrictly(in_file.buffer(), a_b_, omp_get_max_threads(), error)) {
            writeText(kStandardError,
                      name + ":" + std::to_string(error.where.line) + ":" + std::to_string(error.where.column) + ": "
                          + error.message + "\n");
            return false;
        }
        return true;
    }

    // The same solver, on the same A and b, as menu item 2; LAPACK's factors
    // of them too when asked for. False when those ran out of memory.
    bool solve()
    {
        int n = a_b_.getSizeRow();
        TMatrix<double> a(n, n);
        TMatrix<double> b(n, 1);
        splitSystem(a_b_, a, b);
        const int threads = omp_get_max_threads();
        const int beside = accuracy_ ? factorThreadsBeside(threads) : 0;
        bool factored = true;
        std::jthread factoring;
        if (beside > 0) {
            factoring = std::jthread([&] { factored = accuracy_->factor(a, b, beside); });
            omp_set_num_threads(threads - beside);
        }
        g_singular.store(false);
        setSingularColumnReporter(reportColumnOnStandardError);
        x_ = linearSolveGaussColLead(a, b);
        setSingularColumnReporter(nullptr);
        if (beside > 0) {
            factoring.join();
            omp_set_num_threads(threads);
        } else if (accuracy_) {
            factored = accuracy_->factor(a, b, 0);
        }
        if (!factored)
            complain(kNoMemoryForAccuracy);
        return factored;
    }

    void refine() { refined_x_ = accuracy_->refine(x_); }

    // The solution that standard output gets: the refined one when asked for.
    TMatrix<double>& printedSolution() { return options_.refine ? refined_x_ : x_; }

    bool writeSolution()
    {
        if (const int reason = writeText(kStandardOutput, solutionText(printedSolution(), options_.format))) {
            complain(std::string("не могу записать решение: ") + std::strerror(reason));
            return false;
        }
        return true;
    }

    bool writeResultFile(const std::string& name)
    {
        errno = 0;
        platform::TextOutFile out_file(name);
        if (out_file.fail()) {
            complain("не могу создать файл " + quotedName(name) + ": " + std::strerror(errno));
            return false;
        }
        writeResult(out_file, a_b_, x_);
        out_file.flush();
        if (out_file.fail()) {
            const int reason = errno != 0 ? errno : EIO;
            complain("не могу записать файл " + quotedName(name) + ": " + std::strerror(reason));
            return false;
        }
        return true;
    }

    const CommandLineOptions& options_;
    TMatrix<double> a_b_;
    TMatrix<double> x_;                              // menu item 2's solution
    std::unique_ptr<CommandLineAccuracy> accuracy_;  // with --report or --refine
    TMatrix<double> refined_x_;
    double read_seconds_ = 0.0;
    double solve_seconds_ = 0.0;
    double write_seconds_ = 0.0;
};

}  // namespace

int runCommandLine(int argc, char** argv)
{
    useLocaleCharset();
    const ParsedCommandLine parsed = parseCommandLine(argc, argv);
    switch (parsed.action) {
    case ParsedCommandLine::Action::Help: return writeText(kStandardOutput, helpText()) == 0 ? kSolved : kWriteFailed;
    case ParsedCommandLine::Action::Version:
        return writeText(kStandardOutput, versionText()) == 0 ? kSolved : kWriteFailed;
    case ParsedCommandLine::Action::UsageError:
        if (!parsed.error.empty())
            complain(parsed.error);
        writeText(kStandardError, usageLine());
        return kRefused;
    case ParsedCommandLine::Action::Solve: break;
    }
    if (parsed.options.threads)
        omp_set_num_threads(*parsed.options.threads);
    LibraryLinesToStandardError library_lines;
    return SolveRun(parsed.options).run();
}
