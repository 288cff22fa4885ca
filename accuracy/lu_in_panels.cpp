// factorLu over OpenBLAS: dgetrf's own blocked algorithm, with the updates
// shared out among the calling thread's OpenMP team.
//
// OpenBLAS's dgetrf on one thread factors A in panels of kPanel columns:
// each panel by a dgetrf of its own, then the panel's row exchanges, a
// triangular solve for the rows of U beside it and a product for the rest:
//
//            j    j+jb
//      +----+----+---------------+
//      | done                    |
//      |    +----+---------------+ j
//      |    | L11| U12 (dtrsm)   |
//      |    +----+---------------+ j+jb
//      |    | L21| A22 -= L21 U12|
//      |    |    |   (dgemm)     |
//      +----+----+---------------+
//
// Done here the same way, with U12 and A22 cut into tiles of whole kTile
// columns, each a dtrsm and a dgemm of its own on one thread: a column's
// result does not depend on the tile it is in (kTile is a whole number of
// OpenBLAS's column blocks, and the last tile ends where A does), so the
// factors are dgetrf's on one thread, bit for bit, whatever the team
// (OpenBLAS's own parallel dgetrf shares the work out by the thread count,
// and its bits follow it). The next panel's tiles go first, and the thread
// that finishes the last of them factors that panel while the others update
// the rest.
#include <cblas.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

#include <omp.h>

#include "accuracy/lapack_team.h"
#include "accuracy/lu_factorisation.h"
#include "accuracy/openblas_buffers.h"

namespace {

// OpenBLAS's block for dgetrf (GEMM_Q on Haswell and Zen). With another the
// factors would still be the same for every team, only not dgetrf's.
constexpr int kPanel = 256;
constexpr int kTile = 64;

// Each thread of the team that calls OpenBLAS at once with the others maps a
// buffer of its own, once: no more threads than the address space has room
// for, beside `reserve` bytes for the work after the factorisation.
int teamWithRoom(int threads, std::size_t reserve)
{
    int team = std::max(1, threads);
    while (team > 1 && !addressSpaceFor(static_cast<std::size_t>(team - 1) * kOpenBlasBufferBytes + reserve))
        team--;
    return team;
}

// The tiles of `columns` for a team: a multiple of kTile, about four for
// each thread, or all of them in one for a team of one (each tile packs L21
// anew, so fewer are cheaper where they need not be shared out).
int tileWidth(int columns, int team)
{
    const int tiles = team == 1 ? 1 : 4 * team;
    const int width = (columns + tiles - 1) / tiles;
    return std::max(kTile, (width + kTile - 1) / kTile * kTile);
}

// The panel of columns j .. j+jb-1, rows j .. n-1, by dgetrf on this
// thread; its pivots made rows of A. The zero-pivot column of A, or 0.
lapack_int factorPanel(int n, double* lu, lapack_int* pivots, int j)
{
    const int jb = std::min(kPanel, n - j);
    const SerialLapack serial;
    const lapack_int info =
        LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n - j, jb, lu + static_cast<std::size_t>(j) * n + j, n, pivots + j);
    for (int i = j; i < j + jb; i++)
        pivots[i] += j;
    return info > 0 ? info + j : 0;
}

}  // namespace

lapack_int factorLu(int n, double* lu, lapack_int* pivots)
{
    const std::size_t stride = static_cast<std::size_t>(n);
    auto at = [&](int row, int column) { return lu + static_cast<std::size_t>(column) * stride + row; };
    // Below two panels dgetrf's own blocks are smaller than kPanel.
    if (n < 2 * kPanel) {
        const SerialLapack serial;
        return LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n, n, lu, n, pivots);
    }
    const int team = teamWithRoom(omp_get_max_threads(), stride * stride * sizeof(double));
    std::vector<lapack_int> zero_pivots(static_cast<std::size_t>((n + kPanel - 1) / kPanel));
    zero_pivots[0] = factorPanel(n, lu, pivots, 0);
    for (int j = 0; j < n; j += kPanel) {
        const int jb = std::min(kPanel, n - j);
        const int next = j + jb;
        const int tile = tileWidth(n - next, team);
        const int next_tiles = (std::min(kPanel, n - next) + tile - 1) / tile;
        const int right_tiles = (n - next + tile - 1) / tile;
        const int left_tiles = (j + kTile - 1) / kTile;
        std::atomic<int> next_updated{0};
#pragma omp parallel for schedule(dynamic) num_threads(team)
        for (int t = 0; t < right_tiles + left_tiles; t++) {
            // OpenBLAS on one thread here even in a team of one, which
            // OpenMP does not count as parallel.
            const SerialLapack serial;
            if (t < right_tiles) {
                const int c0 = next + t * tile;
                const int width = std::min(tile, n - c0);
                LAPACKE_dlaswp_work(LAPACK_COL_MAJOR, width, at(0, c0), n, j + 1, j + jb, pivots, 1);
                cblas_dtrsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, jb, width, 1.0, at(j, j), n,
                            at(j, c0), n);
                cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n - next, width, jb, -1.0, at(next, j), n,
                            at(j, c0), n, 1.0, at(next, c0), n);
                // The last of the next panel's tiles sees the others' updates
                // (acquire and release) and factors it.
                if (t < next_tiles && next_updated.fetch_add(1, std::memory_order_acq_rel) + 1 == next_tiles)
                    zero_pivots[static_cast<std::size_t>(next / kPanel)] = factorPanel(n, lu, pivots, next);
            } else {
                const int c0 = (t - right_tiles) * kTile;
                const int width = std::min(kTile, j - c0);
                LAPACKE_dlaswp_work(LAPACK_COL_MAJOR, width, at(0, c0), n, j + 1, j + jb, pivots, 1);
            }
        }
    }
    for (lapack_int column : zero_pivots)
        if (column != 0)
            return column;
    return 0;
}
