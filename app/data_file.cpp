#include "data_file.h"

int readCount(std::istream& in_file)
{
    in_file.unsetf(std::ios::basefield);
    long long n = 0;
    extractInteger(in_file, n);
    return n >= -32768 && n <= 32767 ? static_cast<int>(n) : 0;
}

void readSystem(std::istream& in_file, TMatrix<double>& a_b)
{
    int n = readCount(in_file);
    a_b.setSize(n, n + 1);
    a_b.readArray(in_file);
}
