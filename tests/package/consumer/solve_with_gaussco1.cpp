// Reads a data file (n, then n rows of A's n numbers and b's one) with
// TMatrix, solves it with the library's solver and prints x as %a, one
// component a line, as "gaussco1 -f hex FILE" prints it.
#include <cstdio>
#include <fstream>

#include "matrix/matrix6.h"
#include "solver/linear_solve.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: solve_with_gaussco1 FILE\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    int n = 0;
    if (!(in >> n) || n < 1)
        return 1;
    TMatrix<double> a_b(n, n + 1);
    a_b.readArray(in);
    TMatrix<double> a(n, n);
    TMatrix<double> b(n, 1);
    for (int i = 1; i <= n; i++) {
        for (int j = 1; j <= n; j++)
            a(i, j) = a_b(i, j);
        b(i, 1) = a_b(i, n + 1);
    }
    TMatrix<double> x = linearSolveGaussColLead(a, b);
    for (int i = 1; i <= n; i++)
        std::printf("%a\n", x(i, 1));
    return 0;
}
