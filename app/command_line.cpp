#include "app/command_line.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

#include <omp.h>

#include "app/accuracy_module.h"
#include "app/command_line_options.h"
#include "app/command_line_output.h"
#include "app/quoted_text.h"
#include "app/result_file.h"
#include "app/solution_text.h"
#include "app/strict_read_message.h"
#include "app/thread_start.h"
#include "matrix/matrix6.h"
#include "platform/cp866.h"
#include "platform/open_file.h"
#include "platform/text_file.h"
#include "solver/linear_solve.h"
#include "solver/solve_system.h"

namespace {

const char kNoMemoryForAccuracy[] = "не хватает памяти для оценки точности";

// Menu item 2's line for a column without a usable pivot, with its number.
std::string numberedSingularColumn(int column)
{
    return std::string(kSingularColumnMessage) + " (столбец " + std::to_string(column) + ")\n";
}

// The line for a solution that an element out of double's range spoiled: the
// data are finite, every column had its pivot, and yet the elimination left
// inf or NaN behind (the menu's solver stores each element as a double).
const char kOverflowMessage[] = "Ошибка: переполнение при исключении: элемент вне диапазона double\n";

// While the command line runs, the library's console lines (a matrix that
// the memory cannot hold) go to standard error, as standard output holds the
// solution alone; while the system is read, nowhere, as the reader says
// itself, with the place, that the matrix does not fit.
class LibraryLinesTo {
public:
    explicit LibraryLinesTo(std::streambuf* to) : previous_(std::cout.rdbuf(to)) {}
    ~LibraryLinesTo() { std::cout.rdbuf(previous_); }
    LibraryLinesTo(const LibraryLinesTo&) = delete;
    LibraryLinesTo& operator=(const LibraryLinesTo&) = delete;

private:
    std::streambuf* previous_;
};

// Takes every character and keeps none.
class DiscardingBuf : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// The seconds since the last lap.
class Stopwatch {
public:
    double lap()
    {
        const Clock::time_point now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - start_).count();
        start_ = now;
        return seconds;
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_ = Clock::now();
};

// Whether the run needs the accuracy module.
bool accuracyWanted(const CommandLineOptions& options) { return options.report || options.refine || options.fast; }

// One solve: read, solve, write, report; each step says whether the run goes
// on. With --report or --refine, A is factored once by LAPACK after the
// solve, in the memory that the solver's copy of A has just left, so that no
// more than two copies of A are held at once; the report and refinement
// share the factors. The exit status speaks of the solution printed: the
// menu's solver's (2 where a column had no usable pivot or an element
// overflowed), or with --refine refinement's (2 where it did not converge);
// the report's singular warning does not change it. With --fast the solver
// is not run: LAPACK's factors, made in its place, solve and refine, and the
// status is refinement's.
class SolveRun {
public:
    SolveRun(const CommandLineOptions& options, const CommandLineOutput& output)
        : options_(options), output_(output),
          started_(startThreads(options.threads.value_or(std::min(omp_get_max_threads(), kMaxThreads)),
                                accuracyWanted(options) ? accuracyModuleAddressSpace() : 0)),
          threads_(started_.count)
    {
    }

    int run()
    {
        if (accuracyWanted(options_) && !loadAccuracy())
            return kRefused;
        Stopwatch stopwatch;
        if (!read())
            return kRefused;
        times_.read = stopwatch.lap();
        openResultFile();
        if (options_.fast) {
            if (!factorAndSolve())
                return kRefused;
        } else {
            solve();
            if (accuracy_ && !factorAndRefine())
                return kRefused;
        }
        times_.solve = stopwatch.lap();
        const bool written = write();
        times_.write = stopwatch.lap();
        report();
        if (!written)
            return kWriteFailed;
        const bool doubtful =
            refined() ? !accuracy_->refinementConverged() : !solved_.singular_columns.empty() || overflowed();
        return doubtful ? kSolvedSingular : kSolved;
    }

private:
    bool loadAccuracy()
    {
        if (!started_.reserveFits) {
            output_.complain(kNoMemoryForAccuracy);
            return false;
        }
        std::string error;
        accuracy_ = loadAccuracyModule(error);
        if (!accuracy_)
            output_.complain("не могу загрузить модуль точности: " + error);
        return accuracy_ != nullptr;
    }

    bool read()
    {
        const std::string& name = options_.file;
        // "-" is descriptor 0 itself, whatever it is and wherever it stands.
        platform::TextInFile in_file = name == "-"
            ? platform::TextInFile(platform::Descriptor{0})
            : platform::TextInFile(name, platform::TextInBuf::kReadSize, platform::readAheadFor(threads_));
        if (in_file.fail()) {
            output_.complain("не могу открыть файл " + quotedText(name) + ": " + std::strerror(in_file.openError()));
            return false;
        }
        // The result written over the data would destroy them.
        if (options_.output && *options_.output != "-"
            && platform::isSameRegularFile(in_file.buffer().descriptor(), *options_.output)) {
            output_.complain("файл результата " + quotedText(*options_.output) + " совпадает с файлом данных");
            return false;
        }
        StrictReadError error;
        bool read = false;
        {
            DiscardingBuf discarded;
            LibraryLinesTo nowhere(&discarded);
            read = readSystemStrictly(in_file.buffer(), a_b_, threads_, error);
        }
        // A read that failed ended the data early: the file's fault is the system's.
        if (const int reason = in_file.buffer().readError(); reason != 0) {
            output_.complain("не могу прочитать файл " + quotedText(name) + ": " + std::strerror(reason));
            return false;
        }
        if (!read) {
            output_.toStandardError(platform::echoedText(name) + ":" + std::to_string(error.where.line) + ":"
                                    + std::to_string(error.where.column) + ": " + strictReadMessage(error) + "\n");
            return false;
        }
        return true;
    }

