#include "app/result_file.h"

void writeResult(std::ostream& out, TMatrix<double>& a_b, TMatrix<double>& x)
{
    out << "Решение СЛАУ" << std::endl;
    out << "Расширенная матрица системы:" << std::endl;
    a_b.writeArray(out);
    out << "Решение: " << std::endl;
    x.writeArray(out);
}
