// The module behind CommandLineAccuracy: the accuracy library on the
// command line's system.
#include "app/command_line_accuracy.h"

#include <new>
#include <optional>
#include <sstream>

#include "accuracy/solution_accuracy.h"

namespace {

class AccuracyOfSolution : public CommandLineAccuracy {
public:
    // One factorisation of 1 x 1 at once: OpenBLAS maps the buffer of its
    // calls at the first, while the address space checked for it is free.
    AccuracyOfSolution() { LuFactors(DenseSystem(1, {1.0}, {1.0})); }

    bool factor(TMatrix<double>& a_b, int threads) override
    {
        try {
            accuracy_.emplace(a_b, threads);  // one more copy of A: the factors
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    TMatrix<double> refine(TMatrix<double>& x, int threads) override
    {
        refinement_ = accuracy_->refine(x, threads);
        return columnMatrix(refinement_->x);
    }

    TMatrix<double> solveAndRefine(int threads) override
    {
        refinement_ = accuracy_->refineLapackSolution(threads);
        return columnMatrix(refinement_->x);
    }

    int zeroPivot() const override { return accuracy_->zeroPivot(); }

    bool refinementConverged() const override { return refinement_ && refinement_->converged; }

    std::string report(TMatrix<double>& x, const AccuracyTimes& times, int threads) override
    {
        std::ostringstream text;
        writeAccuracyReport(text, accuracy_->figures(x, threads), {times.read, times.solve, times.write},
                            refinement_ ? &*refinement_ : nullptr);
        return text.str();
    }

private:
    std::optional<SolutionAccuracy> accuracy_;
    std::optional<Refinement> refinement_;
};

}  // namespace

extern "C" CommandLineAccuracy* gaussco1NewCommandLineAccuracy() { return new AccuracyOfSolution(); }
