// Where the blocked elimination's pieces of work lie and in which order a
// thread of the team takes them, apart from what each piece computes
// (blocked_elimination.cpp): the panels of pivot columns, the pieces of the
// pivot rows (step 2) and the tiles of the rest (step 3). A test runs the
// same schedule over a record of the elements each piece touches.
#ifndef GAUSSCO1_SOLVER_BLOCKED_SCHEDULE_H
#define GAUSSCO1_SOLVER_BLOCKED_SCHEDULE_H

#include <algorithm>

#include "solver/blocked_elimination.h"
#include "solver/team_schedule.h"

namespace blocked_schedule {

// Columns of one tile of step 3: four rows of this many doubles plus a
// pivot-row slice stay in the first-level cache; the panel's pivot rows over
// these columns (kEliminationBlock x kTileColumns) in the second level.
inline constexpr int kTileColumns = 256;

// Rows of one tile of step 3.
inline constexpr int kTileRows = 32;

// Columns of one piece of step 2: small, so that its few rows make enough
// pieces for every thread; as wide as a panel, so that the first tile column
// is one piece.
inline constexpr int kPivotRowColumns = kEliminationBlock;

// Each piece of step 2 lies under one tile column.
static_assert(kTileColumns % kPivotRowColumns == 0);

inline int piecesOf(int columns, int width) { return (columns + width - 1) / width; }

struct Range {
    int first;
    int last;
};

// Part `part` of `parts` contiguous, nearly equal shares of first..last.
inline Range shareOf(int first, int last, int parts, int part)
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

inline Panel panelOf(int p, int n)
{
    const int K = 1 + p * kEliminationBlock;
    return {p, K, std::min(K + kEliminationBlock - 1, n)};
}

// Tiles of step 3 of a panel whose last column is E: rows and columns E+1..n.
// The first tile column is the next panel's columns, so that the next panel
// can start once they alone are done; the others are kTileColumns wide.
inline int tileRowBlocks(int n, int E) { return piecesOf(n - E, kTileRows); }

inline int tileColumns(int n, int E)
{
    return n <= E ? 0 : 1 + piecesOf(std::max(0, n - E - kEliminationBlock), kTileColumns);
}

inline Range tileRowsOf(int n, int E, int row_block)
{
    const int first = E + 1 + row_block * kTileRows;
    return {first, std::min(first + kTileRows - 1, n)};
}

inline Range tileColumnOf(int n, int E, int column)
{
    if (column == 0)
        return {E + 1, std::min(E + kEliminationBlock, n)};
    const int first = E + 1 + kEliminationBlock + (column - 1) * kTileColumns;
    return {first, std::min(first + kTileColumns - 1, n)};
}

// The tile column of a panel whose last column is E that holds column c > E.
inline int tileColumnHolding(int E, int c)
{
    const int offset = c - E - 1;
    return offset < kEliminationBlock ? 0 : 1 + (offset - kEliminationBlock) / kTileColumns;
}

// The pieces of step 2 of a panel whose last column is E, and the columns of
// each.
inline int pivotRowPieces(int n, int E) { return piecesOf(n - E, kPivotRowColumns); }

inline Range pivotRowPieceOf(int n, int E, int piece)
{
    const int first = E + 1 + piece * kPivotRowColumns;
    return {first, std::min(first + kPivotRowColumns - 1, n)};
}

// The pieces of step 2 that lie under tile column `column`.
inline int pivotRowPiecesUnder(int n, int E, int column)
{
    const Range columns = tileColumnOf(n, E, column);
    return piecesOf(columns.last - columns.first + 1, kPivotRowColumns);
}

// The schedule of an elimination of n steps.
inline TeamSchedule scheduleFor(int n) { return TeamSchedule(piecesOf(n, kEliminationBlock), tileColumns(n, 0)); }

// Step 1 of panel p for this thread, if it gets a seat; `seated` is the last
// panel whose seat it has tried for.
template <class Work>
void takePanelSeat(TeamSchedule& schedule, int n, Work& work, int p, int& seated)
{
    seated = p;
    const Panel panel = panelOf(p, n);
    const int first_column_tiles = p > 0 ? tileRowBlocks(n, panel.K - 1) : 0;
    schedule.takeSeat(p, first_column_tiles, [&](PanelSeat& seat) { work.factorPanel(panel, seat); });
}

// The work of one thread of the team, panel after panel: the three steps,
// each on the pieces of it that this thread takes, and between two tiles the
// next panel. Work has
//   factorPanel(const Panel&, PanelSeat&)            step 1, one seat
//   finishPivotRows(const Panel&, Range columns)     step 2, one piece
//   updateTile(const Panel&, Range rows, Range columns)  step 3, one tile
template <class Work>
void eliminateAsTeamMember(TeamSchedule& schedule, int n, Work& work)
{
    int seated = -1;
    for (int p = 0; p < schedule.panels(); p++) {
        const Panel panel = panelOf(p, n);
        if (seated < p)
            takePanelSeat(schedule, n, work, p, seated);
        if (panel.E == n)
            break;

        // The tiles of the panel before over these columns, which it counts
        // from its own last column.
        const int row_blocks_before = p > 0 ? tileRowBlocks(n, panel.K - 1) : 0;
        schedule.takePivotRowPieces(p, pivotRowPieces(n, panel.E), [&](int piece) {
            const Range columns = pivotRowPieceOf(n, panel.E, piece);
            if (p > 0)
                schedule.waitForTileColumn(p - 1, tileColumnHolding(panel.K - 1, columns.first), row_blocks_before);
            work.finishPivotRows(panel, columns);
            return tileColumnHolding(panel.E, columns.first);
        });

        schedule.takeTiles(
            p, tileRowBlocks(n, panel.E), tileColumns(n, panel.E),
            [&](int column) { return pivotRowPiecesUnder(n, panel.E, column); },
            [&](int row_block, int column) {
                work.updateTile(panel, tileRowsOf(n, panel.E, row_block), tileColumnOf(n, panel.E, column));
            },
            [&](bool first_column_done) {
                if (first_column_done && seated <= p && p + 1 < schedule.panels())
                    takePanelSeat(schedule, n, work, p + 1, seated);
            });
    }
}

}  // namespace blocked_schedule

#endif
