#include "panel/solver/doblemodelo.h"

#include <vector>

#include "panel/matrix/lu.h"
#include "panel/solver/influencia.h"
#include "panel/solver/velocidades.h"

namespace panel {

void DOBLE_MODELO(const PROBLEMA& pr, PANEL* campo, const PANEL* fuentes, const SISTEMA& s, const std::string& log)
{
  const int Nw = pr.wetted_unknowns / 2;
  {
    // The Nw x Nw block is factorised in a matrix of its own; stage 3
    // overwrites A entirely.
    MPROPIA A(Nw, Nw);
    TablaFuentes tabla(pr, fuentes, Nw, Nw);
    std::vector<double> W(3 * static_cast<std::size_t>(Nw));
    for (int i = 1; i <= Nw; ++i) {
      const PANEL& F = campo[pr.block1.m[i][1]];
      const double P[3] = {F.centroid.m[1][1], F.centroid.m[2][1], F.centroid.m[3][1]};
      const double n[3] = {F.normal.m[1][1], F.normal.m[2][1], F.normal.m[3][1]};
      tabla.INFLUENCIAS(P, 1, Nw, W.data());
      for (int j = 1; j <= Nw; ++j) {
        const double* w = &W[3 * static_cast<std::size_t>(j - 1)];
        A.m[i][j] = n[0] * w[0] + n[1] * w[1] + n[2] * w[2];
      }
      double vn = 0.0;
      MPRODESC(F.normal, s.v_inf, &vn);
      s.b.m[i][1] = -vn;
    }
    IMPROPIA indice(1, Nw);
    MPROPIA fila(1, Nw);
    double signo = 1.0;
    lu_decmp(A, indice, &signo, log.c_str());
    for (int j = 1; j <= Nw; ++j)
      fila.m[1][j] = s.b.m[j][1];
    lu_bcksb(A, indice, fila);
    for (int j = 1; j <= Nw; ++j)
      s.b.m[j][1] = fila.m[1][j];
  }  // the block's matrices are freed before the velocity field
  CAMPO_VELOCIDADES(pr, campo, fuentes, s, 2, log);
}

}  // namespace panel
