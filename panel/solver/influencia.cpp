/*
 * Computes the velocity that unit-density source panels induce at a point, choosing the formula by
 * distance from the centroid. EMPAQUETA copies a finished panel into plain arrays, and VEL_FUENTE
 * picks point source, quadrupole or exact edge sums, turning into local axes and back for the last
 * two. The MATRIZ functions wrap these kernels for single evaluations. TablaFuentes packs the
 * copies once; INFLUENCIAS gives those in the requested range the point-source value, then
 * recomputes the near ones through VEL_FUENTE.
 */
#include "panel/solver/influencia.h"

#include <cmath>
#include <initializer_list>

#include "panel/matrix/merror.h"
#include "panel/matrix/mfichero.h"

namespace panel {

namespace {

// Short of 2 pi by about 1.3e-6; the tests compare with this literal exactly.
constexpr double kDosPi = 6.283184;
// Absolute distance, not scaled by the panel's size.
constexpr double kCentro = 0.001;

// Dumps the panel and the point that fall on one of its edges, then stops.
[[noreturn]] void en_arista(const FuenteHS& f, const double pl[3])
{
  MPROPIA X(3, 4), P(3, 1);
  for (int k = 0; k < 4; ++k) {
    X.m[1][k + 1] = f.x[k];
    X.m[2][k + 1] = f.y[k];
    X.m[3][k + 1] = f.z[k];
  }
  for (int i = 0; i < 3; ++i)
    P.m[i + 1][1] = pl[i];
  MESCRIBE(X, "XX.temp");
  MESCRIBE(P, "P.temp");
  merror("estoy aqui");
}

// atan(num / den) with its limit 0 for num = 0, where IEEE gives 0 / 0 for a
// point in the panel's plane on the line of an edge.
inline double arco(double num, double den)
{
  return num == 0.0 ? 0.0 : std::atan(num / den);
}

// Exact velocity of the plane quadrilateral, local axes.
void hess_smith(const FuenteHS& f, const double pl[3], double vl[3])
{
  const double x = pl[0], y = pl[1], z = pl[2];
  double r[5], e[5], h[5];
  for (int k = 0; k < 4; ++k) {
    const double dx = x - f.x[k], dy = y - f.y[k], dz = z - f.z[k];
    r[k] = std::sqrt(dx * dx + dy * dy + dz * dz);
    // z stands for dz here: the formula takes the corners to lie in the local plane z = 0.
    e[k] = dx * dx + z * z;
    h[k] = dx * dy;
  }
  r[4] = r[0];
  e[4] = e[0];
  h[4] = h[0];
  double vx = 0.0, vy = 0.0, vz = 0.0;
  for (int k = 0; k < 4; ++k) {
    // The sum exceeds the edge length except on the edge itself, where the logarithm would
    // diverge. The negated test below also catches NaN, which is never greater than 0.
    const double suma = r[k] + r[k + 1];
    // Every edge is tested: a point on any of them has no finite velocity.
    if (!(suma - f.d[k] > 0.0))
      en_arista(f, pl);
    // Divides by the edge length, so no edge may have length zero.
    const double q = std::log((suma - f.d[k]) / (suma + f.d[k])) / f.d[k];
    vx += (f.y[k + 1] - f.y[k]) * q;
    vy += (f.x[k] - f.x[k + 1]) * q;
    // An edge parallel to the local y axis has two equal arctangents of
    // infinite argument, which cancel.
    if (std::isfinite(f.m[k])) {
      vz += arco(f.m[k] * e[k] - h[k], z * r[k]) - arco(f.m[k] * e[k + 1] - h[k + 1], z * r[k + 1]);
    }
  }
  vl[0] = vx;
  vl[1] = vy;
  vl[2] = vz;
}

// Point source plus the second-moment term; there is no dipole because M is taken about the
// centroid. d must equal |pl|, which a rotation leaves unchanged, so the global distance will do.
// Column j of g goes with M[j], and the xy column already counts both xy and yx.
void cuadrupolo(const double pl[3], double d, double A, const double M[3], double vl[3])
{
  const double x = pl[0], y = pl[1], z = pl[2];
  const double x2 = x * x, y2 = y * y, z2 = z * z;
  const double g[3][3] = {
      {1.5 * x * (3 * y2 + 3 * z2 - 2 * x2), 3 * y * (y2 + z2 - 4 * x2), 1.5 * x * (x2 + z2 - 4 * y2)},
      {1.5 * y * (y2 + z2 - 4 * x2), 3 * x * (x2 + z2 - 4 * y2), 1.5 * y * (3 * x2 + 3 * z2 - 2 * y2)},
      {1.5 * z * (y2 + z2 - 4 * x2), -15 * x * y * z, 1.5 * z * (x2 + z2 - 4 * y2)},
  };
  const double d2 = d * d, d3 = d2 * d, d7 = d3 * d3 * d;
  for (int i = 0; i < 3; ++i) {
    vl[i] = A / d3 * pl[i] - (g[i][0] * M[0] + g[i][1] * M[1] + g[i][2] * M[2]) / d7;
  }
}

void a_local(const FuenteHS& f, const double r[3], double pl[3])
{
  for (int i = 0; i < 3; ++i)
    pl[i] = f.T[i][0] * r[0] + f.T[i][1] * r[1] + f.T[i][2] * r[2];
}

// Inverse of a_local: e holds the same axes that form the rows of T.
void a_global(const FuenteHS& f, const double vl[3], double V[3])
{
  for (int i = 0; i < 3; ++i)
    V[i] = f.e[0][i] * vl[0] + f.e[1][i] * vl[1] + f.e[2][i] * vl[2];
}

void columna(MATRIZ a, double v[3])
{
  for (int i = 0; i < 3; ++i)
    v[i] = a.m[i + 1][1];
}

void a_columna(const double v[3], MATRIZ a)
{
  for (int i = 0; i < 3; ++i)
    a.m[i + 1][1] = v[i];
}

// Corner data of the local corners X (3 x 4) into f.
void esquinas(MATRIZ X, FuenteHS& f)
{
  for (int k = 0; k < 5; ++k) {
    const int c = k % 4 + 1;
    f.x[k] = X.m[1][c];
    f.y[k] = X.m[2][c];
    f.z[k] = X.m[3][c];
  }
  for (int k = 0; k < 4; ++k) {
    const double dx = f.x[k + 1] - f.x[k], dy = f.y[k + 1] - f.y[k], dz = f.z[k + 1] - f.z[k];
    f.d[k] = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Infinite when the edge is parallel to y (dx = 0); hess_smith tests for that before use.
    f.m[k] = dy / dx;
  }
}

}  // namespace

// A snapshot by value: later changes to the panel do not reach it, so stage 1 must be complete.
FuenteHS EMPAQUETA(const PANEL& p)
{
  FuenteHS f{};
  columna(p.centroid, f.c);
  columna(p.normal, f.n);
  columna(p.e1, f.e[0]);
  columna(p.e2, f.e[1]);
  columna(p.e3, f.e[2]);
  columna(p.moments, f.M);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      f.T[i][j] = p.rotation.m[i + 1][j + 1];
  }
  f.area = p.area;
  f.R1 = p.near_radius;
  f.R2 = p.far_radius;
  esquinas(p.local_corners, f);
  return f;
}

