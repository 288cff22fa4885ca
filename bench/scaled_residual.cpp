// The scaled residual of a solution, as the accuracy report gives it,
// ||b - A*x||_inf / (||A||_inf * ||x||_inf * n * eps), with the residual in
// twice the working precision, for systems too large to hold twice: the data
// file is read row by row, so only x and one row are in memory.
//
//     gaussco1 system.txt > x.txt
//     scaled_residual system.txt x.txt
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "accuracy/accuracy_figures.h"
#include "accuracy/dot2.h"
#include "matrix/number_reading.h"

namespace {

bool readNumbers(std::istream& in, std::vector<double>& values)
{
    for (double& value : values)
        if (!extractNumber(in, value))
            return false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SYSTEM SOLUTION\n", argv[0]);
        return 2;
    }
    std::ifstream system(argv[1], std::ios::binary);
    std::ifstream solution(argv[2], std::ios::binary);
    double count = 0;
    if (!system || !solution || !extractNumber(system, count) || !(count >= 1 && count <= 32766)) {
        std::fprintf(stderr, "scaled_residual: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    const int n = static_cast<int>(count);
    std::vector<double> x(static_cast<std::size_t>(n));
    std::vector<double> row(static_cast<std::size_t>(n) + 1);
    if (!readNumbers(solution, x)) {
        std::fprintf(stderr, "scaled_residual: %s holds fewer than %d numbers\n", argv[2], n);
        return 1;
    }
    double r_norm = 0.0, a_norm = 0.0, x_norm = 0.0;
    for (double value : x)
        x_norm = std::max(x_norm, std::fabs(value));
    for (int i = 0; i < n; i++) {
        if (!readNumbers(system, row)) {
            std::fprintf(stderr, "scaled_residual: %s ends in row %d\n", argv[1], i + 1);
            return 1;
        }
        Dot2Sum r(row[static_cast<std::size_t>(n)]);
        double row_sum = 0.0;
        for (int j = 0; j < n; j++) {
            r.addProduct(-row[static_cast<std::size_t>(j)], x[static_cast<std::size_t>(j)]);
            row_sum += std::fabs(row[static_cast<std::size_t>(j)]);
        }
        r_norm = std::max(r_norm, std::fabs(r.value()));
        a_norm = std::max(a_norm, row_sum);
    }
    const double scaled = r_norm == 0.0 ? 0.0 : r_norm / (a_norm * x_norm * n * kUnitRoundoff);
    std::printf("n %d  ||r|| %.3e  ||A|| %.3e  ||x|| %.3e  scaled residual %.2e\n", n, r_norm, a_norm, x_norm, scaled);
    return 0;
}
