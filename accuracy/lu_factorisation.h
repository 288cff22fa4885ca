// dgetrf's LU factorisation (partial pivoting) of the n x n column-major
// matrix lu, in place: L below the diagonal, U on and above it, the 1-based
// pivot rows in `pivots`. Returns 0, or the first (1-based) column whose
// pivot came out exactly zero. The factors are the same, bit for bit, for
// every OpenMP count of the calling thread, which it runs on where the
// library allows. NaNs are factored as they come (LAPACKE's _work entry
// points; the plain ones would scan for them and refuse).
#ifndef GAUSSCO1_ACCURACY_LU_FACTORISATION_H
#define GAUSSCO1_ACCURACY_LU_FACTORISATION_H

#include <lapacke.h>

lapack_int factorLu(int n, double* lu, lapack_int* pivots);

#endif
