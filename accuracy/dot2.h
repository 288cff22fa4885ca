// Sums of products in twice the working precision: Ogita, Rump and Oishi's
// Dot2 ("Accurate sum and dot product", SIAM J. Sci. Comput. 26, 2005). Each
// product is split exactly into its rounded value and its error by one fused
// multiply-add, each addition into its sum and its error by Knuth's TwoSum,
// and the errors are summed apart. The result is as accurate as if it had
// been computed with a 106-bit significand and then rounded to double.
#ifndef GAUSSCO1_ACCURACY_DOT2_H
#define GAUSSCO1_ACCURACY_DOT2_H

#include <cmath>

// a + b = sum + error exactly, for any finite a and b.
inline void twoSum(double a, double b, double& sum, double& error)
{
    sum = a + b;
    const double b_virtual = sum - a;
    error = (a - (sum - b_virtual)) + (b - b_virtual);
}

#if defined(_WIN32)
// MinGW's fma rounds the product before it adds, so on Windows the error
// comes from Dekker's product of Veltkamp's halves instead: the same exact
// error (barring overflow of a or b beyond 2^995), in 17 operations.
inline void veltkampSplit(double a, double& high, double& low)
{
    const double scaled = 134217729.0 * a;  // 2^27 + 1
    high = scaled - (scaled - a);
    low = a - high;
}

inline void twoProduct(double a, double b, double& product, double& error)
{
    product = a * b;
    double a_high, a_low, b_high, b_low;
    veltkampSplit(a, a_high, a_low);
    veltkampSplit(b, b_high, b_low);
    error = ((a_high * b_high - product) + a_high * b_low + a_low * b_high) + a_low * b_low;
}
#else
// a * b = product + error exactly, barring underflow.
inline void twoProduct(double a, double b, double& product, double& error)
{
    product = a * b;
    error = std::fma(a, b, -product);
}
#endif

// The running sum of Dot2: value() is the accumulated sum of every term
// added, rounded once.
class Dot2Sum {
public:
    explicit Dot2Sum(double start = 0.0) : high(start), low(0.0) {}

    void add(double term)
    {
        double error;
        twoSum(high, term, high, error);
        low += error;
    }

    void addProduct(double a, double b)
    {
        double product, product_error, sum_error;
        twoProduct(a, b, product, product_error);
        twoSum(high, product, high, sum_error);
        low += sum_error + product_error;
    }

    double value() const { return high + low; }

private:
    double high;
    double low;
};

#endif
