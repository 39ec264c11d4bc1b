/*
 * Computes the velocity at panel centroids as the free stream plus the sum of source strengths
 * times their influences. Only the panels of block1 are evaluated; their mirror images get the
 * same velocity with signs changed. The strengths are read from s.b, so the system must be solved
 * first, and results go both to the velocity table and to the field panels.
 */
#include "panel/solver/velocidades.h"

#include <vector>

#include "panel/solver/bitacora.h"
#include "panel/solver/influencia.h"

namespace panel {

namespace {

// Stores (u, sy v, sz w) for panel p.
void guarda(PANEL* campo, SISTEMA s, int p, const double V[3], double sy, double sz)
{
  const double v[3] = {V[0], sy * V[1], sz * V[2]};
  for (int i = 0; i < 3; ++i) {
    s.velocity_table.m[i + 1][p] = v[i];
    campo[p].velocity.m[i + 1][1] = v[i];
  }
}

}  // namespace

void CAMPO_VELOCIDADES(const PROBLEMA& pr, PANEL* campo, const PANEL* fuentes, const SISTEMA& s, int modo,
                       const std::string& log)
{
  const int Nw = pr.wetted_unknowns / 2;
  const int H = pr.fs_panels / 2;
  const int n = s.unknowns;
  // Mode 2 evaluates only the last H points and uses only the first Nw sources. With Nw = 6, H =
  // 60 and n = 66 it covers k = 7 to 66 with sources 1 to 6; other modes cover 1 to 66 with all
  // 66.
  const int primero = modo == 2 ? n - H + 1 : 1;
  const int ultimo = modo == 2 ? n : Nw + H;
  const int ultima_fuente = modo == 2 ? Nw : n;
  // Columns that the loop below does not reach keep the free stream.
  for (int p = 1; p <= s.velocity_table.nc; ++p) {
    for (int i = 1; i <= 3; ++i)
      s.velocity_table.m[i][p] = s.v_inf.m[i][1];
  }
  ANOTA(log, "\n\n\t\tPANEL INFLUENCE\n");
  TablaFuentes tabla(pr, fuentes, Nw, n);
  std::vector<double> W(3 * static_cast<std::size_t>(n));
  Progreso progreso(log, (ultimo - primero) / 10);
  for (int k = primero; k <= ultimo; ++k) {
    progreso.tras(k - primero + 1);
    const int p1 = pr.block1.m[k][1];
    const double P[3] = {campo[p1].centroid.m[1][1], campo[p1].centroid.m[2][1], campo[p1].centroid.m[3][1]};
    tabla.INFLUENCIAS(P, 1, ultima_fuente, W.data());
    double V[3] = {s.v_inf.m[1][1], s.v_inf.m[2][1], s.v_inf.m[3][1]};
    double S[3] = {0.0, 0.0, 0.0};
    for (int j = 1; j <= ultima_fuente; ++j) {
      // W holds three components per source, so source 4 starts at index 9.
      const double* w = &W[3 * static_cast<std::size_t>(j - 1)];
      const double bj = s.b.m[j][1];
      S[0] += bj * w[0];
      S[1] += bj * w[1];
      S[2] += bj * w[2];
    }
    for (int i = 0; i < 3; ++i)
      V[i] += S[i];
    guarda(campo, s, p1, V, 1.0, 1.0);
    guarda(campo, s, pr.block2.m[k][1], V, -1.0, 1.0);
    // Hull panels are numbered first and have images in z as well; free-surface panels have only
    // the one in y.
    if (p1 <= pr.hull_panels) {
      guarda(campo, s, pr.block3.m[k][1], V, 1.0, -1.0);
      guarda(campo, s, pr.block4.m[k][1], V, -1.0, -1.0);
    }
  }
  progreso.cierra();
}

}  // namespace panel
