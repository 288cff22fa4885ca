// The matrices' copy constructor and assignment take a plain reference. A
// cut (getPart, getCol) returns its block as a temporary; naming it here lets
// the copy constructor make the local from it, as for every other copy of a
// matrix.
#ifndef GAUSSCO1_MATRIX_LVALUE_H
#define GAUSSCO1_MATRIX_LVALUE_H

template <class M>
M& lvalue(M&& temporary)
{
    return temporary;
}

#endif
