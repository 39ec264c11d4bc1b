/*
 * Prepares the free-surface grid for derivatives taken along its own lines. One pass classes the
 * panels by their place in the grid. Another fits splines through the centroids, along the strips
 * and then across them, and stores arc lengths and the inverse of the matrix of the two unit
 * tangents. The spline routines depend on order: second derivatives first, then slopes read from
 * them, then lengths summed from the slopes. Indices start at 1, free-surface panels follow the
 * hull ones, and the second half begins fs_panels / 2 after the first.
 */
#include "panel/solver/lineasfs.h"

#include <cmath>
#include <initializer_list>

#include "panel/matrix/merror.h"

namespace panel {

namespace {

constexpr int kMaxPasadas = 20;

// Spline of the centroids of `n` panels from `primero` stepping by `paso`:
// parameters 1..n, coordinates X, Y, Z and their second derivatives.
struct Linea {
  explicit Linea(int n) : n(n), T(n, 1), X(n, 1), Y(n, 1), Z(n, 1), X2(n, 1), Y2(n, 1), Z2(n, 1)
  {
    for (int k = 1; k <= n; ++k)
      T.m[k][1] = k;
  }

  // Overwrites the previous fit, so one object serves line after line of n points; the end chords
  // need n of at least 2.
  void ajusta(const PANEL* campo, int primero, int paso)
  {
    for (int k = 1; k <= n; ++k) {
      const MATRIZ c = campo[primero + (k - 1) * paso].centroid;
      X.m[k][1] = c.m[1][1];
      Y.m[k][1] = c.m[2][1];
      Z.m[k][1] = c.m[3][1];
    }
    // These MATRIZ copies point at the members' storage, so what SPLI_Y2 writes through segundas
    // lands in X2, Y2 and Z2.
    const MATRIZ valores[3] = {X, Y, Z};
    const MATRIZ segundas[3] = {X2, Y2, Z2};
    for (int c = 0; c < 3; ++c) {
      const MATRIZ V = valores[c];
      const double yp1 = (V.m[2][1] - V.m[1][1]) / (T.m[2][1] - T.m[1][1]);
      const double ypn = (V.m[n][1] - V.m[n - 1][1]) / (T.m[n][1] - T.m[n - 1][1]);
      SPLI_Y2(T, V, n, yp1, ypn, segundas[c]);
    }
  }

