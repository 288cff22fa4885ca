// factorLu as one call of dgetrf, on one thread: for a LAPACK with nothing
// else of BLAS (lapacke_over_eigen/).
#include "accuracy/lapack_team.h"
#include "accuracy/lu_factorisation.h"

lapack_int factorLu(int n, double* lu, lapack_int* pivots)
{
    const SerialLapack serial;
    return LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n, n, lu, n, pivots);
}
