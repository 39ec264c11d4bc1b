/*
 * Reduces the four nodes of a panel to the plane geometry held in its PANEL record.
 * PROPIEDADES_PANELES drives the work: PLANO_MEDIO flattens the corners, TRI_CUAD repairs them in
 * place, EJES_LOCALES builds the frame with area and centroid, and MOMENTOS needs the corners
 * which that step has centred. Matrices are handles with 1-based indices, so results go out
 * through arguments passed by value.
 */
#include "panel/solver/geometria.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "panel/matrix/merror.h"
#include "panel/matrix/utilidades.h"
#include "panel/solver/tricuad.h"

namespace panel {

namespace {

// v = column k of a.
void columna(MATRIZ a, int k, MATRIZ v)
{
  MSUBMATRIX(a, v, 1, k);
}

// Distance between columns i and j of the 3-row matrix a.
double distancia(MATRIZ a, int i, int j)
{
  double s = 0.0;
  for (int f = 1; f <= 3; ++f)
    s += (a.m[f][i] - a.m[f][j]) * (a.m[f][i] - a.m[f][j]);
  return std::sqrt(s);
}

// Point (x, y) of corner k of L, as a 2 x 1 record.
void punto(MATRIZ L, int k, MATRIZ p)
{
  p.m[1][1] = L.m[1][k];
  p.m[2][1] = L.m[2][k];
}

// Midpoint of corners i and j of L, in x and y only.
void medio(MATRIZ L, int i, int j, MATRIZ p)
{
  p.m[1][1] = (L.m[1][i] + L.m[1][j]) / 2.0;
  p.m[2][1] = (L.m[2][i] + L.m[2][j]) / 2.0;
}

// A panel with one node at opposite corners, or on fewer than three nodes,
// has no area: refused with the corner check's message, naming the panel
// and its nodes (the check itself sees coordinates only).
void comprueba_nudos(const PROBLEMA& pr, int p)
{
  int n[5];
  for (int k = 1; k <= 4; ++k)
    n[k] = pr.PANELES.m[k][p];
  // Nodes 1 1 2 3 give three such edges and pass as a triangle; 1 1 2 2 give two and are refused.
  int lados = 0;  // edges between two different nodes
  for (int k = 1; k <= 4; ++k)
    lados += n[k] != n[k % 4 + 1] ? 1 : 0;
  const char* mensaje = nullptr;
  if (n[1] == n[3] || n[2] == n[4])
    mensaje = "ERR TRI_CUAD:PANEL C/ VERTICES OPUESTOS COINCIDENTES";
  else if (lados < 3)
    mensaje = "ERROR TRI_CUAD:PANEL C/ MAS DE 2 VERT. IGUALES";
  if (mensaje) {
    merror(std::string(mensaje) + ": panel " + std::to_string(p) + ", nudos " + std::to_string(n[1]) + " " +
           std::to_string(n[2]) + " " + std::to_string(n[3]) + " " + std::to_string(n[4]));
  }
}

}  // namespace

// Both diagonals are perpendicular to n, so corners 1 and 3 share one height over the mean plane
// and 2 and 4 the opposite one. For (0,0,0), (1,0,0), (1,1,0), (0,1,0) the product is (0,0,-2) and
// n = (0,0,-1).
void PLANO_MEDIO(MATRIZ P, MATRIZ Q, MATRIZ n)
{
  MPROPIA C(3, 1), d24(3, 1), d13(3, 1);
  MMEAN(P, C);
  for (int f = 1; f <= 3; ++f) {
    d24.m[f][1] = P.m[f][4] - P.m[f][2];
    d13.m[f][1] = P.m[f][3] - P.m[f][1];
  }
  MPROVECT(d24, d13, n);
  MNORMALIZA(n);
  for (int k = 1; k <= 4; ++k) {
    double t = 0.0;
    for (int f = 1; f <= 3; ++f)
      t += n.m[f][1] * (C.m[f][1] - P.m[f][k]);
    for (int f = 1; f <= 3; ++f)
      Q.m[f][k] = P.m[f][k] + t * n.m[f][1];
  }
}

void EJES_LOCALES(MATRIZ Q, MATRIZ n, MATRIZ locales, MATRIZ e1, MATRIZ e2, MATRIZ e3, MATRIZ centroide, double* area,
                  MATRIZ rotacion)
{
  MIGUAL(n, e3);
  for (int f = 1; f <= 3; ++f)
    e1.m[f][1] = Q.m[f][3] - Q.m[f][1];
  // Length of diagonal 1-3, taken before e1 is normalised because the areas below need it.
  double d13 = 0.0;
  MNORMA(e1, &d13);
  MNORMALIZA(e1);
  MPROVECT(e3, e1, e2);

  MPROPIA c(3, 1), ejes(3, 3), Qc(3, 4), L(3, 4), G(3, 1);
  for (int f = 1; f <= 3; ++f)
    c.m[f][1] = (Q.m[f][1] + Q.m[f][3]) / 2.0;
  MINCRUSTAR(ejes, e1, 1, 1);
  MINCRUSTAR(ejes, e2, 1, 2);
  MINCRUSTAR(ejes, e3, 1, 3);
  // The columns are orthonormal, so the inverse has e1, e2, e3 as rows and takes global
  // differences to local components.
  MINV3(ejes, rotacion);
  for (int k = 1; k <= 4; ++k) {
    for (int f = 1; f <= 3; ++f)
      Qc.m[f][k] = Q.m[f][k] - c.m[f][1];
  }
  MPRODMAT(rotacion, Qc, L);
  // About c, corners 1 and 3 have y = 0, so |y2| and |y4| are triangle heights over the base d13.
  const double s1 = std::fabs(L.m[2][2]) * d13 / 2.0;
  const double s2 = std::fabs(L.m[2][4]) * d13 / 2.0;
  *area = s1 + s2;
  CENTROIDE(L, s1, s2, G);
  for (int k = 1; k <= 4; ++k) {
    for (int f = 1; f <= 3; ++f)
      locales.m[f][k] = L.m[f][k] - G.m[f][1];
  }
  LOCAL_A_GLOBAL(G, centroide, e1, e2, e3, c);
}

void CENTROIDE(MATRIZ L, double s1, double s2, MATRIZ G)
{
  MPROPIA p1(2, 1), p2(2, 1), p4(2, 1);
  MPROPIA m13(2, 1), m23(2, 1), m34(2, 1);
  MPROPIA G1(2, 1), G2(2, 1);
  punto(L, 1, p1);
  punto(L, 2, p2);
  punto(L, 4, p4);
  medio(L, 1, 3, m13);
  medio(L, 2, 3, m23);
  medio(L, 3, 4, m34);
  INTERSECCION(p2, m13, p1, m23, G1);  // triangle 1-2-3: medians from 2 and from 1
  INTERSECCION(p4, m13, p1, m34, G2);  // triangle 1-3-4: medians from 4 and from 1
  // s1 + s2 must not be zero. An exactly flat triangle has weight 0, and the finite mean from
  // INTERSECCION keeps NaN out of the sum.
  for (int f = 1; f <= 2; ++f)
    G.m[f][1] = (s2 * G2.m[f][1] + s1 * G1.m[f][1]) / (s1 + s2);
  G.m[3][1] = 0.0;
}

void INTERSECCION(MATRIZ A, MATRIZ B, MATRIZ C, MATRIZ D, MATRIZ S)
{
  const double ax = A.m[1][1], ay = A.m[2][1], bx = B.m[1][1], by = B.m[2][1];
  const double cx = C.m[1][1], cy = C.m[2][1], dx = D.m[1][1], dy = D.m[2][1];
  if ((bx - ax) * (dy - cy) - (by - ay) * (dx - cx) == 0.0) {
    S.m[1][1] = (ax + bx + cx + dx) / 4.0;
    S.m[2][1] = (ay + by + cy + dy) / 4.0;
    return;
  }
  // From here at most one line is vertical; its slope is a placeholder 0 that the branches below
  // do not use.
  const bool ab_vertical = ax == bx;
  const bool cd_vertical = cx == dx;
  const double m1 = ab_vertical ? 0.0 : (by - ay) / (bx - ax);
  const double m2 = cd_vertical ? 0.0 : (dy - cy) / (dx - cx);
  double x;
  if (ab_vertical) {
    x = ax;
  } else if (cd_vertical) {
    x = cx;
  } else {
    x = (m1 * ax - m2 * cx + cy - ay) / (m1 - m2);
  }
  double y;
  if (ay == by) {
    y = ay;
  } else if (cy == dy) {
    y = cy;
  } else if (ab_vertical) {
    y = cy + m2 * (x - cx);
  } else {
    y = ay + m1 * (x - ax);
  }
  S.m[1][1] = x;
  S.m[2][1] = y;
}

// The integrals are about the origin, so X must already be centred on the centroid. Corners 1 and
// 3 must have equal y, which is why y3 is not read. A unit square with x = -0.7071, 0, 0.7071, 0
// and y = 0, 0.7071, 0, -0.7071 gives 1/12, 0, 1/12.
void MOMENTOS(MATRIZ X, MATRIZ M)
{
  const double x1 = X.m[1][1], x2 = X.m[1][2], x3 = X.m[1][3], x4 = X.m[1][4];
  const double y1 = X.m[2][1], y2 = X.m[2][2], y4 = X.m[2][4];
  M.m[1][1] = (x3 - x1) / 12.0 *
              (x2 * y2 * (x1 + x2 + x3) - x4 * y4 * (x1 + x3 + x4) + (y2 - y4) * (x1 * x1 + x1 * x3 + x3 * x3) +
               y1 * (x4 - x2) * (x1 + x2 + x3 + x4));
  M.m[2][1] =
      (x3 - x1) / 24.0 *
      ((y2 - y4) * (x1 + x3) * (2.0 * y1 + y2 + y4) + 2.0 * x4 * (y1 * y1 - y4 * y4) - 2.0 * x2 * (y1 * y1 - y2 * y2));
  const double s = y1 + y2 + y4;
  M.m[3][1] = (x3 - x1) * (y2 - y4) / 12.0 * (s * s - y1 * (y2 + y4) - y2 * y4);
}

void PROPIEDADES_PANELES(const PROBLEMA& pr, int first, int last, PANEL* paneles)
{
  MPROPIA P(3, 4), Q(3, 4), n(3, 1), v(3, 1);
  for (int p = first; p <= last; ++p) {
    PANEL& panel = paneles[p];
    for (int k = 1; k <= 4; ++k) {
      columna(pr.X, pr.PANELES.m[k][p], v);
      MINCRUSTAR(P, v, 1, k);
    }
    comprueba_nudos(pr, p);
    PLANO_MEDIO(P, Q, n);
    // Must precede the frame, whose e1 comes from Q. Only Q is repaired; n stays that of the
    // corners as read.
    TRI_CUAD(Q, 0.01);
    EJES_LOCALES(Q, n, panel.local_corners, panel.e1, panel.e2, panel.e3, panel.centroid, &panel.area, panel.rotation);
    MIGUAL(n, panel.normal);
    MIGUAL(Q, panel.corners);
    MOMENTOS(panel.local_corners, panel.moments);
    // Longest diagonal of the corners as read, not of the projected or repaired ones.
    MAXIMO(distancia(P, 1, 3), distancia(P, 2, 4), &panel.length);
    panel.near_radius = 2.45 * panel.length;
    panel.far_radius = 3.5 * panel.length;
  }
}

}  // namespace panel
