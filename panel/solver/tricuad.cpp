/*
 * Repairs a four-cornered panel that has degenerated towards a triangle, changing Q in place.
 * TRI_CUAD first looks for coincident corners and, only if there are none, for a corner lying on
 * the line through its neighbours; at most one corner is moved per call.
 */
#include "panel/solver/tricuad.h"

#include <cmath>
#include <cstdio>

#include "panel/matrix/merror.h"
#include "panel/matrix/utilidades.h"

namespace panel {

namespace {

bool iguales(MATRIZ Q, int i, int j)
{
  MPROPIA a(3, 1), b(3, 1);
  MSUBMATRIX(Q, a, 1, i);
  MSUBMATRIX(Q, b, 1, j);
  const bool iguales = MCOMPARA(a, b) != 0;
  return iguales;
}

// Corner `mueve` += eps (corner `hacia` - corner `desde`).
void desplaza(MATRIZ Q, int mueve, int hacia, int desde, double eps)
{
  for (int f = 1; f <= 3; ++f)
    Q.m[f][mueve] += eps * (Q.m[f][hacia] - Q.m[f][desde]);
}

int anterior(int k)
{
  return k == 1 ? 4 : k - 1;
}
int siguiente(int k)
{
  return k == 4 ? 1 : k + 1;
}

}  // namespace

void TRI_CUAD(MATRIZ Q, double eps)
{
  // Corner pairs in test order; for an edge, the move of its first corner:
  // += eps (corner `hacia` - corner `desde`), along the opposite edge.
  struct Par {
    int i, j, hacia, desde;
  };
  // For {1, 2, 4, 3}, coincident corners 1 and 2 make corner 1 move by eps (corner 4 - corner 3).
  // The two diagonals carry zeros because they are never repaired.
  static constexpr Par kPares[6] = {{1, 2, 4, 3}, {1, 3, 0, 0}, {1, 4, 2, 3}, {2, 3, 1, 4}, {2, 4, 0, 0}, {3, 4, 2, 1}};
  int cuantos = 0;
  const Par* igual = nullptr;
  for (const Par& par : kPares) {
    if (!iguales(Q, par.i, par.j))
      continue;
    // Index difference 2 picks out the diagonals 1-3 and 2-4; the closing edge 1-4 differs by 3.
    if (par.j - par.i == 2)
      merror("ERR TRI_CUAD:PANEL C/ VERTICES OPUESTOS COINCIDENTES");
    ++cuantos;
    igual = &par;
  }
  if (cuantos > 1) {
    MMUESTRA(Q);
    merror("ERROR TRI_CUAD:PANEL C/ MAS DE 2 VERT. IGUALES");
  }
  if (cuantos == 1) {
    std::fputs(".", stderr);
    desplaza(Q, igual->i, igual->hacia, igual->desde, eps);
    // Leaves before the alignment test, which would otherwise examine the corner just moved.
    return;
  }
  const int k = VERTICE_ALINEADO(Q);
  if (k != 0)
    MUEVE_VERTICE(Q, k);
}

int VERTICE_ALINEADO(MATRIZ Q)
{
  double mayor = 0.0;
  for (int f = 1; f <= 3; ++f) {
    for (int c = 1; c <= 4; ++c)
      mayor = std::fmax(mayor, std::fabs(Q.m[f][c]));
  }
  // Scales with the largest absolute coordinate: 102 gives 1.02e-3.
  const double tol = 1e-5 * mayor;
  int resultado = 0;
  for (int k : {2, 3, 4, 1}) {
    MPROPIA u(3, 1), v(3, 1), w(3, 1);
    for (int f = 1; f <= 3; ++f) {
      u.m[f][1] = Q.m[f][k] - Q.m[f][anterior(k)];
      v.m[f][1] = Q.m[f][siguiente(k)] - Q.m[f][k];
    }
    MPROVECT(u, v, w);
    double largo = 0.0;
    MNORMA(w, &largo);
    // The cross product of the two edges at k vanishes when they are collinear, but also when one
    // has zero length, so coincident corners must be dealt with first.
    if (largo < tol)
      resultado = k;
  }
  return resultado;
}

void MUEVE_VERTICE(MATRIZ Q, int k)
{
  // Entry 0 is padding for the 1-based corner number.
  static constexpr int kOpuesto[5] = {0, 3, 4, 1, 2};
  desplaza(Q, k, kOpuesto[k], k, 0.01);
}

}  // namespace panel
