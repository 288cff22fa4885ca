// TMatrix: a dense matrix with 1-based element access, row, column and block
// operations, arithmetic, and text input and output.
//
// Every misuse (operands of the wrong shape, an index out of range, a size that
// is not allowed) prints one numbered error line on the console,
// "TMatrix ERROR: #<code>", and the operation returns normally in a defined
// state. Nothing is thrown.
//
// Storage is a table of separately allocated rows. A matrix is either empty
// (no storage, 0 x 0) or sized (both sizes from 1 to 32767). Every matrix
// returned by value is a copy made by the copy constructor, so that the copy's
// check (code 1 for an empty matrix) happens on every return; the value
// returning members therefore end in `return TMatrix(result);`, which the
// language cannot elide into a return of the local itself.
#ifndef GAUSSCO1_MATRIX_MATRIX6_H
#define GAUSSCO1_MATRIX_MATRIX6_H

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>

#include "base/extended_precision.h"
#include "matrix/element_lines.h"
#include "matrix/number_reading.h"
#include "matrix/number_text.h"

template <class T>
class TMatrix {
public:
    typedef T TYPE;

    // Sizes are 16-bit signed quantities; larger ones are refused.
    static constexpr int maxSize = 32767;

    TMatrix();
    TMatrix(TMatrix& m);
    TMatrix(int row, int col);
    ~TMatrix();

    void init(TYPE c);
    void initStat(TYPE* p, int size_r, int size_c);
    void initDynam(TYPE** p, int size_r, int size_c);
    void setSize(int row, int col);
    // setSize for a caller that writes every element itself before any is
    // read (the readers of data files): the new elements are left unset, so
    // that the threads writing them are the first to touch their pages.
    // True where the matrix now has new row x col storage; otherwise it is
    // as setSize leaves it.
    bool setSizeForOverwrite(int row, int col);
    // setSizeForOverwrite a few rows at a time, for the readers of data
    // files, so that the memory follows the numbers read: `more` rows of
    // `col` unset elements are added below the rows there are (an empty
    // matrix starts with them; a sized one must have `col` columns). True
    // where they were added; otherwise the matrix is as it was.
    bool addRowsForOverwrite(int more, int col);
    int getSizeRow() { return sizeRow; }
    int getSizeCol() { return sizeCol; }

    TYPE& operator()(int row, int col)
    {
        if (row >= 1 && row <= sizeRow && col >= 1 && col <= sizeCol)
            return array[row - 1][col - 1];
        return failedAccess(4);
    }

    TYPE& operator[](int k)
    {
        if (sizeRow == 1 && k >= 1 && k <= sizeCol)
            return array[0][k - 1];
        if (sizeCol == 1 && k >= 1 && k <= sizeRow)
            return array[k - 1][0];
        return failedAccess(5);
    }

    TMatrix& operator=(TMatrix& m);
    // A matrix returned by value (a temporary) is assigned like any other:
    // its elements are copied, its storage is never taken over.
    TMatrix& operator=(TMatrix&& m) { return *this = static_cast<TMatrix&>(m); }

    TMatrix getRow(int row);
    TMatrix getCol(int col);
    void setRow(int row_index, TMatrix& m);
    void setCol(int col_index, TMatrix& m);
    TMatrix getPart(int i1, int j1, int m, int n);
    void setPart(int i1, int j1, TMatrix& t);
    void swapRow(int i1, int i2);
    void swapCol(int j1, int j2);

    // (arithmetic with a matrix)
    TMatrix operator+(TMatrix& m);
    TMatrix operator-(TMatrix& m);
    TMatrix operator*(TMatrix& m);
    TMatrix operator^(TMatrix& m);
    TMatrix& operator+=(TMatrix& m);
    TMatrix& operator-=(TMatrix& m);
    TMatrix& operator*=(TMatrix& m);
    TMatrix& operator^=(TMatrix& m);

    TMatrix getTranspose();
    TMatrix& setSingle(int n);

    // (arithmetic with a scalar)
    // + and - shift the diagonal (they add c times the identity); *, / and
    // their compound forms act on every element.
    TMatrix operator+(double c);
    TMatrix operator-(double c);
    TMatrix operator*(double c);
    TMatrix operator/(double c);
    TMatrix& operator+=(double c);
    TMatrix& operator-=(double c);
    TMatrix& operator*=(double c);
    TMatrix& operator/=(double c);
    TMatrix operator-();
    TYPE operator%(TMatrix& m);

