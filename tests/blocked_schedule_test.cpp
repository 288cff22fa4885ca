// The blocked elimination's schedule, run over a record of the elements its
// pieces touch instead of the arithmetic: at sizes around every edge of the
// panels, tiles and pieces, each panel touches every element of its part of
// the matrix exactly once, and only after the panel before has touched it
// (the literal order), with one thread and with several.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <omp.h>

#include "solver/blocked_schedule.h"
#include "tests/step_deadline.h"

namespace {

using namespace blocked_schedule;

// For each element of an n x n matrix, the last panel that touched it (-1:
// none yet), and the first touch out of order.
class TouchRecord {
public:
    explicit TouchRecord(int n) : n_(n), last_panel_(static_cast<std::size_t>(n) * static_cast<std::size_t>(n))
    {
        for (auto& panel : last_panel_)
            panel.store(-1, std::memory_order_relaxed);
    }

    // Panel p touches rows x columns: each element must have been touched by
    // panel p - 1 last.
    void touch(int p, Range rows, Range columns, const char* step)
    {
        for (int i = rows.first; i <= rows.last; i++)
            for (int j = columns.first; j <= columns.last; j++) {
                int expected = p - 1;
                if (!at(i, j).compare_exchange_strong(expected, p, std::memory_order_relaxed))
                    fault(step, p, i, j, expected);
            }
    }

    // Panel p is about to read rows x columns: panel p - 1 must be done with
    // them, and panel p not yet there.
    void expectReady(int p, Range rows, Range columns, const char* step)
    {
        for (int i = rows.first; i <= rows.last; i++)
            for (int j = columns.first; j <= columns.last; j++)
                if (const int last = at(i, j).load(std::memory_order_relaxed); last != p - 1)
                    fault(step, p, i, j, last);
    }

    int lastPanel(int i, int j) { return at(i, j).load(std::memory_order_relaxed); }

    std::string firstFault()
    {
        std::lock_guard lock(mutex_);
        return first_fault_;
    }

private:
    std::atomic<int>& at(int i, int j)
    {
        return last_panel_[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(n_)
                           + static_cast<std::size_t>(j - 1)];
    }

    void fault(const char* step, int p, int i, int j, int last)
    {
        std::lock_guard lock(mutex_);
        if (first_fault_.empty())
            first_fault_ = std::string(step) + " of panel " + std::to_string(p) + " at (" + std::to_string(i) + ", "
                + std::to_string(j) + "), last touched by panel " + std::to_string(last);
    }

    int n_;
    std::vector<std::atomic<int>> last_panel_;
    std::mutex mutex_;
    std::string first_fault_;
};

// The work of the schedule as the elements it touches: step 1 a seat's share
// of the rows K..n over the panel's columns, step 2 the pivot rows over its
// columns (and it may exchange any row below with them), step 3 its tile.
struct RecordedWork {
    TouchRecord& record;
    int n;

    void factorPanel(const Panel& panel, PanelSeat& seat)
    {
        record.touch(panel.p, shareOf(panel.K, n, seat.count(), seat.index()), {panel.K, panel.E}, "step 1");
    }
    void finishPivotRows(const Panel& panel, Range columns)
    {
        record.expectReady(panel.p, {panel.E + 1, n}, columns, "step 2");
        record.touch(panel.p, {panel.K, panel.E}, columns, "step 2");
    }
    void updateTile(const Panel& panel, Range rows, Range columns) { record.touch(panel.p, rows, columns, "step 3"); }
};

// Below, at and above each edge: the panels (multiples of kEliminationBlock)
// and the tile rows (multiples of kTileRows) of the first panels, and the
// tile columns (kEliminationBlock, then multiples of kTileColumns, right of
// a panel), for the first three panels; and the smallest sizes.
std::vector<int> edgeSizes()
{
    std::vector<int> sizes = {1, 2, 3};
    for (int edge = kTileRows; edge <= 3 * kEliminationBlock; edge += kTileRows)
        for (int delta : {-1, 0, 1})
            sizes.push_back(edge + delta);
    for (int panel_end : {0, kEliminationBlock, 2 * kEliminationBlock})
        for (int tile_columns : {1, 2})
            for (int delta : {-1, 0, 1})
                sizes.push_back(panel_end + kEliminationBlock + tile_columns * kTileColumns + delta);
    return sizes;
}

const std::vector<int> kEdgeSizes = edgeSizes();

class BlockedSchedule : public testing::TestWithParam<int> {};

TEST_P(BlockedSchedule, TouchesEachElementOncePerPanelInTheLiteralOrder)
{
    const int threads = GetParam();
    for (int n : kEdgeSizes) {
        SCOPED_TRACE("n = " + std::to_string(n) + ", threads = " + std::to_string(threads));
        TouchRecord record(n);
        TeamSchedule schedule = scheduleFor(n);
        RecordedWork work{record, n};
        {
            StepDeadline deadline("the schedule of " + std::to_string(n) + " equations");
            // As many threads as the solver would take.
#pragma omp parallel num_threads(eliminationTeamSize(n, threads))
            {
#pragma omp single
                schedule.start(omp_get_num_threads());
                eliminateAsTeamMember(schedule, n, work);
            }
        }
        ASSERT_EQ(record.firstFault(), "");
        // Element (i, j) is in the part of every panel up to the one of
        // column min(i, j), and of no other.
        int missed = 0;
        for (int i = 1; i <= n; i++)
            for (int j = 1; j <= n; j++)
                if (record.lastPanel(i, j) != (std::min(i, j) - 1) / kEliminationBlock && missed++ == 0)
                    ADD_FAILURE() << "(" << i << ", " << j << ") last touched by panel " << record.lastPanel(i, j);
        ASSERT_EQ(missed, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, BlockedSchedule, testing::Values(1, 2, 3, 8),
                         [](const auto& row) { return std::to_string(row.param); });

}  // namespace
