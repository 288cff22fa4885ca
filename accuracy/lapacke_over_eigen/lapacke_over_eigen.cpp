// LAPACK's meaning over Eigen's PartialPivLU, HouseholderQR and condition
// estimate, for the Windows build. Eigen runs on one thread here, as LAPACK
// does in the accuracy library, so that the factors follow no thread count.
#define EIGEN_DONT_PARALLELIZE
#include "accuracy/lapacke_over_eigen/lapacke.h"

#include <Eigen/Core>
#include <Eigen/Householder>
#include <Eigen/LU>
#include <Eigen/QR>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace {

using Matrix = Eigen::Map<Eigen::MatrixXd, 0, Eigen::OuterStride<>>;
using ConstMatrix = Eigen::Map<const Eigen::MatrixXd, 0, Eigen::OuterStride<>>;

Matrix matrix(double* a, lapack_int rows, lapack_int cols, lapack_int ld)
{
    return Matrix(a, rows, cols, Eigen::OuterStride<>(ld));
}

ConstMatrix matrix(const double* a, lapack_int rows, lapack_int cols, lapack_int ld)
{
    return ConstMatrix(a, rows, cols, Eigen::OuterStride<>(ld));
}

// The first exactly zero diagonal element, 1-based; 0 where there is none.
lapack_int firstZeroDiagonal(const ConstMatrix& a)
{
    for (Eigen::Index k = 0; k < std::min(a.rows(), a.cols()); k++)
        if (a(k, k) == 0.0)
            return static_cast<lapack_int>(k + 1);
    return 0;
}

// The rows of b interchanged as ipiv says, first to last, or last to first
// for the inverse.
template <typename Rows>
void interchange(Rows&& b, const lapack_int* ipiv, bool inverse)
{
    const Eigen::Index n = b.rows();
    for (Eigen::Index s = 0; s < n; s++) {
        const Eigen::Index i = inverse ? n - 1 - s : s;
        const Eigen::Index j = ipiv[i] - 1;
        if (j != i)
            b.row(i).swap(b.row(j));
    }
}

// A = P^T L U solved: A x = b is L U x = P b, A^T x = b is U^T L^T P x = b.
template <typename Rows>
void luSolve(const ConstMatrix& lu, const lapack_int* ipiv, bool transposed, Rows&& b)
{
    if (!transposed) {
        interchange(b, ipiv, false);
        lu.triangularView<Eigen::UnitLower>().solveInPlace(b);
        lu.triangularView<Eigen::Upper>().solveInPlace(b);
    } else {
        lu.transpose().triangularView<Eigen::Lower>().solveInPlace(b);
        lu.transpose().triangularView<Eigen::UnitUpper>().solveInPlace(b);
        interchange(b, ipiv, true);
    }
}

// dgetrf's factors as the decomposition that Eigen's estimator of
// ||A^-1||_1 asks for: solve() and adjoint().solve().
class LuSolves {
public:
    using MatrixType = Eigen::MatrixXd;
    using Scalar = double;
    using RealScalar = double;

    LuSolves(const ConstMatrix& lu, const lapack_int* ipiv, bool transposed)
        : lu_(lu), ipiv_(ipiv), transposed_(transposed)
    {
    }
    Eigen::Index rows() const { return lu_.rows(); }
    Eigen::Index cols() const { return lu_.cols(); }
    LuSolves adjoint() const { return LuSolves(lu_, ipiv_, !transposed_); }
    Eigen::VectorXd solve(const Eigen::VectorXd& b) const
    {
        Eigen::VectorXd x = b;
        luSolve(lu_, ipiv_, transposed_, x);
        return x;
    }

private:
    ConstMatrix lu_;
    const lapack_int* ipiv_;
    bool transposed_;
};

}  // namespace

lapack_int LAPACKE_dgetrf_work(int layout, lapack_int m, lapack_int n, double* a, lapack_int lda, lapack_int* ipiv)
{
    if (layout != LAPACK_COL_MAJOR || m != n)
        return -1;
    if (n == 0)
        return 0;
    Eigen::Ref<Eigen::MatrixXd, 0, Eigen::OuterStride<>> in_place = matrix(a, m, n, lda);
    const Eigen::PartialPivLU<Eigen::Ref<Eigen::MatrixXd, 0, Eigen::OuterStride<>>> lu(in_place);
    // P A = L U with (P A).row(indices[i]) = A.row(i): the interchanges that
    // bring each final row to its place in turn.
    const auto& indices = lu.permutationP().indices();
    std::vector<Eigen::Index> from(static_cast<std::size_t>(n));  // from[r]: A's row that ends at r
    for (Eigen::Index i = 0; i < n; i++)
        from[static_cast<std::size_t>(indices[i])] = i;
    std::vector<Eigen::Index> at(static_cast<std::size_t>(n));     // at[row]: where A's row is now
    std::vector<Eigen::Index> holds(static_cast<std::size_t>(n));  // holds[place]: the row there
    std::iota(at.begin(), at.end(), Eigen::Index(0));
    std::iota(holds.begin(), holds.end(), Eigen::Index(0));
    for (Eigen::Index i = 0; i < n; i++) {
        const Eigen::Index j = at[static_cast<std::size_t>(from[static_cast<std::size_t>(i)])];
        ipiv[i] = static_cast<lapack_int>(j + 1);
        std::swap(holds[static_cast<std::size_t>(i)], holds[static_cast<std::size_t>(j)]);
        at[static_cast<std::size_t>(holds[static_cast<std::size_t>(i)])] = i;
        at[static_cast<std::size_t>(holds[static_cast<std::size_t>(j)])] = j;
    }
    return firstZeroDiagonal(matrix(static_cast<const double*>(a), m, n, lda));
}

