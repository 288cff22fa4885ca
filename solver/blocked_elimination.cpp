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
// prints, exchanges and normalises. team_schedule.h hands out the work, and
// blocked_schedule.h says where each piece of it lies.
#include "solver/blocked_elimination.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

#include <omp.h>

#include "base/extended_precision.h"
#include "solver/blocked_schedule.h"
#include "solver/elimination_kernels.h"
#include "solver/team_schedule.h"

namespace {

using In = KnownInRange;
using namespace blocked_schedule;

// Fewer rows than this per thread do not pay for the synchronisation.
constexpr int kRowsPerThread = 16;

struct alignas(64) SlotCandidate {
    PivotCandidate best;
};

// What the threads of one elimination share.
struct Shared {
    Shared(TMatrix<double>& a_, TMatrix<double>& b_, int n_, SolveObserver& observer_)
        : a(a_), b(b_), n(n_), observer(observer_), leads(n_ + 1), pivot_rows(n_ + 1), candidates(kPanelThreads),
          schedule(scheduleFor(n_))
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
void finishPivotRows(Shared& s, const Panel& panel, Range columns)
{
    const int c0 = columns.first;
    const int c1 = columns.last;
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

// Step 3 for one tile, by the pivot rows K..E, whose multipliers the rows
// hold in their columns K..E.
void updateTile(Shared& s, const Panel& panel, Range rows, Range columns)
{
    eliminateByPivotRows(s.a, rows.first, rows.last, panel.K, panel.E, columns.first, columns.last,
                         HeldMultiplier{s.a});
}

// The three steps on the matrix, for the schedule.
struct Work {
    Shared& s;
    void factorPanel(const Panel& panel, PanelSeat& seat) { ::factorPanel(s, panel, seat); }
    void finishPivotRows(const Panel& panel, Range columns) { ::finishPivotRows(s, panel, columns); }
    void updateTile(const Panel& panel, Range rows, Range columns) { ::updateTile(s, panel, rows, columns); }
};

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
        Work work{shared};
        eliminateAsTeamMember(shared.schedule, n, work);
    }
}
