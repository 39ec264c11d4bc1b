/*
 * Writes the results of a finished run: a text table of centroids and pressure coefficients, then
 * the velocity table, the nodes and the panel corners. The table is computed and checked in memory
 * before its file is opened, so a refused value leaves no half-written table.
 */
#include "panel/solver/resultados.h"

#include <array>
#include <cmath>
#include <vector>

#include "panel/matrix/mfichero.h"
#include "panel/matrix/utilidades.h"

namespace panel {

namespace {

// Cp = 1 - q^2 / V^2 at each centroid; a line that is not finite is no
// result and is refused before the file opens.
void escribe_centr_cp(PROBLEMA pr, const PANEL* campo, SISTEMA s, const std::string& fichero)
{
  const double V = std::sqrt(NORMA2(s.v_inf));
  std::vector<std::array<double, 4>> lineas(static_cast<std::size_t>(pr.panels));
  for (int i = 1; i <= pr.panels; ++i) {
    const MATRIZ c = campo[i].centroid;
    const double q = std::sqrt(NORMA2(campo[i].velocity));
    auto& l = lineas[static_cast<std::size_t>(i - 1)];
    // With V = 5 and q = 3 the coefficient is 1 - 9 / 25 = 0.64. V is not zero because LEE_VINF
    // refuses a free stream whose square is not a normal number.
    l = {c.m[1][1], c.m[2][1], c.m[3][1], 1.0 - q * q / V / V};
    for (int k = 0; k < 4; ++k)
      if (!std::isfinite(l[static_cast<std::size_t>(k)]))
        NO_FINITO(fichero, i, k + 1, l[static_cast<std::size_t>(k)]);
  }
  Salida f(fichero);
  f.escribe("\n--------------------------------\n");
  for (int i = 1; i <= pr.panels; ++i) {
    const auto& l = lineas[static_cast<std::size_t>(i - 1)];
    f.escribe("\n%d\t%lf\t%lf\t%lf\t%lf\t", i, l[0], l[1], l[2], l[3]);
  }
  f.cierra();
}

}  // namespace

void ESCRIBE_RESULTADOS(const PROBLEMA& pr, const PANEL* campo, const SISTEMA& s, const std::string& prefijo)
{
  escribe_centr_cp(pr, campo, s, prefijo + "centr_cp.dat");
  MESCRIBE(s.velocity_table, (prefijo + "perfilv.dat").c_str());
  MESCRIBE(pr.X, (prefijo + "XX.dat").c_str());
  MIESCRIBE(pr.PANELES, (prefijo + "PANELES.dat").c_str());
}

}  // namespace panel
