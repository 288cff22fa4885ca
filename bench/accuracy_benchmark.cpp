// The accuracy of the solver, of refinement and of LAPACK's dgesv, side by
// side on the systems of accuracy_systems.h, and the cost of the accuracy
// library at a size the command line meets.
//
//     accuracy_benchmark [--table-only | --timing-only] [--max-n N] [--timing-n N] [--repeats R]
//     accuracy_benchmark --write-systems DIR [--max-n N]
//     accuracy_benchmark --fast-timing N [--repeats R]
//
// The table: per kind and n, kappa_1 (true, from the inverse in quadruple
// precision, n <= 200; and dgecon's estimate), then the scaled residual and
// the forward error against the reference solution of the program's solver,
// of refinement (with the bound it proves, refinedErrorBound, and its counts
// of corrections on LU's factors and, where
// those did not converge, on QR's), of dgesv (dgetrf + dgetrs: the factors
// refinement uses) and of refinement from dgesv's solution as --fast does it
// (its forward error, bound and counts; "cr" says whether refinement's answer
// and --fast's are correctly rounded, "=" that they are the same bits, and a
// line after the table counts them). The last column checks the goals
// (--fast's: refinement's goal, its bound true, and where kappa * eps <
// 1e-3 refinement's bits wherever those are correctly rounded):
// where kappa * eps < 1e-3 the estimate within a factor 10 of the true
// kappa_1 (n <= 200) and refinement's forward error at most 4 eps; elsewhere
// refinement's forward error (or, without a reference, its scaled residual)
// no worse than dgesv's. The exit status is 1 when a goal is missed.
//
// --write-systems: the table's systems as data files in DIR, NN_kind_n.txt
// (every number with 17 digits, so read back exactly), each beside
// NN_kind_n.ref, its reference solution as -f hex prints it (empty where
// none is known): the command line's answers on other platforms are compared
// with them (bench/fast_across_platforms).
//
// --fast-timing: on a random system of N equations, on all OpenMP threads,
// the median of R runs of --fast's solve as the command line does it (the
// copy and factorisation on all threads, refinement from LAPACK's solution
// on half) against OpenBLAS's own dgesv of the same matrix on all threads
// (a column-major copy made before each run, outside the time), run in turn.
//
// The timing: on a random system of --timing-n (2000) equations, the median
// of --repeats (3) runs of the solver, of the copy and factorisation, of the
// report's figures and of refinement, on all OpenMP threads and on one; and
// of the factorisation alone, factorLu on the threads against one dgetrf on
// one thread (the same factors).
#include <omp.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "accuracy/lapack_team.h"
#include "accuracy/lu_factorisation.h"
#include "accuracy/solution_accuracy.h"
#include "bench/median.h"
#include "bench/random_system.h"
#include "solver/linear_solve.h"
#include "test_systems/solver_outcome.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string figure(double value)
{
    if (std::isnan(value))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1e", value);
    return text;
}

// The table's "cr": whether refinement's answer (first) and --fast's
// (second) are correctly rounded, "=" where they are one answer bit for bit.
const char* roundingMark(const SolverOutcome& outcome)
{
    if (outcome.fast_equals_refined)
        return outcome.refined_correctly_rounded ? "=c" : "= ";
    if (outcome.refined_correctly_rounded)
        return outcome.fast_correctly_rounded ? "cc" : "c ";
    return outcome.fast_correctly_rounded ? " c" : "  ";
}

struct Counts {
    int systems = 0;
    int refined_rounded = 0;
    int fast_rounded = 0;
    int same = 0;
    int different_refined_rounded = 0;

    void add(const SolverOutcome& outcome)
    {
        systems++;
        refined_rounded += outcome.refined_correctly_rounded;
        fast_rounded += outcome.fast_correctly_rounded;
        same += outcome.fast_equals_refined;
        different_refined_rounded += !outcome.fast_equals_refined && outcome.refined_correctly_rounded;
    }
};

