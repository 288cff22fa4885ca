// Blocked elimination, LAPACK getrf-like, keeping the literal order of the
// operations on every element. The matrix, at the panel of the pivot columns
// K..E:
//
//                  K        E
//      1 +---------+--------+--------------------+
//        |         |        |                    |
//        |  done   |  done  |        done        |
//        |         |        |                    |
//      K |         +--------+--------------------+
//        |         |        | pivot rows, step 2 |
//      E |         | panel, +--------------------+
//        |         | step 1 |                    |
//        |         |        |  the rest, step 3, |
//        |         |        |    tile by tile    |
//      n +---------+--------+--------------------+
//
//   1. factorPanel: steps K..E on the panel columns only, all rows K..n: the
//      pivot search needs column k up to date, so the panel is updated step
//      by step. The multiplier of row i at step k goes into a(i, k), which
//      the literal schedule sets to 0 and never reads again; the right-hand
//      side is updated at once.
//   2. finishPivotRows: the pivot rows K..E right of the panel: each gets its
//      updates by the pivot rows above it in the panel, in order, then its
//      division by lead. Before them, the panel's row exchanges over these
//      columns.
//   3. updateTile: every other row right of the panel gets the updates of
//      steps K..E, in order, one tile at a time, so the tile stays in cache
//      for all of them.
// A row carries its pending updates with it: their multipliers sit in its own
// panel columns and an exchange within the panel moves them along.
//
// Exchanges. The literal schedule exchanges whole rows. Here the exchanges of
// a panel move the panel's columns (and the right-hand side) at once and the
// columns right of it with step 2, once the panel before has updated them;
// the columns left of it, below the panel, hold only the multipliers of
// earlier panels, which stay where those panels' tiles read them and which
// the back substitution never reads. Every element that is read again thus
// goes through the same exchanges, in the same order, as the whole row would,
// and the next panel can start while the tiles of this one are updated.
//
// Threads. Rows do not depend on each other within a step, and columns do
// not in steps 2 and 3, so how the work is split changes no bit. The seats
// at a panel each take a fixed share of its rows; the pivot search is made by
// each over its rows and folded in row order by the first seat, which also
// prints, exchanges and normalises. team_schedule.h hands out the work.
#include "solver/blocked_elimination.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

#include <omp.h>

#include "base/extended_precision.h"
#include "solver/elimination_kernels.h"
#include "solver/team_schedule.h"

namespace {

using In = KnownInRange;

// Columns of one tile of step 3: four rows of this many doubles plus a
// pivot-row slice stay in the first-level cache; the panel's pivot rows over
// these columns (kEliminationBlock x kTileColumns) in the second level.
constexpr int kTileColumns = 256;

// Rows of one tile of step 3.
constexpr int kTileRows = 32;

// Columns of one piece of step 2: small, so that its few rows make enough
// pieces for every thread; as wide as a panel, so that the first tile column
// is one piece.
constexpr int kPivotRowColumns = kEliminationBlock;

// Fewer rows than this per thread do not pay for the synchronisation.
constexpr int kRowsPerThread = 16;

// Each piece of step 2 lies under one tile column.
static_assert(kTileColumns % kPivotRowColumns == 0);

int piecesOf(int columns, int width) { return (columns + width - 1) / width; }

struct Range {
    int first;
    int last;
};

// Part `part` of `parts` contiguous, nearly equal shares of first..last.
Range shareOf(int first, int last, int parts, int part)
{
    long long count = std::max(0, last - first + 1);
    return {first + static_cast<int>(count * part / parts), first + static_cast<int>(count * (part + 1) / parts) - 1};
}

// The pivot columns K..E of panel p of a system of n equations.
struct Panel {
    int p;
    int K;
    int E;
};

Panel panelOf(int p, int n)
{
    const int K = 1 + p * kEliminationBlock;
    return {p, K, std::min(K + kEliminationBlock - 1, n)};
}

// Tiles of step 3 of a panel whose last column is E: rows and columns E+1..n.
// The first tile column is the next panel's columns, so that the next panel
// can start once they alone are done; the others are kTileColumns wide.
int tileRowBlocks(int n, int E) { return piecesOf(n - E, kTileRows); }

int tileColumns(int n, int E)
{
    return n <= E ? 0 : 1 + piecesOf(std::max(0, n - E - kEliminationBlock), kTileColumns);
}

Range tileColumnOf(int n, int E, int column)
{
    if (column == 0)
        return {E + 1, std::min(E + kEliminationBlock, n)};
    const int first = E + 1 + kEliminationBlock + (column - 1) * kTileColumns;
    return {first, std::min(first + kTileColumns - 1, n)};
}

// The tile column of a panel whose last column is E that holds column c > E.
int tileColumnHolding(int E, int c)
{
    const int offset = c - E - 1;
    return offset < kEliminationBlock ? 0 : 1 + (offset - kEliminationBlock) / kTileColumns;
}

struct alignas(64) SlotCandidate {
    PivotCandidate best;
};

// What the threads of one elimination share.
struct Shared {
    Shared(TMatrix<double>& a_, TMatrix<double>& b_, int n_, SolveObserver& observer_)
        : a(a_), b(b_), n(n_), observer(observer_), leads(n_ + 1), pivot_rows(n_ + 1), candidates(kPanelThreads),
          schedule(piecesOf(n_, kEliminationBlock), tileColumns(n_, 0))
    {
    }

