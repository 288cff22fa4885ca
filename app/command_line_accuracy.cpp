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

    bool factor(TMatrix<double>& a, TMatrix<double>& b, int threads) override
    {
        try {
            accuracy_.emplace(a, b, threads);  // two more copies of A
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    TMatrix<double> refine(TMatrix<double>& x) override
    {
        refinement_ = accuracy_->refine(x);
        return columnMatrix(refinement_->x);
    }

    bool refinementConverged() const override { return refinement_ && refinement_->converged; }

    std::string report(TMatrix<double>& x, double read_seconds, double solve_seconds, double write_seconds) override
    {
        std::ostringstream text;
        writeAccuracyReport(text, accuracy_->figures(x), {read_seconds, solve_seconds, write_seconds},
                            refinement_ ? &*refinement_ : nullptr);
        return text.str();
    }

private:
    std::optional<SolutionAccuracy> accuracy_;
    std::optional<Refinement> refinement_;
};

}  // namespace

extern "C" CommandLineAccuracy* gaussco1NewCommandLineAccuracy() { return new AccuracyOfSolution(); }