lapack_int LAPACKE_dgetrs_work(int layout, char trans, lapack_int n, lapack_int nrhs, const double* a, lapack_int lda,
                               const lapack_int* ipiv, double* b, lapack_int ldb)
{
    if (layout != LAPACK_COL_MAJOR)
        return -1;
    if (trans != 'N' && trans != 'T')
        return -2;
    luSolve(matrix(a, n, n, lda), ipiv, trans == 'T', matrix(b, n, nrhs, ldb));
    return 0;
}

lapack_int LAPACKE_dgecon_work(int layout, char norm, lapack_int n, const double* a, lapack_int lda, double anorm,
                               double* rcond, double*, lapack_int*)
{
    if (layout != LAPACK_COL_MAJOR)
        return -1;
    if (norm != '1' && norm != 'O')
        return -2;
    // The factors alone do not say where dgetrf interchanged rows, and
    // ||A^-1||_1 does not depend on it: the interchanges are the identity.
    std::vector<lapack_int> none(static_cast<std::size_t>(n));
    std::iota(none.begin(), none.end(), 1);
    *rcond = Eigen::internal::rcond_estimate_helper(anorm, LuSolves(matrix(a, n, n, lda), none.data(), false));
    return 0;
}

lapack_int LAPACKE_dgeqrf_work(int layout, lapack_int m, lapack_int n, double* a, lapack_int lda, double* tau,
                               double* work, lapack_int lwork)
{
    if (layout != LAPACK_COL_MAJOR)
        return -1;
    if (lwork == -1) {
        work[0] = 1.0;
        return 0;
    }
    if (std::min(m, n) == 0)
        return 0;
    Eigen::Ref<Eigen::MatrixXd, 0, Eigen::OuterStride<>> in_place = matrix(a, m, n, lda);
    const Eigen::HouseholderQR<Eigen::Ref<Eigen::MatrixXd, 0, Eigen::OuterStride<>>> qr(in_place);
    std::copy(qr.hCoeffs().data(), qr.hCoeffs().data() + qr.hCoeffs().size(), tau);
    return 0;
}

lapack_int LAPACKE_dormqr_work(int layout, char side, char trans, lapack_int m, lapack_int n, lapack_int k,
                               const double* a, lapack_int lda, const double* tau, double* c, lapack_int ldc,
                               double* work, lapack_int lwork)
{
    if (layout != LAPACK_COL_MAJOR)
        return -1;
    if (side != 'L')
        return -2;
    if (trans != 'N' && trans != 'T')
        return -3;
    if (lwork == -1) {
        work[0] = 1.0;
        return 0;
    }
    const Eigen::Map<const Eigen::VectorXd> factors(tau, k);
    const auto q = Eigen::householderSequence(matrix(a, m, k, lda), factors);
    Matrix target = matrix(c, m, n, ldc);
    if (trans == 'T')
        target.applyOnTheLeft(q.transpose());
    else
        target.applyOnTheLeft(q);
    return 0;
}

lapack_int LAPACKE_dtrtrs_work(int layout, char uplo, char trans, char diag, lapack_int n, lapack_int nrhs,
                               const double* a, lapack_int lda, double* b, lapack_int ldb)
{
    if (layout != LAPACK_COL_MAJOR)
        return -1;
    if (uplo != 'U' && uplo != 'L')
        return -2;
    if (trans != 'N')
        return -3;
    if (diag != 'N')
        return -4;
    const ConstMatrix triangle = matrix(a, n, n, lda);
    if (const lapack_int zero = firstZeroDiagonal(triangle))
        return zero;
    Matrix target = matrix(b, n, nrhs, ldb);
    if (uplo == 'U')
        triangle.triangularView<Eigen::Upper>().solveInPlace(target);
    else
        triangle.triangularView<Eigen::Lower>().solveInPlace(target);
    return 0;
}