    int readSize(std::istream& in);
    int readArray(std::istream& in);
    int writeSize(std::ostream& out);
    int writeArray(std::ostream& out);

private:
    TYPE** array;
    std::int16_t sizeRow;
    std::int16_t sizeCol;

    void error(int error_id);

    static bool validSize(int row, int col) { return row >= 1 && col >= 1 && row <= maxSize && col <= maxSize; }
    bool allocate(int row, int col, bool zero);
    static void sayNoMemory(int row, int col)
    {
        std::cout << "Не хватает памяти для матрицы " << row << " x " << col << std::endl;
    }
    bool resize(int row, int col, bool zero);
    void release();
    void copyElements(TMatrix& m);
    TYPE& failedAccess(int error_id);
    bool blockFits(int i1, int j1, int m, int n);
    void multiplyInto(TMatrix& m, TMatrix& result);

    // An operator's test of its operands and the code it reports when the
    // test fails.
    struct Check {
        bool passed;
        int error_id;
    };
    static Check unchecked() { return {true, 0}; }
    bool sameShape(TMatrix& m) { return sizeRow == m.sizeRow && sizeCol == m.sizeCol; }
    bool square() { return sizeRow == sizeCol; }

    template <class Fill>
    TMatrix formed(TMatrix result, Check check, Fill fill);
    template <class Fill>
    TMatrix& inPlace(Check check, Fill fill);
    template <class Op>
    auto everyElement(TMatrix& m, Op op);
    template <class Op>
    auto everyElement(double c, Op op);
    template <class Op>
    auto diagonal(double c, Op op);
};

// ---------------------------------------------------------------------------
// Storage

// Allocates row x col storage: the row table first, then each row in turn,
// every allocation checked at once. The elements are zeros with `zero`, else
// unset. When memory runs out, whatever was allocated is freed, the matrix is
// left empty and one console line says so; the caller goes on with an empty
// matrix.
template <class T>
bool TMatrix<T>::allocate(int row, int col, bool zero)
{
    sizeRow = static_cast<std::int16_t>(row);
    sizeCol = static_cast<std::int16_t>(col);
    array = new (std::nothrow) TYPE*[row]();
    if (array != nullptr) {
        int i = 0;
        for (; i < row; i++) {
            array[i] = zero ? new (std::nothrow) TYPE[col]() : new (std::nothrow) TYPE[col];
            if (array[i] == nullptr)
                break;
        }
        if (i == row)
            return true;
        release();
    }
    array = nullptr;
    sizeRow = 0;
    sizeCol = 0;
    sayNoMemory(row, col);
    return false;
}

// Frees every row in table order (null entries skipped), then the table.
// The size fields are left to the caller.
template <class T>
void TMatrix<T>::release()
{
    if (array != nullptr) {
        for (int i = 0; i < sizeRow; i++)
            delete[] array[i];
        delete[] array;
    }
}

// Element (i, j) = m(i, j), row by row; both have the same shape. A large
// matrix of plain values is copied on all threads, the first touches of new
// rows' pages with it (a 2000 x 2000 copy: 3.6 ms on one core, 24 ms where
// every page is new). Other values are copied on this thread, so that an
// exception from one leaves the copy as it always has.
template <class T>
void TMatrix<T>::copyElements(TMatrix& m)
{
    const auto copyRow = [&](int i) {
        const TYPE* from = m.array[i];
        TYPE* to = array[i];
        for (int j = 0; j < sizeCol; j++)
            to[j] = from[j];
    };
    if constexpr (std::is_trivially_copyable_v<TYPE>) {
        // A parallel region costs microseconds: not for a small matrix.
        [[maybe_unused]] const bool parallel = static_cast<long long>(sizeRow) * sizeCol >= (1 << 16);
#ifdef _OPENMP
#pragma omp parallel for schedule(static) if (parallel)
#endif
        for (int i = 0; i < sizeRow; i++)
            copyRow(i);
    } else {
        for (int i = 0; i < sizeRow; i++)
            copyRow(i);
    }
}

