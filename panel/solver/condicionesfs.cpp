#include "panel/solver/condicionesfs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "panel/matrix/merror.h"
#include "panel/solver/bitacora.h"
#include "panel/solver/influencia.h"

namespace panel {

namespace {

constexpr double kGravedad = 9.80665;

// A derivative along a grid line as weights on the values at up to three
// panels; panel[0] is the panel of the row itself.
struct Plantilla {
  int puntos = 0;
  int panel[3] = {};
  double w[3] = {};

  double aplica(const double* f) const
  {
    double s = 0.0;
    for (int k = 0; k < puntos; ++k)
      s += w[k] * f[k];
    return s;
  }
};

// Derivative at m from m and the panels a and b, abscissae by `abscisa`.
template <class Abscisa>
Plantilla tres_puntos(const PANEL* campo, int m, int a, int b, Abscisa abscisa)
{
  Plantilla t;
  t.puntos = 3;
  t.panel[0] = m;
  t.panel[1] = a;
  t.panel[2] = b;
  MK_3POP(abscisa(campo[m]), abscisa(campo[a]), abscisa(campo[b]), &t.w[0], &t.w[1], &t.w[2]);
  return t;
}

// (f(otro) - f(m)) / (x(otro) - x(m)).
template <class Abscisa>
Plantilla dos_puntos(const PANEL* campo, int m, int otro, Abscisa abscisa)
{
  Plantilla t;
  t.puntos = 2;
  t.panel[0] = m;
  t.panel[1] = otro;
  const double h = abscisa(campo[otro]) - abscisa(campo[m]);
  t.w[0] = -1.0 / h;
  t.w[1] = 1.0 / h;
  return t;
}

// Along a strip the neighbours m + 1, m + 2 lie upstream (larger x). In the
// open free surface the second-order upwind difference: its damping, unlike
// that of a four-point operator exact for s^4, does not vanish on fine grids,
// so no short spurious waves survive, and waves ahead of the bow stay
// suppressed. In the two strips along the hull a mode of a few panels grows
// towards the bow at high grid Froude numbers under that weak damping; there
// the two-point upwind difference, whose damping is first order in the step.
Plantilla a_lo_largo(const PANEL* campo, int m)
{
  const auto s = [](const PANEL& p) { return p.s_along; };
  const bool junto_al_casco = campo[m].across_class == -1 || campo[m].across_class == -2;
  switch (campo[m].along_class) {
    case -1:
    case 0:
      return junto_al_casco ? dos_puntos(campo, m, m + 1, s) : tres_puntos(campo, m, m + 1, m + 2, s);
    case 1:
      return dos_puntos(campo, m, m + 1, s);
    default:
      return Plantilla{};
  }
}

// Across the strips a central difference, which neither favours a side nor
// feeds a strip-to-strip oscillation; one-sided at the strip along the hull
// and at the outer edge.
Plantilla a_traves(const PANEL* campo, int m, int L)
{
  const auto t = [](const PANEL& p) { return p.s_across; };
  switch (campo[m].across_class) {
    case -1:
      return dos_puntos(campo, m, m + L, t);
    case -3:
    case -2:
    case 0:
    case 2:
    case 3:
      return tres_puntos(campo, m, m - L, m + L, t);
    default:
      return dos_puntos(campo, m, m - L, t);
  }
}

void centroide(const PANEL& p, double P[3])
{
  for (int i = 0; i < 3; ++i)
    P[i] = p.centroid.m[i + 1][1];
}

// Influences of every strength at the points of stencil t (W[k] for point k;
// point 0, the row's own panel, is W0 and is not evaluated again).
void evalua(TablaFuentes& tabla, const PANEL* campo, const Plantilla& t, int n, std::vector<double>* W)
{
  for (int k = 1; k < t.puntos; ++k) {
    double P[3];
    centroide(campo[t.panel[k]], P);
    tabla.INFLUENCIAS(P, 1, n, W[k].data());
  }
}

void filas_casco(const PROBLEMA& pr, const PANEL* campo, TablaFuentes& tabla, SISTEMA s, const std::string& log,
                 std::vector<double>& W)
{
  const int Nw = pr.wetted_unknowns / 2;
  const int n = s.unknowns;
  Progreso progreso(log, Nw / 10);
  for (int i = 1; i <= Nw; ++i) {
    progreso.tras(i);
    const PANEL& F = campo[pr.block1.m[i][1]];
    double P[3], nn[3];
    centroide(F, P);
    for (int c = 0; c < 3; ++c)
      nn[c] = F.normal.m[c + 1][1];
    tabla.INFLUENCIAS(P, 1, n, W.data());
    double* fila = s.A.m[i];
    for (int j = 1; j <= n; ++j) {
      const double* w = &W[3 * static_cast<std::size_t>(j - 1)];
      fila[j] = nn[0] * w[0] + nn[1] * w[1] + nn[2] * w[2];
    }
    double vn = 0.0;
    MPRODESC(F.normal, s.v_inf, &vn);
    s.b.m[i][1] = -vn;
  }
}

// Component c of the velocities at the points of stencil t, W[k] for point k.
double en_plantilla(const Plantilla& t, const std::vector<double>* W, std::size_t j, int c)
{
  double f[3];
  for (int k = 0; k < t.puntos; ++k)
    f[k] = W[k][3 * j + c];
  return t.aplica(f);
}

void filas_superficie(const PROBLEMA& pr, const PANEL* campo, TablaFuentes& tabla, SISTEMA s, const std::string& log)
{
  const int d3 = pr.hull_panels;
  const int H = pr.fs_panels / 2;
  const int L = pr.fs_grid[0] - 1;
  const int n = s.unknowns;
  const double Vx = s.v_inf.m[1][1], Vy = s.v_inf.m[2][1];
  const std::size_t talla = 3 * static_cast<std::size_t>(n);
  // Point 0 shared by both stencils; along points 1..2; across points 1..2.
  std::vector<double> Wa[3], Wc[3];
  for (int k = 0; k < 3; ++k) {
    Wa[k].resize(talla);
    Wc[k].resize(talla);
  }
  Progreso progreso(log, (H + 1) / 10);
  for (int m = d3 + 1; m <= d3 + H; ++m) {
    progreso.tras(m - d3);
    const int r = pr.unknown_of_panel.m[m][1];
    const PANEL& F = campo[m];
    const Plantilla ta = a_lo_largo(campo, m);
    const Plantilla tc = a_traves(campo, m, L);
    double ub[3], vb[3], uc[3], vc[3];
    for (int k = 0; k < ta.puntos; ++k) {
      ub[k] = campo[ta.panel[k]].velocity.m[1][1];
      vb[k] = campo[ta.panel[k]].velocity.m[2][1];
    }
    for (int k = 0; k < tc.puntos; ++k) {
      uc[k] = campo[tc.panel[k]].velocity.m[1][1];
      vc[k] = campo[tc.panel[k]].velocity.m[2][1];
    }
    const double u = F.velocity.m[1][1], v = F.velocity.m[2][1];
    const double us = ta.aplica(ub), vs = ta.aplica(vb);
    const double ut = tc.aplica(uc), vt = tc.aplica(vc);
    const double ux = F.kx_along * us + F.kx_across * ut;
    const double uy = F.ky_along * us + F.ky_across * ut;
    const double vy = F.ky_along * vs + F.ky_across * vt;
    const double ax = u * ux + v * uy;
    const double ay = u * uy + v * vy;
    s.b.m[r][1] = 2.0 * (u - Vx) * ax + 2.0 * (v - Vy) * ay;

    double P[3];
    centroide(F, P);
    tabla.INFLUENCIAS(P, 1, n, Wa[0].data());
    std::copy(Wa[0].begin(), Wa[0].end(), Wc[0].begin());
    evalua(tabla, campo, ta, n, Wa);
    evalua(tabla, campo, tc, n, Wc);
    double* fila = s.A.m[r];
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
      const double U0 = Wa[0][3 * j], V0 = Wa[0][3 * j + 1], W0 = Wa[0][3 * j + 2];
      const double Us = en_plantilla(ta, Wa, j, 0), Vs = en_plantilla(ta, Wa, j, 1);
      const double Ut = en_plantilla(tc, Wc, j, 0), Vt = en_plantilla(tc, Wc, j, 1);
      const double Ux = F.kx_along * Us + F.kx_across * Ut;
      const double Uy = F.ky_along * Us + F.ky_across * Ut;
      const double Vyy = F.ky_along * Vs + F.ky_across * Vt;
      fila[j + 1] = u * u * Ux + 2.0 * u * v * Uy + v * v * Vyy + 2.0 * (U0 * ax + V0 * ay) - kGravedad * W0;
    }
  }
  progreso.cierra();
}

}  // namespace

void MK_3POP(double x0, double x1, double x2, double* c0, double* c1, double* c2)
{
  const double d1 = x1 - x0, d2 = x2 - x0;
  const double D = d1 * d2 * (d2 - d1);
  if (D == 0.0 || std::isnan(D))
    merror("Error en MK_3POP");
  *c1 = d2 * d2 / D;
  *c2 = -d1 * d1 / D;
  *c0 = -(*c1 + *c2);
}

void CONDICIONES_FS(const PROBLEMA& pr, const PANEL* campo, const PANEL* fuentes, const SISTEMA& s,
                    const std::string& log)
{
  const int Nw = pr.wetted_unknowns / 2;
  ANOTA(log, "\n\n3/5\tFS CALCULATIONS\n\n");
  ANOTA(log, "\t\tBS CONDITIONS\n");
  TablaFuentes tabla(pr, fuentes, Nw, s.unknowns);
  std::vector<double> W(3 * static_cast<std::size_t>(s.unknowns));
  filas_casco(pr, campo, tabla, s, log, W);
  ANOTA(log, "\n\n\t\tFS CONDITION\n");
  filas_superficie(pr, campo, tabla, s, log);
}

}  // namespace panel
