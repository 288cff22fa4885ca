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
//     first to arrive, each a fixed share of its rows. How many is measured
//     panel by panel: when the first of them spends most of the panel waiting
//     for the others (on a machine busy with other work a thread is often
//     waiting for a processor, and all wait for it), the next panel gets half
//     as many; when it hardly waits, twice as many. The pivot search is made
//     by each over its rows and folded in row order by the first, which also
//     prints, exchanges and normalises.
//   - Steps 2 and 3 are handed out piece by piece to whichever thread is free,
//     so a thread that loses its processor for a while holds up no one.
//   - There is no meeting of the whole team: each piece waits for what it
//     reads (a piece of step 2 for the panel, a tile for the pieces of step 2
//     over its columns, the next panel for every tile, since its exchanges
//     move whole rows). A thread that has nothing left to do holds up no one.
// The threads wait by spinning (spin_barrier.h says why).
#include "blocked_elimination.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include <omp.h>

#include "elimination_kernels.h"
#include "extended_precision.h"
#include "solve_progress.h"
#include "spin_barrier.h"

namespace {

using In = KnownInRange;

// Threads that work on a panel: at most, and at the first panel.
constexpr int kPanelThreads = 8;
constexpr int kFirstPanelThreads = 4;

// With one thread on the panel there is no waiting to measure: every this
// many panels two are tried again.
constexpr int kRetryPanels = 4;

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

// Hands out the work of one panel and counts what is done: seats at the
// panel, then pieces of steps 2 and 3. Each panel has its own, so none is
// ever reset.
struct alignas(64) PanelCounters {
    std::atomic<int> seats_taken{0};
    std::atomic<int> seats_done{0};
    std::atomic<int> pivot_row_pieces_taken{0};
    std::atomic<int> tiles_taken{0};
    std::atomic<int> tiles_done{0};
    int seats = 1;  // set before the panel starts
};

// Pieces of step 2 under one tile column.
constexpr int kPiecesPerTileColumn = kTileColumns / kPivotRowColumns;
static_assert(kTileColumns % kPivotRowColumns == 0);

int piecesOf(int columns, int width)
{
    return (columns + width - 1) / width;
}

// What the threads of one elimination share.
struct Shared {
    Shared(TMatrix<double>& a_, TMatrix<double>& b_, int n_)
        : a(a_), b(b_), n(n_), leads(n_ + 1), candidates(kPanelThreads),
          counters(piecesOf(n_, kEliminationBlock)), tile_columns(piecesOf(n_, kTileColumns)),
          pieces_done(counters.size() * tile_columns)
    {
    }