// A failed access yields element (1, 1). An empty matrix has none: it yields
// a stray element, zero on every failed access, that belongs to no matrix.
template <class T>
typename TMatrix<T>::TYPE& TMatrix<T>::failedAccess(int error_id)
{
    error(error_id);
    if (array != nullptr)
        return array[0][0];
    static thread_local TYPE stray;
    stray = TYPE();
    return stray;
}

template <class T>
void TMatrix<T>::error(int error_id)
{
    std::cout << "TMatrix ERROR: #" << error_id << std::endl;
}

// ---------------------------------------------------------------------------
// Lifecycle

template <class T>
TMatrix<T>::TMatrix() : array(nullptr), sizeRow(0), sizeCol(0)
{
}

template <class T>
TMatrix<T>::TMatrix(TMatrix& m) : array(nullptr), sizeRow(0), sizeCol(0)
{
    if (m.sizeRow >= 1 && m.sizeCol >= 1) {
        if (allocate(m.sizeRow, m.sizeCol, false))
            copyElements(m);
    } else {
        error(1);
    }
}

template <class T>
TMatrix<T>::TMatrix(int row, int col) : array(nullptr), sizeRow(0), sizeCol(0)
{
    if (validSize(row, col))
        allocate(row, col, true);
    else
        error(2);
}

template <class T>
TMatrix<T>::~TMatrix()
{
    release();
}

template <class T>
bool TMatrix<T>::resize(int row, int col, bool zero)
{
    if (row == 0 && col == 0) {
        release();
        array = nullptr;
        sizeRow = 0;
        sizeCol = 0;
        return false;
    }
    if (!validSize(row, col)) {
        error(6);
        return false;
    }
    release();
    return allocate(row, col, zero);
}

template <class T>
void TMatrix<T>::setSize(int row, int col)
{
    resize(row, col, true);
}

template <class T>
bool TMatrix<T>::setSizeForOverwrite(int row, int col)
{
    return resize(row, col, false);
}

template <class T>
bool TMatrix<T>::addRowsForOverwrite(int more, int col)
{
    const int row = sizeRow + more;
    if (more < 1 || !validSize(row, col) || (sizeRow != 0 && col != sizeCol)) {
        error(6);
        return false;
    }
    // A new table holds the rows there are and the new ones; the old one
    // goes only once every new row is had.
    TYPE** table = new (std::nothrow) TYPE*[row]();
    int i = sizeRow;
    if (table != nullptr) {
        std::copy(array, array + sizeRow, table);
        for (; i < row; i++) {
            table[i] = new (std::nothrow) TYPE[col];
            if (table[i] == nullptr)
                break;
        }
    }
    if (table == nullptr || i < row) {
        if (table != nullptr)
            for (int k = sizeRow; k < i; k++)
                delete[] table[k];
        delete[] table;
        sayNoMemory(row, col);
        return false;
    }
    delete[] array;
    array = table;
    sizeRow = static_cast<std::int16_t>(row);
    sizeCol = static_cast<std::int16_t>(col);
    return true;
}

template <class T>
TMatrix<T>& TMatrix<T>::operator=(TMatrix& m)
{
    if (&m == this)
        return *this;
    if (sizeRow == 0 && sizeCol == 0 && m.sizeRow != 0) {
        if (!allocate(m.sizeRow, m.sizeCol, false))
            return *this;
    }
    if (sizeRow == m.sizeRow && sizeCol == m.sizeCol)
        copyElements(m);
    else
        error(3);
    return *this;
}

// ---------------------------------------------------------------------------
// Filling

template <class T>
void TMatrix<T>::init(TYPE c)
{
    for (int i = 0; i < sizeRow; i++)
        for (int j = 0; j < sizeCol; j++)
            array[i][j] = c;
}

// With sizes that setSize refuses, p is known to hold only size_r x size_c
// values, which do not match the matrix kept: nothing is copied then.
template <class T>
void TMatrix<T>::initStat(TYPE* p, int size_r, int size_c)
{
    setSize(size_r, size_c);
    if (sizeRow != size_r || sizeCol != size_c)
        return;
    for (int i = 0; i < sizeRow; i++)
        for (int j = 0; j < sizeCol; j++)
            array[i][j] = p[i * size_c + j];
}