    TMatrix<double>& a;
    TMatrix<double>& b;
    int n;
    SolveObserver& observer;  // told by the first seat of each panel, in turn
    std::vector<double> leads;
    std::vector<int> pivot_rows;  // the row exchanged with row k at step k, or k
    std::vector<SlotCandidate> candidates;
    TeamSchedule schedule;
};

// The pivot of step k from the candidates of every seat, folded in row order;
// its exchange over the panel's columns K..E and in b, and the normalisation
// of the pivot row over the panel.
void choosePivot(Shared& s, int k, int K, int E, int seats)
{
    PivotCandidate best;
    for (int other = 0; other < seats; other++)
        mergePivotCandidate(best, s.candidates[other].best);
    const int row = pivotRow(s.a, k, best, s.observer);
    s.pivot_rows[k] = row;
    if (row != k) {
        exchangeRowParts<In>(s.a, row, k, K, E);
        std::swap(In::at(s.b, row), In::at(s.b, k));
    }
    double lead = In::at(s.a, k, k);
    s.leads[k] = lead;
    s.observer.pivot(k, lead);
    normaliseRow<In>(s.a, k, lead, k, E);
    In::at(s.b, k) = stored(static_cast<extended>(In::at(s.b, k)) / lead);
}

// Step 1 for one seat: its share of the rows K..n, the first seat also
// choosing the pivots.
void factorPanel(Shared& s, const Panel& panel, PanelSeat& seat)
{
    TMatrix<double>& a = s.a;
    TMatrix<double>& b = s.b;
    const Range rows = shareOf(panel.K, s.n, seat.count(), seat.index());
    if (seat.first())
        s.observer.step(panel.K, s.n);
    for (int k = panel.K; k <= panel.E; k++) {
        PivotCandidate mine;
        scanPivotColumn<In>(a, k, std::max(rows.first, k), rows.last, mine);
        s.candidates[seat.index()].best = mine;
        seat.meet(k, [&] { choosePivot(s, k, panel.K, panel.E, seat.count()); });
        // Each multiplier is formed when its row's update is due, kept in
        // the row's column k and applied to the right-hand side at once.
        eliminateByPivotRows(a, std::max(rows.first, k + 1), rows.last, k, k, k + 1, panel.E,
                             [&a, &b](int row, int step) {
                                 double a_div_lead = multiplierOf<In>(a, row, step);
                                 In::at(a, row, step) = a_div_lead;
                                 eliminateInColumn<In>(b, row, step, a_div_lead);
                                 return a_div_lead;
                             });
    }
}

// Step 2 for the columns c0..c1: the pivot rows, top down, each updated by
// the rows above it and then normalised. Four rows at a time take the
// updates of the finished rows above them together, as a tile does, and
// then those among themselves: the rows of the matrix lie far apart, and
// updating all the rows below by each pivot row in turn would keep them in
// no cache.
void finishPivotRows(Shared& s, const Panel& panel, int c0, int c1)
{
    for (int k = panel.K; k <= panel.E; k++) {
        if (s.pivot_rows[k] != k)
            exchangeRowParts<In>(s.a, s.pivot_rows[k], k, c0, c1);
    }
    for (int r = panel.K; r <= panel.E; r += 4) {
        const int last = std::min(r + 3, panel.E);
        eliminateByPivotRows(s.a, r, last, panel.K, r - 1, c0, c1, HeldMultiplier{s.a});
        for (int k = r; k <= last; k++) {
            normaliseRow<In>(s.a, k, s.leads[k], c0, c1);
            eliminateByPivotRows(s.a, k + 1, last, k, k, c0, c1, HeldMultiplier{s.a});
        }
    }
}

// Step 3 for one tile: rows r0.., columns `columns`, by the pivot rows K..E,
// whose multipliers the rows hold in their columns K..E.
void updateTile(Shared& s, const Panel& panel, int r0, Range columns)
{
    eliminateByPivotRows(s.a, r0, std::min(r0 + kTileRows - 1, s.n), panel.K, panel.E, columns.first, columns.last,
                         HeldMultiplier{s.a});
}

// Step 1 of panel p for this thread, if it gets a seat; `seated` is the last
// panel whose seat it has tried for.
void takePanelSeat(Shared& s, int p, int& seated)
{
    seated = p;
    const Panel panel = panelOf(p, s.n);
    const int first_column_tiles = p > 0 ? tileRowBlocks(s.n, panel.K - 1) : 0;
    s.schedule.takeSeat(p, first_column_tiles, [&](PanelSeat& seat) { factorPanel(s, panel, seat); });
}

// The work of one thread, panel after panel: the three steps, each on the
// pieces of it that this thread takes, and between two tiles the next panel.
void eliminateAsTeamMember(Shared& s)
{
    const int n = s.n;
    int seated = -1;
    for (int p = 0; p < s.schedule.panels(); p++) {
        const Panel panel = panelOf(p, n);
        if (seated < p)
            takePanelSeat(s, p, seated);
        if (panel.E == n)
            break;

        // The tiles of the panel before over these columns, which it counts
        // from its own last column.
        const int row_blocks_before = p > 0 ? tileRowBlocks(n, panel.K - 1) : 0;
        const int pieces = piecesOf(n - panel.E, kPivotRowColumns);
        s.schedule.takePivotRowPieces(p, pieces, [&](int piece) {
            const int c0 = panel.E + 1 + piece * kPivotRowColumns;
            if (p > 0)
                s.schedule.waitForTileColumn(p - 1, tileColumnHolding(panel.K - 1, c0), row_blocks_before);
            finishPivotRows(s, panel, c0, std::min(c0 + kPivotRowColumns - 1, n));
            return tileColumnHolding(panel.E, c0);
        });

        s.schedule.takeTiles(
            p, tileRowBlocks(n, panel.E), tileColumns(n, panel.E),
            [&](int column) {
                const Range columns = tileColumnOf(n, panel.E, column);
                return piecesOf(columns.last - columns.first + 1, kPivotRowColumns);
            },
            [&](int row_block, int column) {
                updateTile(s, panel, panel.E + 1 + row_block * kTileRows, tileColumnOf(n, panel.E, column));
            },
            [&](bool first_column_done) {
                if (first_column_done && seated <= p && p + 1 < s.schedule.panels())
                    takePanelSeat(s, p + 1, seated);
            });
    }
}

}  // namespace

int eliminationTeamSize(int n, int threads) { return std::clamp(n / kRowsPerThread, 1, std::max(1, threads)); }

void eliminateBlocked(TMatrix<double>& a, TMatrix<double>& b, int n, int threads, SolveObserver& observer)
{
    assert(n >= 1 && a.getSizeRow() == n && a.getSizeCol() >= n && b.getSizeCol() == 1 && b.getSizeRow() >= n);
    Shared shared(a, b, n, observer);

#pragma omp parallel num_threads(threads)
    {
#pragma omp single
        shared.schedule.start(omp_get_num_threads());
        eliminateAsTeamMember(shared);
    }
}