    TMatrix<double>& a;
    TMatrix<double>& b;
    int n;
    std::vector<double> leads;
    std::vector<SlotCandidate> candidates;
    std::vector<PanelCounters> counters;
    // For panel p and tile column c, at p * tile_columns + c: the pieces of
    // step 2 under it that are done.
    int tile_columns;
    std::vector<std::atomic<int>> pieces_done;
    // Panel p meets at panel[p % 2], so that the count of the next one can be
    // set while this one is in use.
    SpinBarrier panel[2];
    int max_seats = 1;
};

using Clock = std::chrono::steady_clock;

// The number of threads for the panel after panel p, which had `seats` of
// them, from the time its first thread waited for the others.
int nextSeats(int seats, int max_seats, int p, double waiting, double total)
{
    if (seats > 1 && waiting > 0.5 * total)
        return seats / 2;
    if (seats == 1)
        return (p + 1) % kRetryPanels == 0 ? std::min(2, max_seats) : 1;
    if (waiting < 0.1 * total)
        return std::min(2 * seats, max_seats);
    return seats;
}

// Step 1 of panel p for the seat `seat`: its share of the rows K..n, the
// first seat also choosing the pivots and the number of seats of the next
// panel.
void factorPanel(Shared& s, int p, int K, int E, int seat)
{
    TMatrix<double>& a = s.a;
    TMatrix<double>& b = s.b;
    const int seats = s.counters[p].seats;
    SpinBarrier& panel = s.panel[p % 2];
    const Range rows = shareOf(K, s.n, seats, seat);
    const Clock::time_point start = Clock::now();
    Clock::duration waiting{};
    auto meet = [&] {
        if (seat != 0) {
            panel.wait();
            return;
        }
        Clock::time_point before = Clock::now();
        panel.wait();
        waiting += Clock::now() - before;
    };
    if (seat == 0)
        setSolveStep(K, s.n);
    for (int k = K; k <= E; k++) {
        PivotCandidate mine;
        scanPivotColumn<In>(a, k, std::max(rows.first, k), rows.last, mine);
        s.candidates[seat].best = mine;
        meet();
        if (seat == 0) {
            PivotCandidate best;
            for (int other = 0; other < seats; other++)
                mergePivotCandidate(best, s.candidates[other].best);
            takePivot(a, b, k, best);
            double lead = In::at(a, k, k);
            s.leads[k] = lead;
            normaliseRow<In>(a, k, lead, k, E);
            In::at(b, k) = static_cast<extended>(In::at(b, k)) / lead;
        }
        meet();
        // Each multiplier is formed when its row's update is due, kept in
        // the row's column k and applied to the right-hand side at once.
        eliminateByPivotRows(a, std::max(rows.first, k + 1), rows.last, k, k, k + 1, E, [&a, &b](int row, int step) {
            double a_div_lead = multiplierOf<In>(a, row, step);
            In::at(a, row, step) = a_div_lead;
            eliminateInColumn<In>(b, row, step, a_div_lead);
            return a_div_lead;
        });
    }
    if (seat == 0 && p + 1 < static_cast<int>(s.counters.size())) {
        const double total = std::chrono::duration<double>(Clock::now() - start).count();
        const int next = nextSeats(seats, s.max_seats, p, std::chrono::duration<double>(waiting).count(), total);
        s.counters[p + 1].seats = next;
        s.panel[(p + 1) % 2].setCount(next);
    }
}

// Step 2 for the columns c0..c1: the pivot rows, top down, each normalised
// once the rows above it have updated it, then updating the rows below it.
void finishPivotRows(TMatrix<double>& a, const std::vector<double>& leads, int K, int E, int c0, int c1)
{
    for (int k = K; k <= E; k++) {
        normaliseRow<In>(a, k, leads[k], c0, c1);
        eliminateByPivotRows(a, k + 1, E, k, k, c0, c1, HeldMultiplier{a});
    }
}

// The work of one thread, panel after panel.
void eliminateAsTeamMember(Shared& s)
{
    const int n = s.n;
    const int panels = static_cast<int>(s.counters.size());
    auto reaches = [](const std::atomic<int>& count, int value) {
        return [&count, value] { return count.load(std::memory_order_acquire) >= value; };
    };
    for (int p = 0; p < panels; p++) {
        const int K = 1 + p * kEliminationBlock;
        const int E = std::min(K + kEliminationBlock - 1, n);
        PanelCounters& counters = s.counters[p];

        // 1. The panel, once every tile of the panel before is done; the
        // number of seats is known once that panel is.
        if (p > 0) {
            PanelCounters& before = s.counters[p - 1];
            spinUntil(reaches(before.seats_done, before.seats));
        }
        int seat = counters.seats_taken.fetch_add(1, std::memory_order_relaxed);
        if (seat < counters.seats) {
            if (p > 0) {
                PanelCounters& before = s.counters[p - 1];
                const int tiles = piecesOf(n - K + 1, kTileRows) * piecesOf(n - K + 1, kTileColumns);
                spinUntil(reaches(before.tiles_done, tiles));
            }
            factorPanel(s, p, K, E, seat);
            counters.seats_done.fetch_add(1, std::memory_order_release);
        }
        if (E == n)
            break;

        // 2. The pivot rows right of the panel, a column piece at a time.
        const int pieces = piecesOf(n - E, kPivotRowColumns);
        std::atomic<int>* pieces_done = &s.pieces_done[static_cast<std::size_t>(p) * s.tile_columns];
        for (int piece; (piece = counters.pivot_row_pieces_taken.fetch_add(1, std::memory_order_relaxed)) < pieces;) {
            spinUntil(reaches(counters.seats_done, counters.seats));
            int c0 = E + 1 + piece * kPivotRowColumns;
            finishPivotRows(s.a, s.leads, K, E, c0, std::min(c0 + kPivotRowColumns - 1, n));
            pieces_done[piece / kPiecesPerTileColumn].fetch_add(1, std::memory_order_release);
        }

        // 3. The rest, a tile at a time, down each tile column in turn.
        const int row_blocks = piecesOf(n - E, kTileRows);
        const int tiles = row_blocks * piecesOf(n - E, kTileColumns);
        for (int tile; (tile = counters.tiles_taken.fetch_add(1, std::memory_order_relaxed)) < tiles;) {
            const int column = tile / row_blocks;
            const int under = std::min(kPiecesPerTileColumn, pieces - column * kPiecesPerTileColumn);
            spinUntil(reaches(pieces_done[column], under));
            int c0 = E + 1 + column * kTileColumns;
            int r0 = E + 1 + (tile % row_blocks) * kTileRows;
            eliminateByPivotRows(s.a, r0, std::min(r0 + kTileRows - 1, n), K, E, c0, std::min(c0 + kTileColumns - 1, n),
                                 HeldMultiplier{s.a});
            counters.tiles_done.fetch_add(1, std::memory_order_release);
        }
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
            shared.max_seats = std::min(team, kPanelThreads);
            shared.counters[0].seats = std::min(team, kFirstPanelThreads);
            shared.panel[0].setCount(shared.counters[0].seats);
        }
        eliminateAsTeamMember(shared);
    }
}