template <class T>
void TMatrix<T>::initDynam(TYPE** p, int size_r, int size_c)
{
    setSize(size_r, size_c);
    if (sizeRow != size_r || sizeCol != size_c)
        return;
    for (int i = 0; i < sizeRow; i++)
        for (int j = 0; j < sizeCol; j++)
            array[i][j] = p[i][j];
}

// Sizes beyond 32767 are refused by setSize itself (code 6); the matrix is
// then left as it was, like after code 28.
template <class T>
TMatrix<T>& TMatrix<T>::setSingle(int n)
{
    if (n < 1) {
        error(28);
        return *this;
    }
    setSize(n, n);
    if (sizeRow != n || sizeCol != n)
        return *this;
    init(TYPE(0.0));
    for (int i = 0; i < n; i++)
        array[i][i] = TYPE(1.0);
    return *this;
}

// ---------------------------------------------------------------------------
// Rows, columns and blocks

// The eight conditions of the block test, in their order. The sums are formed
// in 64 bits so that no argument can overflow them.
template <class T>
bool TMatrix<T>::blockFits(int i1, int j1, int m, int n)
{
    return i1 > 0 && i1 <= sizeRow && j1 > 0 && j1 <= sizeCol && m > 0
        && static_cast<long long>(i1) + m <= sizeRow + 1LL && n > 0 && static_cast<long long>(j1) + n <= sizeCol + 1LL;
}

template <class T>
TMatrix<T> TMatrix<T>::getRow(int row)
{
    TMatrix result(1, sizeCol);
    if (row < 1 || row > sizeRow) {
        error(18);
    } else if (result.array != nullptr) {  // null when memory ran out
        for (int j = 0; j < sizeCol; j++)
            result.array[0][j] = array[row - 1][j];
    }
    return TMatrix(result);
}

template <class T>
TMatrix<T> TMatrix<T>::getCol(int col)
{
    TMatrix result(sizeRow, 1);
    if (col < 1 || col > sizeCol) {
        error(19);
    } else if (result.array != nullptr) {
        for (int i = 0; i < sizeRow; i++)
            result.array[i][0] = array[i][col - 1];
    }
    return TMatrix(result);
}

template <class T>
void TMatrix<T>::setRow(int row_index, TMatrix& m)
{
    if (m.sizeRow != 1 || m.sizeCol != sizeCol || row_index <= 0 || row_index > sizeRow) {
        error(24);
        return;
    }
    for (int j = 0; j < sizeCol; j++)
        array[row_index - 1][j] = m.array[0][j];
}

template <class T>
void TMatrix<T>::setCol(int col_index, TMatrix& m)
{
    if (m.sizeRow != sizeRow || m.sizeCol != 1 || col_index <= 0 || col_index > sizeCol) {
        error(25);
        return;
    }
    for (int i = 0; i < sizeRow; i++)
        array[i][col_index - 1] = m.array[i][0];
}

template <class T>
TMatrix<T> TMatrix<T>::getPart(int i1, int j1, int m, int n)
{
    TMatrix result(m, n);
    if (!blockFits(i1, j1, m, n)) {
        error(20);
    } else if (result.array != nullptr) {
        for (int i = 0; i < m; i++) {
            const TYPE* from = array[i1 - 1 + i] + (j1 - 1);
            TYPE* to = result.array[i];
            for (int j = 0; j < n; j++)
                to[j] = from[j];
        }
    }
    return TMatrix(result);
}

template <class T>
void TMatrix<T>::setPart(int i1, int j1, TMatrix& t)
{
    int m = t.getSizeRow();
    int n = t.getSizeCol();
    if (!blockFits(i1, j1, m, n)) {
        error(21);
        return;
    }
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            array[i1 - 1 + i][j1 - 1 + j] = t.array[i][j];
}

// Rows are exchanged element by element; every row keeps its storage.
template <class T>
void TMatrix<T>::swapRow(int i1, int i2)
{
    if (i1 <= 0 || i1 > sizeRow || i2 <= 0 || i2 > sizeRow) {
        error(22);
        return;
    }
    TYPE* r1 = array[i1 - 1];
    TYPE* r2 = array[i2 - 1];
    for (int j = 0; j < sizeCol; j++) {
        TYPE temp = r1[j];
        r1[j] = r2[j];
        r2[j] = temp;
    }
}

