// Test systems for the accuracy of the solvers: the kinds of LAPACK's own
// linear-equation tests (diagonal, triangular, random with a chosen condition
// number, a zero column, scaled by 1e-8 and near underflow and overflow) and
// classic hard cases, each with a high-precision reference solution of the
// stored (A, b) and, for n <= 200, its true condition number kappa_1.
#ifndef GAUSSCO1_TEST_SYSTEMS_ACCURACY_SYSTEMS_H
#define GAUSSCO1_TEST_SYSTEMS_ACCURACY_SYSTEMS_H

#include <cstdint>
#include <string>
#include <vector>

#include "accuracy/dense_system.h"

enum class SystemKind {
    diagonal,
    upper_triangular,
    lower_triangular,
    random_condition_2,
    random_condition_2e7,
    random_condition_4e14,
    zero_column,
    scaled_1e_8,
    near_underflow,
    near_overflow,
    wilkinson,
    hilbert,
    vandermonde,
    permutation_1e_7,
};

struct KindInfo {
    SystemKind kind;
    const char* name;
    std::vector<int> sizes;  // the benchmark's sizes for this kind
};

// Every kind, in the order of the benchmark's table.
const std::vector<KindInfo>& systemKinds();

// The system of a kind and size: b = A * x_true, x_true uniform in (-1, 1),
// rounded to double.
DenseSystem makeSystem(SystemKind kind, int n, std::uint64_t seed);

// The largest n whose reference comes from elimination in quadruple
// precision (with complete pivoting), and whose true kappa_1 is computed.
constexpr int kExactReferenceMaxSize = 200;

struct ReferenceSolution {
    bool known = false;      // false: singular, or no convergence
    std::vector<double> x;   // the solution of the stored system, rounded to double
    double condition = 0.0;  // kappa_1 from the inverse in quadruple precision; NaN when not computed
};

// Up to kExactReferenceMaxSize: quadruple-precision elimination with complete
// pivoting (and the inverse, when with_condition). Above: refinement of a
// quadruple-precision x with quadruple-precision residuals, on LAPACK's LU.
ReferenceSolution referenceSolution(const DenseSystem& system, bool with_condition);

// ||x - reference||_inf / ||reference||_inf.
double forwardError(const std::vector<double>& x, const std::vector<double>& reference);

#endif
