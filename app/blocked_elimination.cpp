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
// Threads. Rows do not depend on each other within a step, and columns do
// not in steps 2 and 3, so how the work is split changes no bit.
//   - The panel has two meetings per pivot step. A few threads take it, the
//     first to arrive, each a fixed share of its rows: on a machine that is
//     busy with other work, every extra thread there is one more that may be
//     waiting for a processor while the others wait for it. The pivot search
//     is made by each over its rows and folded in row order by the first,
//     which also prints, exchanges and normalises.
//   - Steps 2 and 3 are handed out piece by piece to whichever thread is free,
//     so a thread that loses its processor for a while holds up no one.
// The threads meet at spinning barriers (spin_barrier.h says why).
#include "blocked_elimination.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include <omp.h>

#include "elimination_kernels.h"
#include "extended_precision.h"
#include "spin_barrier.h"

namespace {

using In = KnownInRange;

// Threads that work on a panel, at most.
constexpr int kPanelThreads = 4;

// Columns of one tile of step 3: four rows of this many doubles plus a
// pivot-row slice stay in the first-level cache; the panel's pivot rows over
// these columns (kEliminationBlock x kTileColumns) in the second level.
constexpr int kTileColumns = 256;

// Rows of one tile of step 3.
constexpr int kTileRows = 32;

// Columns of one piece of step 2: small, so that its few rows make enough
// pieces for every thread.
constexpr int kPivotRowColumns = 64;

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

struct alignas(64) SlotCandidate {
    PivotCandidate best;
};

// Hands out the work of one panel: seats at the panel, then pieces of steps 2
// and 3. Each panel has its own, so none is ever reset.
struct alignas(64) PanelCounters {
    std::atomic<int> seats{0};
    std::atomic<int> pivot_row_pieces{0};
    std::atomic<int> tiles{0};
};

// What the threads of one elimination share.
struct Shared {
    Shared(TMatrix<double>& a_, TMatrix<double>& b_, int n_)
        : a(a_), b(b_), n(n_), leads(n_ + 1), candidates(kPanelThreads),
          counters((n_ + kEliminationBlock - 1) / kEliminationBlock)
    {
    }

    TMatrix<double>& a;
    TMatrix<double>& b;
    int n;
    std::vector<double> leads;
    std::vector<SlotCandidate> candidates;
    std::vector<PanelCounters> counters;
    SpinBarrier team;
    SpinBarrier panel;
    int seats = 1;
};

// Step 1 for the seat `seat` of `seats`: its share of the rows K..n, the
// first seat also choosing the pivots.
void factorPanel(Shared& s, int K, int E, int seat)
{
    TMatrix<double>& a = s.a;
    TMatrix<double>& b = s.b;
    const Range rows = shareOf(K, s.n, s.seats, seat);
    for (int k = K; k <= E; k++) {
        PivotCandidate mine;
        scanPivotColumn<In>(a, k, std::max(rows.first, k), rows.last, mine);
        s.candidates[seat].best = mine;
        s.panel.wait();
        if (seat == 0) {
            PivotCandidate best;
            for (int other = 0; other < s.seats; other++)
                mergePivotCandidate(best, s.candidates[other].best);
            takePivot(a, b, k, best);
            double lead = In::at(a, k, k);
            s.leads[k] = lead;
            normaliseRow<In>(a, k, lead, k, E);
            In::at(b, k) = static_cast<extended>(In::at(b, k)) / lead;
        }
        s.panel.wait();
        for (int i = std::max(rows.first, k + 1); i <= rows.last; i++) {
            double a_div_lead = multiplierOf<In>(a, i, k);
            In::at(a, i, k) = a_div_lead;
            eliminateInRow<In>(a, i, k, a_div_lead, k + 1, E);
            eliminateInColumn<In>(b, i, k, a_div_lead);
        }
    }
}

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

// The work of one thread, panel after panel.
void eliminateAsTeamMember(Shared& s)
{
    const int n = s.n;
    for (int p = 0; p * kEliminationBlock < n; p++) {
        const int K = 1 + p * kEliminationBlock;
        const int E = std::min(K + kEliminationBlock - 1, n);
        PanelCounters& counters = s.counters[p];

        int seat = counters.seats.fetch_add(1, std::memory_order_relaxed);
        if (seat < s.seats)
            factorPanel(s, K, E, seat);
        s.team.wait();
        if (E == n)
            break;

        // 2. The pivot rows right of the panel, a column piece at a time.
        const int pieces = (n - E + kPivotRowColumns - 1) / kPivotRowColumns;
        for (int piece; (piece = counters.pivot_row_pieces.fetch_add(1, std::memory_order_relaxed)) < pieces;) {
            int c0 = E + 1 + piece * kPivotRowColumns;
            finishPivotRows(s.a, s.leads, K, E, c0, std::min(c0 + kPivotRowColumns - 1, n));
        }
        s.team.wait();

        // 3. The rest, a tile at a time, down each column piece in turn.
        const int row_blocks = (n - E + kTileRows - 1) / kTileRows;
        const int tiles = row_blocks * ((n - E + kTileColumns - 1) / kTileColumns);
        for (int tile; (tile = counters.tiles.fetch_add(1, std::memory_order_relaxed)) < tiles;) {
            int c0 = E + 1 + (tile / row_blocks) * kTileColumns;
            int r0 = E + 1 + (tile % row_blocks) * kTileRows;
            updateRowsByPivotRows(s.a, r0, std::min(r0 + kTileRows - 1, n), K, E, c0,
                                  std::min(c0 + kTileColumns - 1, n));
        }
        s.team.wait();
    }
}

}  // namespace

int eliminationTeamSize(int n)
{
    return std::clamp(n / kRowsPerThread, 1, std::max(1, omp_get_max_threads()));
}

void eliminateBlocked(TMatrix<double>& a, TMatrix<double>& b, int n, int threads)
{
    Shared shared(a, b, n);

#pragma omp parallel num_threads(threads)
    {
#pragma omp single
        {
            const int team = omp_get_num_threads();
            shared.seats = std::min(team, kPanelThreads);
            shared.team.setCount(team);
            shared.panel.setCount(shared.seats);
        }
        eliminateAsTeamMember(shared);
    }
}
