#include "panel/solver/resultados.h"

#include <cmath>

#include "panel/matrix/mfichero.h"
#include "panel/matrix/utilidades.h"

namespace panel {

namespace {

void escribe_centr_cp(PROBLEMA pr, const PANEL* campo, SISTEMA s, const std::string& fichero)
{
  const double V = std::sqrt(NORMA2(s.v_inf));
  Salida f(fichero);
  f.escribe("\n--------------------------------\n");
  for (int i = 1; i <= pr.panels; ++i) {
    const MATRIZ c = campo[i].centroid;
    const double q = std::sqrt(NORMA2(campo[i].velocity));
    f.escribe("\n%d\t%lf\t%lf\t%lf\t%lf\t", i, c.m[1][1], c.m[2][1], c.m[3][1], 1.0 - q * q / V / V);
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
