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
// Done here the same way, with U12 and A22 cut into tiles of kTile columns,
// each a dtrsm and a dgemm of its own on one thread: a column's result does
// not depend on the tile it is in, so the factors are dgetrf's on one
// thread, bit for bit, whatever the team (OpenBLAS's own parallel dgetrf
// shares the work out by the thread count, and its bits follow it).
#include <cblas.h>

#include <algorithm>
#include <cstddef>

#include <omp.h>

#include "accuracy/lapack_team.h"
#include "accuracy/lu_factorisation.h"
#include "accuracy/openblas_buffers.h"

namespace {

// OpenBLAS's block for dgetrf (GEMM_Q on Haswell and Zen). With another the
// factors would still be the same for every team, only not dgetrf's.
constexpr int kPanel = 256;
constexpr int kTile = 256;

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
    lapack_int info = 0;
    for (int j = 0; j < n; j += kPanel) {
        const int jb = std::min(kPanel, n - j);
        {
            const SerialLapack serial;
            const lapack_int panel = LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n - j, jb, at(j, j), n, pivots + j);
            if (panel > 0 && info == 0)
                info = panel + j;
        }
        for (int i = j; i < j + jb; i++)
            pivots[i] += j;
        // The tiles right of the panel first, the next panel's among them
        // at the start; then the panel's exchanges in the columns left of it.
        const int right_tiles = (n - j - jb + kTile - 1) / kTile;
        const int left_tiles = (j + kTile - 1) / kTile;
#pragma omp parallel for schedule(dynamic) num_threads(team)
        for (int t = 0; t < right_tiles + left_tiles; t++) {
            // OpenBLAS on one thread here even in a team of one, which
            // OpenMP does not count as parallel.
            const SerialLapack serial;
            if (t < right_tiles) {
                const int c0 = j + jb + t * kTile;
                const int width = std::min(kTile, n - c0);
                LAPACKE_dlaswp_work(LAPACK_COL_MAJOR, width, at(0, c0), n, j + 1, j + jb, pivots, 1);
                cblas_dtrsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, jb, width, 1.0, at(j, j), n,
                            at(j, c0), n);
                if (j + jb < n)
                    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n - j - jb, width, jb, -1.0, at(j + jb, j),
                                n, at(j, c0), n, 1.0, at(j + jb, c0), n);
            } else {
                const int c0 = (t - right_tiles) * kTile;
                const int width = std::min(kTile, j - c0);
                LAPACKE_dlaswp_work(LAPACK_COL_MAJOR, width, at(0, c0), n, j + 1, j + jb, pivots, 1);
            }
        }
    }
    return info;
}
