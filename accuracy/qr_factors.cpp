/*
 * Factors A as QR once, then solves with the result. The constructor leaves R and the reflectors
 * in qr and their scalar factors in tau, then looks for zeros on R's diagonal. solveInPlace only
 * reads these and allocates its own workspace on each call.
 */
#include "accuracy/qr_factors.h"

#include <algorithm>

#include "accuracy/lapack_team.h"

namespace {

// The workspace that a _work call asks for when given lwork = -1.
lapack_int optimalWork(double query) { return std::max<lapack_int>(1, static_cast<lapack_int>(query)); }

}  // namespace

QrFactors::QrFactors(const DenseSystem& system) : n(system.n), qr(columnMajor(system)), tau(static_cast<std::size_t>(n))
{
    const SerialLapack serial;
    double query = 0.0;
    // With lwork = -1 the call only writes the best workspace size to query; the factorisation
    // itself is the second call.
    LAPACKE_dgeqrf_work(LAPACK_COL_MAJOR, n, n, qr.data(), n, tau.data(), &query, -1);
    std::vector<double> work(static_cast<std::size_t>(optimalWork(query)));
    LAPACKE_dgeqrf_work(LAPACK_COL_MAJOR, n, n, qr.data(), n, tau.data(), work.data(),
                        static_cast<lapack_int>(work.size()));
    for (int k = 0; k < n; k++)
        if (qr[static_cast<std::size_t>(k) * n + k] == 0.0)
            singular_ = true;
}

void QrFactors::solveInPlace(std::vector<double>& v) const
{
    const SerialLapack serial;
    double query = 0.0;
    LAPACKE_dormqr_work(LAPACK_COL_MAJOR, 'L', 'T', n, 1, n, qr.data(), n, tau.data(), v.data(), n, &query, -1);
    std::vector<double> work(static_cast<std::size_t>(optimalWork(query)));
    LAPACKE_dormqr_work(LAPACK_COL_MAJOR, 'L', 'T', n, 1, n, qr.data(), n, tau.data(), v.data(), n, work.data(),
                        static_cast<lapack_int>(work.size()));
    // v holds Q^T v by now, so back substitution with R finishes the solve.
    LAPACKE_dtrtrs_work(LAPACK_COL_MAJOR, 'U', 'N', 'N', n, 1, qr.data(), n, v.data(), n);
}
