// The software type's fused update over a row: a[j] = softExactUpdate(a[j],
// b[j], c) for every j, with the same bits, several elements at a time.
#ifndef GAUSSCO1_BASE_SOFT_EXACT_UPDATE_ROW_H
#define GAUSSCO1_BASE_SOFT_EXACT_UPDATE_ROW_H

// a[0 .. count) and b[0 .. count) do not overlap.
void softExactUpdateRow(double* a, const double* b, double c, int count);

#endif