template <class T>
void TMatrix<T>::swapCol(int j1, int j2)
{
    if (j1 <= 0 || j1 > sizeCol || j2 <= 0 || j2 > sizeCol) {
        error(23);
        return;
    }
    for (int i = 0; i < sizeRow; i++) {
        TYPE temp = array[i][j1 - 1];
        array[i][j1 - 1] = array[i][j2 - 1];
        array[i][j2 - 1] = temp;
    }
}

template <class T>
TMatrix<T> TMatrix<T>::getTranspose()
{
    TMatrix result(sizeCol, sizeRow);
    if (result.array != nullptr) {
        for (int i = 0; i < sizeRow; i++)
            for (int j = 0; j < sizeCol; j++)
                result.array[j][i] = array[i][j];
    }
    return TMatrix(result);
}

// ---------------------------------------------------------------------------
// Arithmetic
//
// Every element is formed in extended precision and rounded to TYPE when it is
// stored. A result returned by value is built before the operands are checked
// (so an empty shape is reported by the sizing or copy constructor first) and
// is filled only when the check passes; its unset elements are zeros. Loops
// that fill a result run over the result's own sizes, which are those checked
// unless its storage could not be had.

// The product A * m into result: each R(i, j) is sum = A(i, k) * m(k, j) + sum
// for ascending k, rounded to TYPE at every step. The shapes have been checked.
template <class T>
void TMatrix<T>::multiplyInto(TMatrix& m, TMatrix& result)
{
    for (int i = 0; i < result.sizeRow; i++) {
        for (int j = 0; j < result.sizeCol; j++) {
            TYPE sum = TYPE(0.0);
            for (int k = 0; k < sizeCol; k++)
                sum = static_cast<TYPE>(static_cast<extended>(array[i][k]) * m.array[k][j] + sum);
            result.array[i][j] = sum;
        }
    }
}

// The order of work of a value-returning operator: its result is made first
// (fresh or a copy of the matrix, by the caller), then the operands are
// checked, and the result is filled only when the check passes.
template <class T>
template <class Fill>
TMatrix<T> TMatrix<T>::formed(TMatrix result, Check check, Fill fill)
{
    if (!check.passed)
        error(check.error_id);
    else
        fill(result);
    return TMatrix(result);
}

// The order of work of a compound assignment: the check, then the matrix
// itself is filled; it is returned after a failed check too.
template <class T>
template <class Fill>
TMatrix<T>& TMatrix<T>::inPlace(Check check, Fill fill)
{
    if (!check.passed)
        error(check.error_id);
    else
        fill(*this);
    return *this;
}

// Fills R(i, j) = op(A(i, j), m(i, j)) over R's own sizes. R may be the matrix
// itself, and so may m: each element is read before it is written.
template <class T>
template <class Op>
auto TMatrix<T>::everyElement(TMatrix& m, Op op)
{
    return [this, &m, op](TMatrix& r) {
        for (int i = 0; i < r.sizeRow; i++)
            for (int j = 0; j < r.sizeCol; j++)
                r.array[i][j] = static_cast<TYPE>(op(static_cast<extended>(array[i][j]), m.array[i][j]));
    };
}

// Fills R(i, j) = op(A(i, j), c) over R's own sizes.
template <class T>
template <class Op>
auto TMatrix<T>::everyElement(double c, Op op)
{
    return [this, c, op](TMatrix& r) {
        for (int i = 0; i < r.sizeRow; i++)
            for (int j = 0; j < r.sizeCol; j++)
                r.array[i][j] = static_cast<TYPE>(op(static_cast<extended>(array[i][j]), c));
    };
}

// Fills R(i, i) = op(A(i, i), c) on the diagonal only.
template <class T>
template <class Op>
auto TMatrix<T>::diagonal(double c, Op op)
{
    return [this, c, op](TMatrix& r) {
        for (int i = 0; i < r.sizeRow; i++)
            r.array[i][i] = static_cast<TYPE>(op(static_cast<extended>(array[i][i]), c));
    };
}

template <class T>
TMatrix<T> TMatrix<T>::operator+(TMatrix& m)
{
    return formed(TMatrix(sizeRow, sizeCol), {sameShape(m), 7}, everyElement(m, std::plus<extended>()));
}

template <class T>
TMatrix<T> TMatrix<T>::operator-(TMatrix& m)
{
    return formed(TMatrix(sizeRow, sizeCol), {sameShape(m), 8}, everyElement(m, std::minus<extended>()));
}