bool printTable(int max_n)
{
    std::printf("%-24s %5s %8s %8s | %8s %8s | %8s %8s %8s %2s %2s | %8s %8s | %8s %8s %2s %2s %2s | %s\n", "kind", "n",
                "kappa1", "estimate", "solver", "ferr", "refined", "ferr", "bound", "it", "qr", "dgesv", "ferr", "fast",
                "bound", "it", "qr", "cr", "goals");
    std::printf("%-24s %5s %8s %8s | %8s %8s | %8s %8s %8s %2s %2s | %8s %8s | %8s %8s %2s %2s %2s |\n", "", "", "true",
                "dgecon", "sres", "", "sres", "", "", "", "", "sres", "", "ferr", "", "", "", "");
    bool all_met = true;
    Counts counts;
    for (const KindInfo& kind : systemKinds()) {
        for (int n : kind.sizes) {
            if (n > max_n)
                continue;
            const SolverOutcome outcome = compareSolvers(kind.kind, n, 1);
            std::printf("%-24s %5d %8s %8s | %8s %8s | %8s %8s %8s %2d %2d | %8s %8s | %8s %8s %2d %2d %2s | %s\n",
                        kind.name, n, figure(outcome.true_condition).c_str(),
                        figure(outcome.estimated_condition).c_str(), figure(outcome.solver.scaled_residual).c_str(),
                        figure(outcome.solver.forward_error).c_str(), figure(outcome.refined.scaled_residual).c_str(),
                        figure(outcome.refined.forward_error).c_str(), figure(outcome.refined_bound).c_str(),
                        outcome.refinement_steps, outcome.qr_refinement_steps,
                        figure(outcome.lapack.scaled_residual).c_str(), figure(outcome.lapack.forward_error).c_str(),
                        figure(outcome.fast.forward_error).c_str(), figure(outcome.fast_bound).c_str(),
                        outcome.fast_steps, outcome.fast_qr_steps, roundingMark(outcome), outcome.goalsText().c_str());
            std::fflush(stdout);
            all_met = all_met && outcome.goalsMet();
            counts.add(outcome);
        }
    }
    std::printf(
        "fast against refined: %d systems; refined correctly rounded on %d, fast on %d; the same bits on %d; "
        "different bits on %d, of them refined correctly rounded on %d\n",
        counts.systems, counts.refined_rounded, counts.fast_rounded, counts.same, counts.systems - counts.same,
        counts.different_refined_rounded);
    return all_met;
}

// The file name of a kind: its name in lower case, words joined by '_'.
std::string fileWord(const char* name)
{
    std::string word;
    for (const char* c = name; *c != '\0'; c++)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        else if (!word.empty() && word.back() != '_')
            word += '_';
    while (!word.empty() && word.back() == '_')
        word.pop_back();
    return word;
}

bool writeSystems(const std::string& dir, int max_n)
{
    int index = 0;
    for (const KindInfo& kind : systemKinds()) {
        for (int n : kind.sizes) {
            if (n > max_n)
                continue;
            char stem[160];
            std::snprintf(stem, sizeof stem, "%s/%02d_%s_%d", dir.c_str(), ++index, fileWord(kind.name).c_str(), n);
            const DenseSystem system = makeSystem(kind.kind, n, 1);
            const ReferenceSolution reference = referenceSolution(system, false);
            std::FILE* data = std::fopen((std::string(stem) + ".txt").c_str(), "w");
            std::FILE* solution = std::fopen((std::string(stem) + ".ref").c_str(), "w");
            if (data == nullptr || solution == nullptr)
                return false;
            std::fprintf(data, "%d\n", n);
            for (int i = 0; i < n; i++) {
                for (int j = 0; j < n; j++)
                    std::fprintf(data, "%.17g ", system.at(i, j));
                std::fprintf(data, "%.17g\n", system.b[static_cast<std::size_t>(i)]);
            }
            if (reference.known)
                for (double value : reference.x)
                    std::fprintf(solution, "%a\n", value);
            const bool written = std::fclose(data) == 0;
            if (std::fclose(solution) != 0 || !written)
                return false;
        }
    }
    return true;
}

template <class Work>
double medianSeconds(int repeats, Work work)
{
    std::vector<double> seconds;
    for (int r = 0; r < repeats; r++) {
        Clock::time_point start = Clock::now();
        work();
        seconds.push_back(secondsSince(start));
    }
    return median(seconds);
}

// A and b of the timings: the random system of seed 1, row by row.
void fillRandom(TMatrix<double>& a, TMatrix<double>& b)
{
    RandomSystem random(1);
    for (int i = 1; i <= a.getSizeRow(); i++) {
        for (int j = 1; j <= a.getSizeCol(); j++)
            a(i, j) = random.next();
        b(i, 1) = random.next();
    }
}