    // Menu item 2's solve of the system.
    void solve()
    {
        const SolveOptions solve_options{.threads = workThreads(), .on_singular_column = [this](int column) {
                                             output_.toStandardError(numberedSingularColumn(column));
                                         }};
        // Only the result file and the accuracy work read the matrix after
        // the solve.
        solved_ = options_.output || accuracy_ ? solveAugmented(a_b_, solve_options)
                                               : solveAugmentedInPlace(a_b_, solve_options);
        if (overflowed())
            output_.toStandardError(kOverflowMessage);
    }

    // The data read are always finite.
    bool overflowed() const { return solved_.overflowed; }

    // LAPACK's factors of A, on all of the work's threads (the solver has
    // left them), and the refined solution when asked for. False when the
    // factors ran out of memory.
    bool factorAndRefine()
    {
        if (!factor())
            return false;
        if (options_.refine)
            refined_x_ = accuracy_->refine(solved_.x, accuracyThreads());
        return true;
    }

    // --fast: LAPACK's factors of A, on all of the work's threads, and their
    // solution refined; a zero pivot said as the solver says its columns.
    bool factorAndSolve()
    {
        if (!factor())
            return false;
        if (const int column = accuracy_->zeroPivot(); column != 0)
            output_.toStandardError(numberedSingularColumn(column));
        refined_x_ = accuracy_->solveAndRefine(accuracyThreads());
        return true;
    }

    bool factor()
    {
        if (accuracy_->factor(a_b_, workThreads()))
            return true;
        output_.complain(kNoMemoryForAccuracy);
        return false;
    }

    // The file of -o ("-": standard output), created before the solve so
    // that a bad name is reported before the work.
    void openResultFile()
    {
        if (!options_.output)
            return;
        const std::string& name = *options_.output;
        result_file_ =
            name == "-" ? std::make_unique<ResultFile>(platform::Descriptor{1}) : std::make_unique<ResultFile>(name);
        if (!result_file_->opened()) {
            output_.complain("не могу создать файл " + quotedText(name) + ": "
                             + std::strerror(result_file_->openError()));
            result_file_.reset();
        }
    }

    // The solution on standard output, and the result file of -o, which is
    // menu item 2's, refined or not; with --fast, the menu's layout with the
    // solution printed.
    bool write()
    {
        bool written = writeSolution();
        if (options_.output)
            written = writeResultFileOfOutput() && written;
        return written;
    }

    void report()
    {
        if (options_.report)
            output_.toStandardError(accuracy_->report(printedSolution(), times_, accuracyThreads()));
    }

    // The solution that standard output gets: the refined one when asked for.
    TMatrix<double>& printedSolution() { return refined() ? refined_x_ : solved_.x; }
    // The printed solution is refinement's.
    bool refined() const { return options_.refine || options_.fast; }

    bool writeSolution()
    {
        if (const int reason = output_.toStandardOutput(solutionText(printedSolution(), options_.format))) {
            output_.complain(std::string("не могу записать решение: ") + std::strerror(reason));
            return false;
        }
        return true;
    }

    // False also when the file could not be created (and was reported so).
    bool writeResultFileOfOutput()
    {
        if (!result_file_)
            return false;
        const ResultFileWrite result = result_file_->write(a_b_, options_.fast ? refined_x_ : solved_.x);
        if (result.outcome == ResultFileWrite::Outcome::Written)
            return true;
        output_.complain("не могу записать файл " + quotedText(*options_.output) + ": " + std::strerror(result.error));
        return false;
    }

    const CommandLineOptions& options_;
    const CommandLineOutput& output_;
    const StartedThreads started_;  // with room for the accuracy module where it is wanted
    const int threads_;             // -j, else OpenMP's default, as many as the address space has room for

    // The threads of the work after the reading: no more than the system has
    // rows, as more find no work (the reader's pieces follow its text).
    int workThreads() { return std::max(1, std::min(threads_, a_b_.getSizeRow())); }
    // The rest of the accuracy work's: half of them (lapack_team.h says why).
    int accuracyThreads() { return std::max(1, workThreads() / 2); }
    TMatrix<double> a_b_;
    std::unique_ptr<ResultFile> result_file_;        // -o, once created
    SolveOutcome solved_;                            // menu item 2's solution
    std::unique_ptr<CommandLineAccuracy> accuracy_;  // with --report, --refine or --fast
    TMatrix<double> refined_x_;
    AccuracyTimes times_;
};

// --help's or --version's text on standard output; what failed, if it did,
// on standard error.
int writeOrSay(const CommandLineOutput& output, const std::string& text, const char* what)
{
    if (const int reason = output.toStandardOutput(text)) {
        output.complain(std::string("не могу записать ") + what + ": " + std::strerror(reason));
        return kWriteFailed;
    }
    return kSolved;
}

}  // namespace

int runCommandLine(int argc, char** argv)
{
    const CommandLineOutput output(platform::takeCharsetFromLocale());
    const ParsedCommandLine parsed = parseCommandLine(argc, argv);
    switch (parsed.action) {
    case ParsedCommandLine::Action::Help: return writeOrSay(output, helpText(), "справку");
    case ParsedCommandLine::Action::Version: return writeOrSay(output, versionText(), "версию");
    case ParsedCommandLine::Action::UsageError:
        if (!parsed.error.empty())
            output.complain(parsed.error);
        output.toStandardError(usageLine());
        return kRefused;
    case ParsedCommandLine::Action::Solve: break;
    }
    LibraryLinesTo library_lines(std::cerr.rdbuf());
    return SolveRun(parsed.options, output).run();
}