template <class T>
TMatrix<T> TMatrix<T>::operator*(TMatrix& m)
{
    return formed(TMatrix(sizeRow, m.sizeCol), {sizeCol == m.sizeRow, 9},
                  [this, &m](TMatrix& r) { multiplyInto(m, r); });
}

// Element-wise product.
template <class T>
TMatrix<T> TMatrix<T>::operator^(TMatrix& m)
{
    return formed(TMatrix(sizeRow, sizeCol), {sameShape(m), 10}, everyElement(m, std::multiplies<extended>()));
}

template <class T>
TMatrix<T>& TMatrix<T>::operator+=(TMatrix& m)
{
    return inPlace({sameShape(m), 11}, everyElement(m, std::plus<extended>()));
}

template <class T>
TMatrix<T>& TMatrix<T>::operator-=(TMatrix& m)
{
    return inPlace({sameShape(m), 12}, everyElement(m, std::minus<extended>()));
}

// The product is formed in a local of its own (so m may be the matrix itself)
// and then assigned, which takes effect only when it has the matrix's shape,
// that is when m is square; otherwise the assignment reports code 3.
template <class T>
TMatrix<T>& TMatrix<T>::operator*=(TMatrix& m)
{
    TMatrix result(sizeRow, m.sizeCol);
    if (sizeCol != m.sizeRow) {
        error(29);
        return *this;
    }
    multiplyInto(m, result);
    *this = result;
    return *this;
}

template <class T>
TMatrix<T>& TMatrix<T>::operator^=(TMatrix& m)
{
    return inPlace({sameShape(m), 13}, everyElement(m, std::multiplies<extended>()));
}

// With a scalar, + and - start from a copy of the matrix and change only its
// diagonal; a matrix that is not square comes back as that unchanged copy.
template <class T>
TMatrix<T> TMatrix<T>::operator+(double c)
{
    return formed(TMatrix(*this), {square(), 14}, diagonal(c, std::plus<extended>()));
}

template <class T>
TMatrix<T> TMatrix<T>::operator-(double c)
{
    return formed(TMatrix(*this), {square(), 15}, diagonal(c, std::minus<extended>()));
}

template <class T>
TMatrix<T> TMatrix<T>::operator*(double c)
{
    return formed(TMatrix(sizeRow, sizeCol), unchecked(), everyElement(c, std::multiplies<extended>()));
}

// The divisor is not tested: dividing by zero gives infinities and NaNs.
template <class T>
TMatrix<T> TMatrix<T>::operator/(double c)
{
    return formed(TMatrix(sizeRow, sizeCol), unchecked(), everyElement(c, std::divides<extended>()));
}

template <class T>
TMatrix<T>& TMatrix<T>::operator+=(double c)
{
    return inPlace({square(), 16}, diagonal(c, std::plus<extended>()));
}

template <class T>
TMatrix<T>& TMatrix<T>::operator-=(double c)
{
    return inPlace({square(), 17}, diagonal(c, std::minus<extended>()));
}

template <class T>
TMatrix<T>& TMatrix<T>::operator*=(double c)
{
    return inPlace(unchecked(), everyElement(c, std::multiplies<extended>()));
}

template <class T>
TMatrix<T>& TMatrix<T>::operator/=(double c)
{
    return inPlace(unchecked(), everyElement(c, std::divides<extended>()));
}

// The product's own result is returned as it is: no further copy.
template <class T>
TMatrix<T> TMatrix<T>::operator-()
{
    return operator*(-1.0);
}