void printTiming(int n, int repeats, int threads)
{
    omp_set_num_threads(threads);
    TMatrix<double> a(n, n), b(n, 1);
    fillRandom(a, b);
    TMatrix<double> x;
    const double solve = medianSeconds(repeats, [&] { x = linearSolveGaussColLead(a, b); });

    // The command line's three cases: the factors once, then the figures of
    // the report, refinement, or both on the same factors.
    const double factor = medianSeconds(repeats, [&] { SolutionAccuracy accuracy(a, b); });
    const double report = medianSeconds(repeats, [&] {
        SolutionAccuracy fresh(a, b);
        fresh.figures(x);
    });
    const double refine = medianSeconds(repeats, [&] {
        SolutionAccuracy fresh(a, b);
        fresh.refine(x);
    });
    const double both = medianSeconds(repeats, [&] {
        SolutionAccuracy fresh(a, b);
        TMatrix<double> refined = columnMatrix(fresh.refine(x).x);
        fresh.figures(refined);
    });
    const DenseSystem system(a, b);
    const std::vector<double> column_major = columnMajor(system);
    std::vector<lapack_int> pivots(static_cast<std::size_t>(n));
    std::vector<double> lu;
    const double one_dgetrf = medianSeconds(repeats, [&] {
        lu = column_major;
        const SerialLapack serial;
        LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n, n, lu.data(), n, pivots.data());
    });
    const double in_panels = medianSeconds(repeats, [&] {
        lu = column_major;
        factorLu(n, lu.data(), pivots.data());
    });

    std::printf("n = %d, %d thread%s, median of %d (seconds)\n", n, threads, threads == 1 ? "" : "s", repeats);
    std::printf("  solver (linearSolveGaussColLead)     %8.3f\n", solve);
    std::printf("  copy + dgetrf                        %8.3f\n", factor);
    std::printf("  report: copy + dgetrf + figures      %8.3f  (%5.1f %% of the solve)\n", report,
                100 * report / solve);
    std::printf("  refine: copy + dgetrf + refinement   %8.3f  (%5.1f %% of the solve)\n", refine,
                100 * refine / solve);
    std::printf("  both, on one factorisation           %8.3f  (%5.1f %% of the solve)\n", both, 100 * both / solve);
    std::printf("  dgetrf, one call on one thread       %8.3f\n", one_dgetrf);
    std::printf("  factorLu, on the threads             %8.3f  (%5.1f x as fast)\n", in_panels, one_dgetrf / in_panels);
}

void printFastTiming(int n, int repeats)
{
    const int threads = omp_get_max_threads();
    TMatrix<double> a(n, n), b(n, 1);
    fillRandom(a, b);
    const DenseSystem system(a, b);
    const std::vector<double> column_major = columnMajor(system);
    std::vector<double> lu;
    std::vector<double> x;
    std::vector<lapack_int> pivots(static_cast<std::size_t>(n));
    std::vector<double> fast_seconds, dgesv_seconds;
    bool converged = true;
    for (int r = 0; r < repeats; r++) {
        Clock::time_point start = Clock::now();
        {
            SolutionAccuracy accuracy(a, b, threads);
            converged = accuracy.refineLapackSolution(std::max(1, threads / 2)).converged && converged;
        }
        fast_seconds.push_back(secondsSince(start));
        lu = column_major;
        x = system.b;
        start = Clock::now();
        LAPACKE_dgesv_work(LAPACK_COL_MAJOR, n, 1, lu.data(), n, pivots.data(), x.data(), n);
        dgesv_seconds.push_back(secondsSince(start));
    }
    const double fast = median(fast_seconds);
    const double dgesv = median(dgesv_seconds);
    std::printf("n = %d, %d threads, median of %d (seconds)\n", n, threads, repeats);
    std::printf("  --fast: copy + factorLu + refinement %8.3f  (%s)\n", fast,
                converged ? "converged" : "NOT CONVERGED");
    std::printf("  OpenBLAS dgesv on all threads        %8.3f\n", dgesv);
    std::printf("  --fast / dgesv                       %8.2f\n", fast / dgesv);
}

}  // namespace

int main(int argc, char** argv)
{
    bool table = true, timing = true;
    int max_n = 1000, timing_n = 2000, repeats = 3;
    std::string systems_dir;
    int fast_n = 0;
    for (int i = 1; i < argc; i++) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--table-only") == 0)
            timing = false;
        else if (std::strcmp(argv[i], "--timing-only") == 0)
            table = false;
        else if (std::strcmp(argv[i], "--max-n") == 0 && has_value)
            max_n = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--timing-n") == 0 && has_value)
            timing_n = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--repeats") == 0 && has_value)
            repeats = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--write-systems") == 0 && has_value)
            systems_dir = argv[++i];
        else if (std::strcmp(argv[i], "--fast-timing") == 0 && has_value)
            fast_n = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: %s [--table-only | --timing-only] [--max-n N] [--timing-n N] [--repeats R]\n"
                         "       %s --write-systems DIR [--max-n N]\n"
                         "       %s --fast-timing N [--repeats R]\n",
                         argv[0], argv[0], argv[0]);
            return 2;
        }
    }
    if (!systems_dir.empty())
        return writeSystems(systems_dir, max_n) ? 0 : 1;
    if (fast_n > 0) {
        printFastTiming(fast_n, repeats);
        return 0;
    }
    bool goals_met = true;
    if (table)
        goals_met = printTable(max_n);
    if (timing) {
        const int all = omp_get_max_threads();
        printTiming(timing_n, repeats, all);
        if (all > 1)
            printTiming(timing_n, repeats, 1);
    }
    return goals_met ? 0 : 1;
}
