// How the threads of the blocked elimination share its work, panel after
// panel. The counters of each panel are its own, so none is ever reset.
//
//   - Step 1, the panel, has one meeting per pivot step: each seat posts
//     that its pivot candidate is ready, the first seat waits for all of them,
//     chooses and posts that the pivot row is ready, for which the others
//     wait: one message each way, where a barrier before the choice and one
//     after it took two rounds of all the seats.
//   - A few threads take the panel, the first to arrive, one seat each. How
//     many is measured panel by panel: when the first seat spends most of the
//     panel waiting for the others (on a machine busy with other work a
//     thread is often waiting for a processor, and all wait for it), the next
//     panel gets half as many; when it hardly waits, twice as many.
//   - Steps 2 and 3 are handed out piece by piece to whichever thread is free,
//     so a thread that loses its processor for a while holds up no one.
//   - There is no meeting of the whole team: each piece waits for what it
//     reads (a piece of step 2 for the panel and for the tiles of the panel
//     before over its columns, a tile for the pieces of step 2 over its
//     columns, the next panel for the first tile column only). A thread that
//     has nothing left to do holds up no one.
//   - The next panel is taken up while the tiles are still being updated: the
//     first tile column is the next panel's columns, and a thread between two
//     tiles takes one of its seats once that column is done, so the panels,
//     which few threads share, are off the path that all the others wait on.
// The threads wait by spinning (spin_wait.h says why).
#ifndef GAUSSCO1_SOLVER_TEAM_SCHEDULE_H
#define GAUSSCO1_SOLVER_TEAM_SCHEDULE_H

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <vector>

#include "solver/spin_wait.h"

// Threads that work on a panel at most. The first panel has as many: the
// whole team arrives there at once, with nothing else to do.
inline constexpr int kPanelThreads = 8;

// With one thread on the panel there is no waiting to measure: every this
// many panels two are tried again.
inline constexpr int kRetryPanels = 4;

// The number of threads for the panel after panel p, which had `seats` of
// them, from the time its first thread waited for the others.
inline int nextSeats(int seats, int max_seats, int p, double waiting, double total)
{
    if (seats > 1 && waiting > 0.5 * total)
        return seats / 2;
    if (seats == 1)
        return (p + 1) % kRetryPanels == 0 ? std::min(2, max_seats) : 1;
    if (waiting < 0.1 * total)
        return std::min(2 * seats, max_seats);
    return seats;
}

// A wait condition: `count` has reached `value` (what it counts is done).
inline auto reaches(const std::atomic<int>& count, int value)
{
    return [&count, value] { return count.load(std::memory_order_acquire) >= value; };
}

// Where the seats of a panel meet at each pivot step k. The steps of all
// panels are numbered 1..n in turn, so nothing is ever reset: a seat that
// sat at no earlier panel shows an earlier step than the one awaited.
struct PanelMeeting {
    struct alignas(64) Posted {
        std::atomic<int> step{0};
    };
    Posted ready[kPanelThreads];             // by each seat: its candidate for this step
    alignas(64) std::atomic<int> chosen{0};  // by the first seat: the pivot row
};

// One thread's seat at one panel.
class PanelSeat {
public:
    int index() const { return index_; }
    int count() const { return count_; }
    bool first() const { return index_ == 0; }

    // Step k's meeting, once this seat's candidate is in place: the first
    // seat waits for the others' (its waiting is timed) and calls choose();
    // the others wait until it has. What each wrote before is visible to all
    // after.
    template <class Choose>
    void meet(int k, Choose choose)
    {
        if (!first()) {
            meeting_.ready[index_].step.store(k, std::memory_order_release);
            spinUntil(reaches(meeting_.chosen, k));
            return;
        }
        const Clock::time_point before = Clock::now();
        for (int other = 1; other < count_; other++)
            spinUntil(reaches(meeting_.ready[other].step, k));
        waiting_ += Clock::now() - before;
        choose();
        meeting_.chosen.store(k, std::memory_order_release);
    }

private:
    friend class TeamSchedule;
    using Clock = std::chrono::steady_clock;

    PanelSeat(PanelMeeting& meeting, int index, int count) : meeting_(meeting), index_(index), count_(count) {}

    PanelMeeting& meeting_;
    int index_;
    int count_;
    Clock::time_point start_ = Clock::now();
    Clock::duration waiting_{};
};

class TeamSchedule {
public:
    // `tile_columns`: the most tile columns of any panel's step 3.
    TeamSchedule(int panels, int tile_columns)
        : counters_(static_cast<std::size_t>(panels)), tile_columns_(tile_columns),
          pieces_done_(static_cast<std::size_t>(panels) * static_cast<std::size_t>(tile_columns)),
          tiles_done_(pieces_done_.size())
    {
    }

    int panels() const { return static_cast<int>(counters_.size()); }