void VEL_FUENTE(const FuenteHS& f, const double P[3], double V[3])
{
  const double r[3] = {P[0] - f.c[0], P[1] - f.c[1], P[2] - f.c[2]};
  const double d = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  // The point source needs no local axes, so it returns early. A NaN distance fails this and the
  // later tests and ends in hess_smith, which stops the run.
  if (d > f.R2) {
    const double s = f.area / (d * d * d);
    for (int i = 0; i < 3; ++i)
      V[i] = s * r[i];
    return;
  }
  // The normal velocity changes sign across the panel; here the value on the normal's side is
  // returned whichever side P is on. The R1 test keeps points beyond a tiny panel's near field on
  // the expansion.
  if (d <= f.R1 && d <= kCentro) {
    for (int i = 0; i < 3; ++i)
      V[i] = kDosPi * f.n[i];
    return;
  }
  double pl[3], vl[3];
  a_local(f, r, pl);
  if (d > f.R1) {
    cuadrupolo(pl, d, f.area, f.M, vl);
  } else {
    hess_smith(f, pl, vl);
  }
  a_global(f, vl, V);
}

// Writes fuente.local_point and fuente.local_velocity although fuente is const, so calls on one
// panel must not run concurrently. The local velocity is rotated back from v because VEL_FUENTE
// returns only the global one.
void VEL_PANEL(const PANEL& fuente, MATRIZ P, MATRIZ V)
{
  double p[3], v[3];
  columna(P, p);
  const FuenteHS f = EMPAQUETA(fuente);
  VEL_FUENTE(f, p, v);
  const double r[3] = {p[0] - f.c[0], p[1] - f.c[1], p[2] - f.c[2]};
  double pl[3], vl[3];
  a_local(f, r, pl);
  for (int i = 0; i < 3; ++i)
    vl[i] = f.T[i][0] * v[0] + f.T[i][1] * v[1] + f.T[i][2] * v[2];
  a_columna(pl, fuente.local_point);
  a_columna(vl, fuente.local_velocity);
  a_columna(v, V);
}

// p1.work holds the second term, so neither P nor V may be that matrix. P is read again after V is
// written, so those two must be distinct as well.
void VEL_2PANELES(const PANEL& p1, const PANEL& p2, MATRIZ P, MATRIZ V)
{
  VEL_PANEL(p1, P, V);
  VEL_PANEL(p2, P, p1.work);
  MSUM(V, p1.work, V);
}

void VEL_4PANELES(const PANEL& p1, const PANEL& p2, const PANEL& p3, const PANEL& p4, MATRIZ P, MATRIZ V)
{
  VEL_PANEL(p1, P, V);
  for (const PANEL& p : {p2, p3, p4}) {
    VEL_PANEL(p, P, p1.work);
    MSUM(V, p1.work, V);
  }
}

