#pragma once

#include "panel/matrix/matriz.h"

namespace panel {

// Linear interpolation in the table T (row 1 abscissae, row 2 ordinates),
// extended beyond its ends. The abscissae must be strictly monotone.
double LINTERP(MATRIZ T, double x);
// 1 when row 1 of a is non-decreasing (mode 1) or non-increasing (other modes).
int MONOTONA(MATRIZ a, int modo);
// b = e1 a1 + e2 a2 + e3 a3 + c.
void LOCAL_A_GLOBAL(MATRIZ a, MATRIZ b, MATRIZ e1, MATRIZ e2, MATRIZ e3, MATRIZ c);
// 1 when a and b have the same size and no pair of entries compares unequal.
int MCOMPARA(MATRIZ a, MATRIZ b);
void MCEROS(MATRIZ a);
void MICEROS(IMATRIZ a);
void MAXIMO(double x, double y, double* z);
double NORMA2(MATRIZ a);
void seg_a_hms(double segundos, int* h, int* m, int* s);

}  // namespace panel