  int n;
  MPROPIA T, X, Y, Z, X2, Y2, Z2;
};

// With d7 = 8, a strip of 7 panels, r = 0..6 gives -1, 0, 0, 0, 1, 1, 2. A strip of 4 has no panel
// of class 0.
int clase_along(int r, int d7)
{
  if (r == 0)
    return -1;
  if (r < d7 - 4)
    return 0;
  if (r < d7 - 2)
    return 1;
  return 2;
}

// Bands of L panels are counted from both edges, negative from the first strip and positive from
// the last. With six strips, H = 6L, the bands meet and class 0 is empty.
int clase_across(int k, int L, int H)
{
  if (k <= L)
    return -1;
  if (k <= 2 * L)
    return -2;
  if (k <= 3 * L)
    return -3;
  if (k <= H - 3 * L)
    return 0;
  if (k <= H - 2 * L)
    return 3;
  if (k <= H - L)
    return 2;
  return 1;
}

}  // namespace

void CLASES_FS(const PROBLEMA& pr, PANEL* campo)
{
  const int d7 = pr.fs_grid[0];
  const int franjas = pr.fs_grid[4] + 1;
  const int L = d7 - 1;
  const int H = pr.fs_panels / 2;
  if (L < 4 || franjas < 6 || H != franjas * L) {
    merror("ERROR EN CLASES_FS: LA SUPERFICIE LIBRE DEBE TENER AL MENOS 6 FRANJAS DE 4 PANELES");
  }
  const int d3 = pr.hull_panels;
  for (int k = 1; k <= H; ++k) {
    const int along = clase_along((k - 1) % L, d7);
    const int across = clase_across(k, L, H);
    for (int p : {d3 + k, d3 + H + k}) {
      campo[p].along_class = along;
      campo[p].across_class = across;
    }
  }
}

void LINEAS_FS(const PROBLEMA& pr, PANEL* campo)
{
  const int d3 = pr.hull_panels;
  const int L = pr.fs_grid[0] - 1;
  const int franjas = pr.fs_grid[4] + 1;
  const int H = pr.fs_panels / 2;
  MPROPIA G(4, pr.panels);

  Linea franja(L);
  for (int f = 0; f < 2 * franjas; ++f) {
    const int primero = d3 + 1 + f * L;
    franja.ajusta(campo, primero, 1);
    for (int k = 1; k <= L; ++k) {
      const int p = primero + k - 1;
      G.m[1][p] = SPLI_YP1(franja.T, franja.X, franja.X2, k);
      G.m[2][p] = SPLI_YP1(franja.T, franja.Y, franja.Y2, k);
      campo[p].s_along = SPL_LO3D(franja.T, franja.X, franja.X2, franja.Y, franja.Y2, franja.Z, franja.Z2, 1.0, k);
    }
  }

  Linea cruce(franjas);
  for (int l = 0; l < 2 * L; ++l) {
    // The first L lines start in the first half and the rest in the second: with L = 6 and H = 36,
    // l = 7 starts at d3 + 38.
    const int primero = d3 + 1 + l % L + (l / L) * H;
    cruce.ajusta(campo, primero, L);
    for (int k = 1; k <= franjas; ++k) {
      const int p = primero + (k - 1) * L;
      G.m[3][p] = SPLI_YP1(cruce.T, cruce.X, cruce.X2, k);
      G.m[4][p] = SPLI_YP1(cruce.T, cruce.Y, cruce.Y2, k);
      campo[p].s_across = SPL_LO3D(cruce.T, cruce.X, cruce.X2, cruce.Y, cruce.Y2, cruce.Z, cruce.Z2, 1.0, k);
    }
  }

  for (int p = d3 + 1; p <= d3 + pr.fs_panels; ++p) {
    const double la = std::sqrt(G.m[1][p] * G.m[1][p] + G.m[2][p] * G.m[2][p]);
    const double lc = std::sqrt(G.m[3][p] * G.m[3][p] + G.m[4][p] * G.m[4][p]);
    const double a = G.m[1][p] / la, b = G.m[2][p] / la;
    const double c = G.m[3][p] / lc, e = G.m[4][p] / lc;
    // The unit tangents (a, b) and (c, e) express the line derivatives through those in x and y;
    // the stored values invert that 2 x 2 system. For (1, 0) and (0, -1), det = -1, so kx_along =
    // 1 and ky_across = -1.
    const double det = a * e - c * b;
    campo[p].kx_along = e / det;
    campo[p].kx_across = -b / det;
    campo[p].ky_along = -c / det;
    campo[p].ky_across = a / det;
  }
}

void SPLI_Y2(MATRIZ T, MATRIZ Y, int n, double yp1, double ypn, MATRIZ Y2)
{
  const auto t = [&](int i) { return T.m[i][1]; };
  const auto y = [&](int i) { return Y.m[i][1]; };
  double** y2 = Y2.m;
  MPROPIA U(n, 1);
  double** u = U.m;
  if (yp1 >= 9.9e29) {
    y2[1][1] = 0.0;
    u[1][1] = 0.0;
  } else {
    y2[1][1] = -0.5;
    u[1][1] = (3.0 / (t(2) - t(1))) * ((y(2) - y(1)) / (t(2) - t(1)) - yp1);
  }
  // Forward sweep of the tridiagonal system: until the back substitution, y2 holds elimination
  // factors and u the reduced right side. With unit spacing and a given start slope, i = 2 has sig
  // = 0.5, p = 1.75 and y2 = -0.2857.
  for (int i = 2; i <= n - 1; ++i) {
    const double sig = (t(i) - t(i - 1)) / (t(i + 1) - t(i - 1));
    const double p = sig * y2[i - 1][1] + 2.0;
    y2[i][1] = (sig - 1.0) / p;
    u[i][1] = (y(i + 1) - y(i)) / (t(i + 1) - t(i)) - (y(i) - y(i - 1)) / (t(i) - t(i - 1));
    u[i][1] = (6.0 * u[i][1] / (t(i + 1) - t(i - 1)) - sig * u[i - 1][1]) / p;
  }
  double qn = 0.0, un = 0.0;
  if (ypn < 9.9e29) {
    qn = 0.5;
    un = (3.0 / (t(n) - t(n - 1))) * (ypn - (y(n) - y(n - 1)) / (t(n) - t(n - 1)));
  }
  y2[n][1] = (un - qn * u[n - 1][1]) / (qn * y2[n - 1][1] + 1.0);
  for (int k = n - 1; k >= 1; --k)
    y2[k][1] = y2[k][1] * y2[k + 1][1] + u[k][1];
}

double SPLI_YP1(MATRIZ T, MATRIZ Y, MATRIZ Y2, double x)
{
  const int n = T.nr;
  const auto t = [&](int i) { return T.m[i][1]; };
  // Absorbs rounding at the ends, such as that of t1 + i * w in SPL_LO3D.
  if (x < t(1) && std::fabs(x - t(1)) < 1e-6)
    x = t(1);
  if (x > t(n) && std::fabs(x - t(n)) < 1e-6)
    x = t(n);
  if (x < t(1))
    merror("ERROR EN SPLI_YP1: X<XMIN DEL SPLINE");
  if (x > t(n))
    merror("ERROR EN SPLI_YP2: X>XMAX DEL SPLINE");
  int lo = 1, hi = n;
  while (hi - lo > 1) {
    const int k = (hi + lo) / 2;
    if (t(k) > x) {
      hi = k;
    } else {
      lo = k;
    }
  }
  const double h = t(hi) - t(lo);
  if (h == 0.0)
    merror("Bad x input to routine spli_yp1.\n");
  const double a = (t(hi) - x) / h;
  const double b = (x - t(lo)) / h;
  return (Y.m[hi][1] - Y.m[lo][1]) / h - (3.0 * a * a - 1.0) * h * Y2.m[lo][1] / 6.0 +
         (3.0 * b * b - 1.0) * h * Y2.m[hi][1] / 6.0;
}

double SPL_LO3D(MATRIZ T, MATRIZ X, MATRIZ X2, MATRIZ Y, MATRIZ Y2, MATRIZ Z, MATRIZ Z2, double t1, double t2)
{
  const double tmin = T.m[1][1];
  const double tmax = T.m[X.nr][1];
  if (t2 < t1)
    merror("ERROR EN SPL_LO3D: T2>=T1. T1 DEBE SER <= T2");
  if (t1 < tmin)
    merror("ERROR EN SPL_LO3D: T1<TMIN DEL SPLINE");
  if (t2 > tmax)
    merror("ERROR EN SPL_LO3D: T2>TMAX DEL SPLINE");
  if (t1 == t2)
    return 0.0;
  const auto rapidez = [&](double t) {
    const double dx = SPLI_YP1(T, X, X2, t), dy = SPLI_YP1(T, Y, Y2, t), dz = SPLI_YP1(T, Z, Z2, t);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  };
  double anterior = 0.0;
  int m = 2;
  // The interval count m - 1 goes 1, 3, 7, up to 2^20 - 1. With anterior at 0, the first pass can
  // only return a zero length.
  for (int pasada = 1; pasada <= kMaxPasadas; ++pasada, m *= 2) {
    const int N = m - 1;
    const double w = (t2 - t1) / N;
    double longitud = 0.0;
    for (int i = 1; i <= N; ++i) {
      const double ta = t1 + (i - 1) * w, tb = t1 + i * w;
      longitud += (tb - ta) * (rapidez(ta) + rapidez(tb)) * 0.5;
    }
    // A NaN would fail the agreement test on every pass, so the loop is left at once for the error
    // below.
    if (!std::isfinite(longitud))
      break;
    if (std::fabs(longitud - anterior) <= 0.0001 * std::fabs(anterior))
      return longitud;
    anterior = longitud;
  }
  merror("ERROR EN SPL_LO3D: LA LONGITUD NO CONVERGE");
}

}  // namespace panel
