/*
 * Fits a smooth surface through scattered points and uses it to carry new wave heights from panel
 * centroids to nodes and waterline points. A dense system is built with one row per point, solved
 * for the coefficients, and the surface is then evaluated as a weighted sum of distances to those
 * points. Evaluation must use the same type, points and constant c as the fit, since the
 * coefficients have meaning only with them.
 */
#include "panel/solver/multicuadrica.h"

#include <cmath>

#include "panel/matrix/jacobi.h"
#include "panel/matrix/lu.h"
#include "panel/matrix/merror.h"
#include "panel/matrix/mfichero.h"
#include "panel/matrix/utilidades.h"

namespace panel {

namespace {

// Rows of P holding u, v and w for the type, or false.
bool filas(int tipo, int* u, int* v, int* w)
{
  static constexpr int kFilas[3][3] = {{2, 3, 1}, {1, 3, 2}, {1, 2, 3}};
  if (tipo < 1 || tipo > 3)
    return false;
  *u = kFilas[tipo - 1][0];
  *v = kFilas[tipo - 1][1];
  *w = kFilas[tipo - 1][2];
  return true;
}

// 1 / (2 g) for g = 9.80665, as the program rounds it.
constexpr double kBernoulli = 0.0509858;

}  // namespace

MPROPIA MQ_SISTEMA(int tipo, MATRIZ P, MATRIZ coef, double c)
{
  int fu = 0, fv = 0, fw = 0;
  if (!filas(tipo, &fu, &fv, &fw))
    merror("ERROR DE TIPO EN MQ_COEFS");
  const int n = P.nc;
  const double* u = P.m[fu];
  const double* v = P.m[fv];
  MPROPIA A(n, n);
  for (int i = 1; i <= n; ++i) {
    double* fila = A.m[i];
    for (int j = 1; j <= n; ++j) {
      const double du = u[j] - u[i], dv = v[j] - v[i];
      // The diagonal is sqrt(c), and the matrix is symmetric because only squared differences
      // enter.
      fila[j] = std::sqrt(du * du + dv * dv + c);
    }
    // coef carries the right side in and the solution out, so its values are lost once solved.
    coef.m[i][1] = P.m[fw][i];
  }
  return A;
}

void MQ_COEFS(int tipo, MATRIZ P, MATRIZ coef, double c, const std::string& log)
{
  const int n = P.nc;
  const MPROPIA A = MQ_SISTEMA(tipo, P, coef, c);
  if (JACOBI(A, coef, n) == 0)
    MQ_LU(A, coef, [&log](MATRIZ a, IMATRIZ indice, double* signo) { lu_decmp(a, indice, signo, log.c_str()); });
}

void MQ_LU(MATRIZ A, MATRIZ coef, const std::function<void(MATRIZ, IMATRIZ, double*)>& descomponer)
{
  const int n = A.nr;
  IMPROPIA indice(1, n);
  MPROPIA fila(1, n);
  double signo = 1.0;
  descomponer(A, indice, &signo);
  // The right side goes through lu_bcksb as a row, hence the transposition before and after.
  MTRASP(coef, fila);
  lu_bcksb(A, indice, fila);
  MTRASP(fila, coef);
}

// With one point of value 3 and c = 4 the coefficient is 1.5; at an offset of (3, 4) the result is
// 1.5 * sqrt(29).
double mq_inter(double x, double y, int tipo, MATRIZ P, MATRIZ coef, double c)
{
  int fu = 0, fv = 0, fw = 0;
  if (!filas(tipo, &fu, &fv, &fw))
    merror("ERROR DE TIPO EN mq_inter");
  const double* u = P.m[fu];
  const double* v = P.m[fv];
  double s = 0.0;
  for (int k = 1; k <= P.nc; ++k) {
    const double du = x - u[k], dv = y - v[k];
    s += coef.m[k][1] * std::sqrt(du * du + dv * dv + c);
  }
  return s;
}

void PATRON_OLA(const PROBLEMA& pr, PANEL* campo, const SISTEMA& s, const std::string& prefijo)
{
  const int h = pr.fs_nodes / 2;
  const int m = pr.fs_panels / 2;
  const int d3 = pr.hull_panels;
  MPROPIA e(m, 1);
  MPROPIA P(3, m);
  const double Q = NORMA2(s.v_inf);
  for (int i = d3 + 1; i <= d3 + m; ++i) {
    PANEL& panel = campo[i];
    const double q = NORMA2(panel.velocity);
    // Q and q are squared speeds: 5 and 4 m/s give 9 * 0.0509858 = 0.4588722. Subtracting the
    // present height makes dz a change, so adding it puts the centroid at the Bernoulli height.
    const double dz = (Q - q) * kBernoulli - panel.centroid.m[3][1];
    panel.wave_change = dz;
    panel.centroid.m[3][1] += dz;
    campo[i + m].centroid.m[3][1] += dz;
    // Copied after the shift, so the surface is fitted to the new heights.
    for (int f = 1; f <= 3; ++f)
      P.m[f][i - d3] = panel.centroid.m[f][1];
  }
  MQ_COEFS(3, P, e, 1.0, prefijo + "out.out");
  for (int j = pr.hull_nodes + 1; j <= pr.hull_nodes + h; ++j) {
    pr.X.m[3][j] = mq_inter(pr.X.m[1][j], pr.X.m[2][j], 3, P, e, 1.0);
    pr.X.m[3][j + h] = pr.X.m[3][j];
  }
  for (int k = 1; k <= pr.side_points; ++k) {
    pr.Xflot.m[3][k] = mq_inter(pr.Xflot.m[1][k], pr.Xflot.m[2][k], 3, P, e, 1.0);
    pr.Xflot.m[3][k + pr.side_points] = pr.Xflot.m[3][k];
  }
  MESCRIBE(e, (prefijo + "mq_a.dat").c_str());
}

}  // namespace panel