// Inner product of two vectors, each a single row or a single column; a row
// and a column may be mixed. Shapes that are neither equal nor transposed are
// not vectors of one length and give 0.0 without a message.
template <class T>
typename TMatrix<T>::TYPE TMatrix<T>::operator%(TMatrix& m)
{
    TYPE sum = TYPE(0.0);
    if (sizeRow == m.sizeRow && sizeCol == m.sizeCol) {
        if (sizeRow == 1) {
            for (int j = 0; j < sizeCol; j++)
                sum = static_cast<TYPE>(static_cast<extended>(array[0][j]) * m.array[0][j] + sum);
        } else if (sizeCol == 1) {
            for (int i = 0; i < sizeRow; i++)
                sum = static_cast<TYPE>(static_cast<extended>(array[i][0]) * m.array[i][0] + sum);
        } else {
            error(26);
        }
    } else if (sizeRow == m.sizeCol && sizeCol == m.sizeRow) {
        if (sizeRow == 1) {
            for (int j = 0; j < sizeCol; j++)
                sum = static_cast<TYPE>(static_cast<extended>(array[0][j]) * m.array[j][0] + sum);
        } else if (sizeCol == 1) {
            for (int i = 0; i < sizeRow; i++)
                sum = static_cast<TYPE>(static_cast<extended>(array[i][0]) * m.array[0][i] + sum);
        } else {
            error(27);
        }
    }
    return sum;
}

// The scalar on the left. c - m is formed as (m * -1.0) + c, so a matrix that
// is not square is reported by operator+(double), code 14, and comes back
// negated.
template <class T>
TMatrix<T> operator+(double c, TMatrix<T>& m)
{
    return m + c;
}

template <class T>
TMatrix<T> operator-(double c, TMatrix<T>& m)
{
    TMatrix<T> t = m * -1.0;
    return t + c;
}

template <class T>
TMatrix<T> operator*(double c, TMatrix<T>& m)
{
    return m * c;
}

// ---------------------------------------------------------------------------
// Text input and output

// Two integers, then setSize. When either cannot be read the matrix is left
// as it is (the stream is failed and tells the caller).
template <class T>
int TMatrix<T>::readSize(std::istream& in)
{
    if (in.fail())
        return 0;
    long long size1 = 0;
    long long size2 = 0;
    bool read1 = extractInteger(in, size1);
    bool read2 = extractInteger(in, size2);
    if (read1 && read2) {
        auto clamp = [](long long v) { return static_cast<int>(v < -1 ? -1 : v > maxSize + 1 ? maxSize + 1 : v); };
        setSize(clamp(size1), clamp(size2));
    }
    return 1;
}

// Once one number cannot be read, every later extraction does nothing, so the
// loop stops at the first failure: the elements not read keep their values.
// A buffer that shows its bytes is parsed in place, with the same results.
template <class T>
int TMatrix<T>::readArray(std::istream& in)
{
    if (in.fail())
        return 0;
    if (auto* buf = dynamic_cast<ViewableStreambuf*>(in.rdbuf())) {
        for (int i = 0; i < sizeRow; i++)
            for (int j = 0; j < sizeCol; j++)
                if (!extractNumberFromView(in, *buf, array[i][j]))
                    return 1;
        return 1;
    }
    for (int i = 0; i < sizeRow; i++)
        for (int j = 0; j < sizeCol; j++)
            if (!extractNumber(in, array[i][j]))
                return 1;
    return 1;
}

template <class T>
int TMatrix<T>::writeSize(std::ostream& out)
{
    if (out.fail())
        return 0;
    out.width(0);
    out << static_cast<int>(sizeRow) << ' ' << static_cast<int>(sizeCol) << std::endl;
    return 1;
}

// Rows are formatted many at once and written as whole lines in their order,
// each followed by a flush; every element gets a field of 14, as if the width
// were set before each number.
template <class T>
int TMatrix<T>::writeArray(std::ostream& out)
{
    if (out.fail())
        return 0;
    const ElementTextFormat format{14, out.fill(), static_cast<int>(out.precision()),
                                   (out.flags() & std::ios::showpoint) != 0};
    // The text is made in batches of rows; where the memory for them runs
    // out, a row at a time, as the numbers themselves need none.
    std::optional<ElementLines> batches;
    try {
        batches.emplace(sizeRow, sizeCol, format);
    } catch (const std::bad_alloc&) {
        batches.emplace(sizeRow, sizeCol, format, 0);
    }
    ElementLines& lines = *batches;
    lines.writeAll(array, sizeRow, [&out](const std::string& line) {
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        out.flush();
    });
    out.width(0);
    return 1;
}

template <class T>
std::istream& operator>>(std::istream& in, TMatrix<T>& m)
{
    m.readSize(in);
    m.readArray(in);
    return in;
}

template <class T>
std::ostream& operator<<(std::ostream& out, TMatrix<T>& m)
{
    m.writeSize(out);
    m.writeArray(out);
    return out;
}

#endif
