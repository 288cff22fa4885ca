// Blocked elimination, LAPACK getrf-like, keeping the literal order of the
// operations on every element.
//
// For the panel of pivot columns K..E:
//   1. Steps K..E on the panel columns only, all rows below: the pivot search
//      needs column k up to date, so the panel is updated step by step. Row
//      exchanges exchange whole rows, as in the literal schedule. The
//      multiplier of row i at step k goes into a(i, k), which the literal
//      schedule sets to 0 and never reads again; the right-hand side is
//      updated at once.
//   2. The pivot rows K..E right of the panel: each gets its updates by the
//      pivot rows above it in the panel, in order, then its division by lead.
//   3. Every other row right of the panel gets the updates of steps K..E, in
//      order, one tile at a time, so the tile stays in cache for all of them.
// A row carries its pending updates with it: their multipliers sit in its own
// panel columns and an exchange moves them along.
//
// The threads own contiguous row ranges that stay the same from the update
// of step 3 to the panel after it, so a thread finds its rows in its cache.
// Rows do not depend on each other within a step, so the split changes no bit.
// The pivot search of a step is made by each thread over its rows and folded
// in row order by thread 0, which also prints, exchanges and normalises.
// The threads meet at a spinning barrier (spin_barrier.h says why).
#include "blocked_elimination.h"

#include <algorithm>
#include <vector>

#include <omp.h>

#include "elimination_kernels.h"
#include "extended_precision.h"
#include "spin_barrier.h"

namespace {

using In = KnownInRange;

// Columns of one tile of step 3: four rows of this many doubles plus a
// pivot-row slice stay in the first-level cache.
constexpr int kTileColumns = 256;

// Fewer rows than this per thread do not pay for the synchronisation.
constexpr int kRowsPerThread = 16;

struct Range {
    int first;
    int last;
};

// Part `part` of `parts` contiguous, nearly equal shares of first..last.
Range shareOf(int first, int last, int parts, int part)
{
    long long count = std::max(0, last - first + 1);
    return {first + static_cast<int>(count * part / parts),
            first + static_cast<int>(count * (part + 1) / parts) - 1};
}

struct alignas(64) ThreadCandidate {
    PivotCandidate best;
};

// Rows first..last, columns c0..c1, get the updates by the pivot rows K..E,
// whose multipliers they hold in their columns K..E.
void updateRowsByPivotRows(TMatrix<double>& a, int first, int last, int K, int E, int c0, int c1)
{
    int i = first;
    double m[4];
    for (; i + 3 <= last; i += 4) {
        for (int k = K; k <= E; k++) {
            for (int r = 0; r < 4; r++)
                m[r] = In::at(a, i + r, k);
            eliminateInFourRows(a, i, k, m, c0, c1);
        }
    }
    for (; i <= last; i++)
        for (int k = K; k <= E; k++)
            eliminateInRow<In>(a, i, k, In::at(a, i, k), c0, c1);
}

// Step 2 for the columns c0..c1: the pivot rows, top down, each normalised
// once the rows above it have updated it, then updating the rows below it.
void finishPivotRows(TMatrix<double>& a, const std::vector<double>& leads, int K, int E, int c0, int c1)
{
    for (int k = K; k <= E; k++) {
        normaliseRow<In>(a, k, leads[k], c0, c1);
        int i = k + 1;
        double m[4];
        for (; i + 3 <= E; i += 4) {
            for (int r = 0; r < 4; r++)
                m[r] = In::at(a, i + r, k);
            eliminateInFourRows(a, i, k, m, c0, c1);
        }
        for (; i <= E; i++)
            eliminateInRow<In>(a, i, k, In::at(a, i, k), c0, c1);
    }
}

}  // namespace

int eliminationTeamSize(int n)
{
    return std::clamp(n / kRowsPerThread, 1, std::max(1, omp_get_max_threads()));
}

void eliminateBlocked(TMatrix<double>& a, TMatrix<double>& b, int n, int threads)
{
    std::vector<double> leads(n + 1);
    std::vector<ThreadCandidate> candidates(std::max(1, threads));
    SpinBarrier barrier;

#pragma omp parallel num_threads(threads)
    {
        const int team = omp_get_num_threads();
        const int t = omp_get_thread_num();
#pragma omp single
        barrier.setCount(team);

        for (int K = 1; K <= n; K += kEliminationBlock) {
            const int E = std::min(K + kEliminationBlock - 1, n);
            const Range rows = shareOf(K, n, team, t);

            // 1. The panel, step by step.
            for (int k = K; k <= E; k++) {
                PivotCandidate mine;
                scanPivotColumn<In>(a, k, std::max(rows.first, k), rows.last, mine);
                candidates[t].best = mine;
                barrier.wait();
                if (t == 0) {
                    PivotCandidate best;
                    for (int u = 0; u < team; u++)
                        mergePivotCandidate(best, candidates[u].best);
                    takePivot(a, b, k, best);
                    double lead = In::at(a, k, k);
                    leads[k] = lead;
                    normaliseRow<In>(a, k, lead, k, E);
                    In::at(b, k) = static_cast<extended>(In::at(b, k)) / lead;
                }
                barrier.wait();
                for (int i = std::max(rows.first, k + 1); i <= rows.last; i++) {
                    double a_div_lead = multiplierOf<In>(a, i, k);
                    In::at(a, i, k) = a_div_lead;
                    eliminateInRow<In>(a, i, k, a_div_lead, k + 1, E);
                    eliminateInColumn<In>(b, i, k, a_div_lead);
                }
            }
            if (E == n)
                break;
            barrier.wait();

            // 2. The pivot rows right of the panel, split by columns.
            const Range columns = shareOf(E + 1, n, team, t);
            for (int c0 = columns.first; c0 <= columns.last; c0 += kTileColumns)
                finishPivotRows(a, leads, K, E, c0, std::min(c0 + kTileColumns - 1, columns.last));
            barrier.wait();

            // 3. The rest, split by rows as the next panel will be.
            const Range below = shareOf(E + 1, n, team, t);
            for (int c0 = E + 1; c0 <= n; c0 += kTileColumns)
                updateRowsByPivotRows(a, below.first, below.last, K, E, c0, std::min(c0 + kTileColumns - 1, n));
        }
    }
}
