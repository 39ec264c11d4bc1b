/*
 * Small helpers on matrices indexed from 1: table interpolation, ordering and equality checks,
 * zeroing, a change of axes and scalar conversions. LINTERP goes through MONOTONA and then a
 * separate check for repeats before it divides by a segment width. Results come back by return
 * value, through pointers or in matrix arguments.
 */
#include "panel/matrix/utilidades.h"

#include "panel/matrix/merror.h"

namespace panel {

namespace {

template <class T>
void ceros(MatrizDe<T> a)
{
  for (int i = 1; i <= a.nr; ++i) {
    for (int j = 1; j <= a.nc; ++j)
      a.m[i][j] = 0;
  }
}

// Repeated abscissae pass MONOTONA but leave a segment of zero width.
bool abscisas_repetidas(MATRIZ T)
{
  for (int k = 1; k < T.nc; ++k) {
    if (T.m[1][k] == T.m[1][k + 1])
      return true;
  }
  return false;
}

}  // namespace

double LINTERP(MATRIZ T, double x)
{
  const int n = T.nc;
  // The end abscissae choose the direction; equal ends count as descending, so {1, 1} gets past
  // MONOTONA and is stopped by the repeat check.
  const bool descendente = n >= 2 && T.m[1][n] <= T.m[1][1];
  if (n < 2 || MONOTONA(T, descendente ? 2 : 1) == 0 || abscisas_repetidas(T))
    merror("ERROR 1 EN LINTERP");
  int k = 2;
  if (descendente) {
    while (x < T.m[1][k] && k < n)
      ++k;
  } else {
    while (x > T.m[1][k] && k < n)
      ++k;
  }
  return (T.m[2][k] - T.m[2][k - 1]) * (T.m[1][k - 1] - x) / (T.m[1][k - 1] - T.m[1][k]) + T.m[2][k - 1];
}

int MONOTONA(MATRIZ a, int modo)
{
  for (int j = 1; j < a.nc; ++j) {
    const double x = a.m[1][j];
    const double y = a.m[1][j + 1];
    // With a NaN both comparisons are false, so mode 1 accepts the pair while the negated test of
    // the other modes rejects it.
    if (modo == 1 ? x > y : !(x >= y))
      return 0;
  }
  return 1;
}

void LOCAL_A_GLOBAL(MATRIZ a, MATRIZ b, MATRIZ e1, MATRIZ e2, MATRIZ e3, MATRIZ c)
{
  MATRIZ ejes = MCREA(3, 3);
  const MATRIZ e[3] = {e1, e2, e3};
  for (int k = 0; k < 3; ++k)
    MINCRUSTAR(ejes, e[k], 1, k + 1);
  MPRODMAT(ejes, a, b);
  MSUM(b, c, b);
  MLIBERA(ejes);
}

int MCOMPARA(MATRIZ a, MATRIZ b)
{
  if (a.nr != b.nr || a.nc != b.nc)
    return 0;
  for (int i = 1; i <= a.nr; ++i) {
    for (int j = 1; j <= a.nc; ++j) {
      if (a.m[i][j] < b.m[i][j] || a.m[i][j] > b.m[i][j])
        return 0;
    }
  }
  return 1;
}

void MCEROS(MATRIZ a)
{
  ceros(a);
}
void MICEROS(IMATRIZ a)
{
  ceros(a);
}

void MAXIMO(double x, double y, double* z)
{
  *z = x <= y ? y : x;
}

double NORMA2(MATRIZ a)
{
  return a.m[1][1] * a.m[1][1] + a.m[2][1] * a.m[2][1] + a.m[3][1] * a.m[3][1];
}

void seg_a_hms(double segundos, int* h, int* m, int* s)
{
  // The fraction is dropped before the split: 3725.9 becomes 3725, giving 1, 2 and 5.
  const int t = static_cast<int>(segundos);
  *h = t / 3600;
  *m = (t - 3600 * *h) / 60;
  *s = t - 60 * (*m + 60 * *h);
}

}  // namespace panel
