// The six LAPACKE entry points that the accuracy library calls, for the
// Windows build, where no LAPACK is at hand: the same declarations and the
// same meaning as LAPACKE's for column-major data (lapacke_over_eigen.cpp
// computes them with Eigen). A row-major call is refused with -1.
#ifndef GAUSSCO1_ACCURACY_LAPACKE_OVER_EIGEN_LAPACKE_H
#define GAUSSCO1_ACCURACY_LAPACKE_OVER_EIGEN_LAPACKE_H

using lapack_int = int;

constexpr int LAPACK_ROW_MAJOR = 101;
constexpr int LAPACK_COL_MAJOR = 102;

// LU with partial pivoting, ipiv's row interchanges 1-based as LAPACK's;
// info i > 0: U(i,i) is exactly zero.
lapack_int LAPACKE_dgetrf_work(int layout, lapack_int m, lapack_int n, double* a, lapack_int lda, lapack_int* ipiv);
// Solves A X = B (trans 'N') or A^T X = B ('T') with dgetrf's factors.
lapack_int LAPACKE_dgetrs_work(int layout, char trans, lapack_int n, lapack_int nrhs, const double* a, lapack_int lda,
                               const lapack_int* ipiv, double* b, lapack_int ldb);
// The Hager-Higham estimate of 1 / (anorm * ||A^-1||_1) (norm '1' or 'O').
lapack_int LAPACKE_dgecon_work(int layout, char norm, lapack_int n, const double* a, lapack_int lda, double anorm,
                               double* rcond, double* work, lapack_int* iwork);
// Householder QR: R on and above the diagonal, the reflectors' vectors
// below it and their factors in tau, H = I - tau v v^T with v(0) = 1.
lapack_int LAPACKE_dgeqrf_work(int layout, lapack_int m, lapack_int n, double* a, lapack_int lda, double* tau,
                               double* work, lapack_int lwork);
// C := Q C or Q^T C (side 'L', trans 'N' or 'T') with dgeqrf's reflectors.
lapack_int LAPACKE_dormqr_work(int layout, char side, char trans, lapack_int m, lapack_int n, lapack_int k,
                               const double* a, lapack_int lda, const double* tau, double* c, lapack_int ldc,
                               double* work, lapack_int lwork);
// Solves the upper ('U') or lower ('L') triangle of A, not transposed, with
// its own diagonal; info i > 0: A(i,i) is exactly zero.
lapack_int LAPACKE_dtrtrs_work(int layout, char uplo, char trans, char diag, lapack_int n, lapack_int nrhs,
                               const double* a, lapack_int lda, double* b, lapack_int ldb);

#endif
