// Gaussian elimination with column pivoting.
//
// Every quotient is formed in extended precision and rounded to double when
// stored; in each update a - b*c the product and the difference are formed in
// extended precision and only the difference is rounded to double.
#include <cmath>
#include <iostream>

#include "extended_precision.h"
#include "gaussco1.h"

TMatrix<double> linearSolveGaussColLead(TMatrix<double>& as, TMatrix<double>& bs)
{
    TMatrix<double> a(as);
    TMatrix<double> b(bs);
    int n = a.getSizeRow();
    const double eps = 1e-6;

    for (int k = 1; k <= n; k++) {
        // Pivot search: strict comparison, so the lowest row wins a tie and a
        // zero never qualifies.
        double max = 0.0;
        int max_i = -1;
        for (int i = k; i <= n; i++) {
            double candidate = std::fabs(a(i, k));
            if (candidate > max) {
                max = candidate;
                max_i = i;
            }
        }
        if (max_i == -1 || std::fabs(a(max_i, k)) < eps) {
            std::cout << "Ошибка: определитель равен нулю" << std::endl;
        } else if (max_i != k) {
            a.swapRow(max_i, k);
            b.swapRow(max_i, k);
        }

        double lead = a(k, k);
        for (int j = k; j <= n; j++)
            a(k, j) = static_cast<extended>(a(k, j)) / lead;
        b[k] = static_cast<extended>(b[k]) / lead;

        for (int i = k + 1; i <= n; i++) {
            double a_div_lead = static_cast<extended>(a(i, k)) / a(k, k);
            for (int j = k; j <= n; j++) {
                extended aij = a(i, j);
                extended akj = a(k, j);
                a(i, j) = aij - akj * a_div_lead;
            }
            extended bi = b[i];
            extended bk = b[k];
            b[i] = bi - bk * a_div_lead;
        }
    }

    // The diagonal is 1 after the elimination: no division here.
    TMatrix<double> x(n, 1);
    x[n] = b[n];
    for (int k = n - 1; k >= 1; k--) {
        double sum = b[k];
        for (int j = k + 1; j <= n; j++) {
            extended akj = a(k, j);
            extended xj = x[j];
            sum = static_cast<extended>(sum) - akj * xj;
        }
        x[k] = sum;
    }
    return TMatrix<double>(x);
}