// Fills only corners, edge lengths and slopes, which is all that hess_smith reads; the exact
// formula is used at any distance.
void VEL_HESS_SMITH(MATRIZ PL, MATRIZ X, MATRIZ VL)
{
  FuenteHS f{};
  esquinas(X, f);
  double pl[3], vl[3];
  columna(PL, pl);
  hess_smith(f, pl, vl);
  a_columna(vl, VL);
}

void VEL_CUADRUPOLO(MATRIZ PL, double d, double A, MATRIZ M, MATRIZ VL)
{
  double pl[3], m[3], vl[3];
  columna(PL, pl);
  columna(M, m);
  cuadrupolo(pl, d, A, m, vl);
  a_columna(vl, VL);
}

// Serves global or local axes alike, as r is only scaled; d must be |r| and not zero.
void VEL_MONOPOLO(MATRIZ r, double d, double A, MATRIZ V)
{
  const double s = A / (d * d * d);
  for (int i = 1; i <= 3; ++i)
    V.m[i][1] = s * r.m[i][1];
}

TablaFuentes::TablaFuentes(const PROBLEMA& pr, const PANEL* fuentes, int Nw, int n)
{
  // Entries 1 to n + 1 are used, the last closing the range of strength n. With Nw = 2 and n = 3
  // they become 0, 4, 8, 10.
  inicio_.assign(static_cast<std::size_t>(n) + 2, 0);
  copias_.reserve(static_cast<std::size_t>(4 * Nw + 2 * (n - Nw)));
  const IMATRIZ bloques[4] = {pr.block1, pr.block2, pr.block3, pr.block4};
  for (int j = 1; j <= n; ++j) {
    inicio_[j] = static_cast<int>(copias_.size());
    for (int b = 0; b < (j <= Nw ? 4 : 2); ++b)
      copias_.push_back(EMPAQUETA(fuentes[bloques[b].m[j][1]]));
  }
  inicio_[n + 1] = static_cast<int>(copias_.size());
  for (const FuenteHS& f : copias_) {
    cx_.push_back(f.c[0]);
    cy_.push_back(f.c[1]);
    cz_.push_back(f.c[2]);
    area_.push_back(f.area);
    R2_.push_back(f.R2);
  }
  for (std::vector<double>* v : {&vx_, &vy_, &vz_, &d_})
    v->resize(copias_.size());
}

namespace {

// Point-source velocity (vx, vy, vz) and distance of copies [c1, c2) at P,
// from their centroids (cx, cy, cz) and areas.
__attribute__((target_clones("avx2", "default"))) void monopolos(const double* __restrict cx,
                                                                 const double* __restrict cy,
                                                                 const double* __restrict cz,
                                                                 const double* __restrict area, const double* P, int c1,
                                                                 int c2, double* __restrict vx, double* __restrict vy,
                                                                 double* __restrict vz, double* __restrict dist)
{
  const double px = P[0], py = P[1], pz = P[2];
  for (int c = c1; c < c2; ++c) {
    const double rx = px - cx[c], ry = py - cy[c], rz = pz - cz[c];
    const double d = std::sqrt(rx * rx + ry * ry + rz * rz);
    // At a centroid d = 0 and the products below are NaN; INFLUENCIAS replaces them, since that
    // distance is within R2.
    const double s = area[c] / (d * d * d);
    vx[c] = s * rx;
    vy[c] = s * ry;
    vz[c] = s * rz;
    dist[c] = d;
  }
}

}  // namespace

void TablaFuentes::INFLUENCIAS(const double P[3], int j1, int j2, double* V)
{
  const int c1 = inicio_[j1], c2 = inicio_[j2 + 1];
  monopolos(cx_.data(), cy_.data(), cz_.data(), area_.data(), P, c1, c2, vx_.data(), vy_.data(), vz_.data(), d_.data());
  for (int c = c1; c < c2; ++c) {
    // The same comparison as in VEL_FUENTE, so a skipped copy already holds the point-source value
    // that function would choose.
    if (d_[c] > R2_[c])
      continue;
    double w[3];
    VEL_FUENTE(copias_[c], P, w);
    vx_[c] = w[0];
    vy_[c] = w[1];
    vz_[c] = w[2];
  }
  for (int j = j1; j <= j2; ++j) {
    double s[3] = {0.0, 0.0, 0.0};
    for (int c = inicio_[j]; c < inicio_[j + 1]; ++c) {
      s[0] += vx_[c];
      s[1] += vy_[c];
      s[2] += vz_[c];
    }
    // Offsets count from j1: with j1 = 5, strength 7 goes to V[6..8]. V needs room for 3 (j2 - j1
    // + 1) doubles.
    double* v = V + 3 * (j - j1);
    v[0] = s[0];
    v[1] = s[1];
    v[2] = s[2];
  }
}

}  // namespace panel