    // Once, by one thread of the team of `team`, before any work.
    void start(int team)
    {
        max_seats_ = std::min(team, kPanelThreads);
        counters_[0].seats = max_seats_;
    }

    // Step 1 of panel p. A thread that gets one of its seats waits until the
    // `first_column_tiles` tiles of the first tile column of panel p - 1 are
    // done and calls factor(seat); the others go on at once. Each thread
    // comes here once for every panel.
    template <class Factor>
    void takeSeat(int p, int first_column_tiles, Factor factor)
    {
        // The number of seats is known once the panel before is.
        if (p > 0)
            waitForPanel(p - 1);
        PanelCounters& here = counters_[p];
        const int index = here.seats_taken.fetch_add(1, std::memory_order_relaxed);
        if (index >= here.seats)
            return;
        if (p > 0)
            waitForTileColumn(p - 1, 0, first_column_tiles);
        PanelSeat seat(meeting_, index, here.seats);
        factor(seat);
        if (seat.first() && p + 1 < panels())
            seatNextPanel(p, seat);
        here.seats_done.fetch_add(1, std::memory_order_release);
    }

    // Step 2 of panel p: calls finish(piece) for each of its `pieces` pieces
    // that this thread takes, once the panel is done; finish returns the
    // tile column of step 3 that the piece lies under.
    template <class Finish>
    void takePivotRowPieces(int p, int pieces, Finish finish)
    {
        PanelCounters& here = counters_[p];
        for (int piece; (piece = here.pivot_row_pieces_taken.fetch_add(1, std::memory_order_relaxed)) < pieces;) {
            waitForPanel(p);
            const int column = finish(piece);
            piecesDone(p, column).fetch_add(1, std::memory_order_release);
        }
    }

    // Step 3 of panel p: calls update(row_block, column) for each tile that
    // this thread takes, down each of the `columns` tile columns of
    // `row_blocks` tiles in turn, once the piecesUnder(column) pieces of
    // step 2 under the tile's column are done. Before each tile, calls
    // between(first_column_done).
    template <class PiecesUnder, class Update, class Between>
    void takeTiles(int p, int row_blocks, int columns, PiecesUnder piecesUnder, Update update, Between between)
    {
        PanelCounters& here = counters_[p];
        const int tiles = row_blocks * columns;
        for (;;) {
            between(reaches(tilesDone(p, 0), row_blocks)());
            const int tile = here.tiles_taken.fetch_add(1, std::memory_order_relaxed);
            if (tile >= tiles)
                break;
            const int column = tile / row_blocks;
            spinUntil(reaches(piecesDone(p, column), piecesUnder(column)));
            update(tile % row_blocks, column);
            tilesDone(p, column).fetch_add(1, std::memory_order_release);
        }
    }

    // Waits until the `row_blocks` tiles of tile column `column` of panel p
    // are done.
    void waitForTileColumn(int p, int column, int row_blocks) { spinUntil(reaches(tilesDone(p, column), row_blocks)); }

private:
    // Seats at the panel, then pieces of steps 2 and 3, taken and done.
    struct alignas(64) PanelCounters {
        std::atomic<int> seats_taken{0};
        std::atomic<int> seats_done{0};
        std::atomic<int> pivot_row_pieces_taken{0};
        std::atomic<int> tiles_taken{0};
        int seats = 1;  // set before the panel starts
    };

    void waitForPanel(int p) { spinUntil(reaches(counters_[p].seats_done, counters_[p].seats)); }

    // The pieces of step 2 of panel p over its tile column `column` that are done.
    std::atomic<int>& piecesDone(int p, int column)
    {
        return pieces_done_[static_cast<std::size_t>(p) * static_cast<std::size_t>(tile_columns_)
                            + static_cast<std::size_t>(column)];
    }

    // The tiles of panel p in its tile column `column` that are done.
    std::atomic<int>& tilesDone(int p, int column)
    {
        return tiles_done_[static_cast<std::size_t>(p) * static_cast<std::size_t>(tile_columns_)
                           + static_cast<std::size_t>(column)];
    }

    // By the first seat of panel p at its end, before the panel counts as
    // done: the seats of the next panel, from the time spent waiting at this
    // one.
    void seatNextPanel(int p, const PanelSeat& seat)
    {
        using Seconds = std::chrono::duration<double>;
        const double total = Seconds(PanelSeat::Clock::now() - seat.start_).count();
        const int next = nextSeats(seat.count(), max_seats_, p, Seconds(seat.waiting_).count(), total);
        counters_[p + 1].seats = next;
    }

    std::vector<PanelCounters> counters_;
    int tile_columns_;
    std::vector<std::atomic<int>> pieces_done_;
    std::vector<std::atomic<int>> tiles_done_;
    PanelMeeting meeting_;
    int max_seats_ = 1;
};

#endif
