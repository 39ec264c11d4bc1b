/*
 * Solves a linear system by repeated sweeps that build each new iterate from the previous one
 * alone. The scratch column r serves twice per sweep, first for the sums and then for the residual
 * A x - b that decides whether to go on.
 */
#include "panel/matrix/jacobi.h"

#include <cmath>

namespace panel {

namespace {

void barrido(MATRIZ A, MATRIZ b, MATRIZ x, MATRIZ r, int n)
{
  for (int i = 1; i <= n; ++i) {
    const double* ai = A.m[i];
    double sum = 0.0;
    for (int j = 1; j <= n; ++j) {
      if (j != i)
        sum += ai[j] * x.m[j][1];
    }
    r.m[i][1] = b.m[i][1] - sum;
  }
  // x changes only after the loop above has read it for all rows; merging the loops would turn
  // this into Gauss-Seidel.
  for (int i = 1; i <= n; ++i)
    x.m[i][1] = r.m[i][1] / A.m[i][i];
}

}  // namespace

int JACOBI(MATRIZ A, MATRIZ b, int n, const InformeJacobi& informe)
{
  MATRIZ x = MCREA(n, 1);
  MATRIZ r = MCREA(n, 1);
  MIGUAL(b, x);
  int resultado = 0;
  double anterior = 0.0;
  for (int s = 1; s <= 100; ++s) {
    barrido(A, b, x, r, n);
    MPRODMAT(A, x, r);
    MRESTA(r, b, r);
    double res = 0.0;
    MNORMA(r, &res);
    if (informe)
      informe(s, res);
    if (!std::isfinite(res) || (s >= 3 && res > anterior))
      break;
    if (res < 0.01) {
      MIGUAL(x, b);
      resultado = 1;
      break;
    }
    anterior = res;
  }
  MLIBERA(x);
  MLIBERA(r);
  return resultado;
}

}  // namespace panel
