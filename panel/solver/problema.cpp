/*
 * Loads the hull model and the free stream from their files and refuses values that later stages
 * could not index or divide by. LEE_PROBLEMA reads the counts first, because they size every other
 * matrix, then fills the tables and checks the corner numbers against the node count. Failed
 * checks end through merror, so a returned record has passed them all. The caller owns that record
 * until LIBERA_PROBLEMA.
 */
#include "panel/solver/problema.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>

#include "panel/matrix/merror.h"
#include "panel/matrix/mfichero.h"
#include "panel/matrix/utilidades.h"

namespace panel {

namespace {

// Corner numbers select columns of X, so each must lie in 1 to nodes; with 10 nodes, 11 is
// refused.
void comprueba_nudos(const PROBLEMA& p, const char* fichero)
{
  for (int k = 1; k <= 4; ++k) {
    for (int j = 1; j <= p.PANELES.nc; ++j) {
      const int nudo = p.PANELES.m[k][j];
      if (nudo < 1 || nudo > p.nodes) {
        merror(" nudo " + std::to_string(nudo) + " fuera de rango en " + fichero);
      }
    }
  }
}

// The wave stage copies each of the d16 points of one side onto the other:
// the table must hold both sides.
void comprueba_flotacion(const PROBLEMA& p, const char* fichero)
{
  if (p.side_points < 0 || p.table_points < p.side_points) {
    merror(std::string(" puntos de flotaci\xa2n incoherentes en ") + fichero);
  }
}

}  // namespace

int DATO(IMATRIZ datos, int i, int minimo, const char* fichero)
{
  const int v = datos.m[i][1];
  if (v < minimo || v > kMaxCuenta) {
    merror(" entrada " + std::to_string(i) + " de " + fichero + " = " + std::to_string(v) + " fuera del rango " +
           std::to_string(minimo) + " a " + std::to_string(kMaxCuenta));
  }
  return v;
}

IMATRIZ LEE_DATOS(const char* fichero)
{
  IMPROPIA datos(20, 1);
  MILEE(datos, fichero);
  // Checks all 20 entries, including those LEE_PROBLEMA does not use, so a negative or oversized
  // count never reaches an allocation.
  for (int i = 1; i <= 20; ++i)
    DATO(datos, i, 0, fichero);
  return datos.Suelta();
}

MATRIZ LEE_VINF(const char* fichero)
{
  MPROPIA v(3, 1);
  MLEE(v, fichero);
  if (v.m[1][1] == 0.0 && v.m[2][1] == 0.0 && v.m[3][1] == 0.0)
    merror(std::string(" velocidad nula en ") + fichero);
  // The pressure coefficient divides by V^2: it must be a normal number.
  const double V2 = NORMA2(v);
  // Catches what the zero test lets through: components near 1e-200 square to 0, components near
  // 1e200 overflow to infinity, and a NaN fails the comparison.
  if (!(V2 >= std::numeric_limits<double>::min() && std::isfinite(V2))) {
    char texto[96];
    std::snprintf(texto, sizeof texto, " (%g, %g, %g)", v.m[1][1], v.m[2][1], v.m[3][1]);
    merror(std::string(" velocidad de flujo libre") + texto + " fuera de rango en " + fichero);
  }
  return v.Suelta();
}

PROBLEMA LEE_PROBLEMA(const char* datos, const char* X, const char* Xflot, const char* PANELES)
{
  ProblemaPropio propio;
  PROBLEMA& p = *propio;
  p.datos = LEE_DATOS(datos);
  const auto d = [&](int i) { return p.datos.m[i][1]; };
  p.hull_nodes = d(1);
  p.fs_nodes = d(2);
  p.hull_panels = d(3);
  p.fs_panels = d(4);
  p.fs_grid[0] = d(7);
  p.fs_grid[1] = d(8);
  p.fs_grid[2] = d(9);
  p.fs_grid[3] = d(12);
  p.fs_grid[4] = d(10);
  p.symmetry_type = d(14);
  p.table_points = d(15);
  p.side_points = d(16);
  p.panels = d(3) + d(4);
  p.nodes = d(1) + d(2);
  // Runs before the waterline table is sized and read, so inconsistent counts are reported as such
  // and not as a read error.
  comprueba_flotacion(p, datos);
  p.X = MCREA(3, p.nodes);
  p.PANELES = MICREA(4, p.panels);
  p.wetted = MICREA(p.hull_panels, 1);
  p.Xflot = MCREA(3, p.side_points + p.table_points);
  p.fs_panel_row = MCREA(1, p.fs_panels);
  p.fs_node_row = MCREA(1, p.fs_nodes);
  for (IMATRIZ* lista : {&p.block1, &p.block2, &p.block3, &p.block4, &p.unknown_of_panel}) {
    *lista = MICREA(p.panels, 1);
  }
  // The files hold one row per node, point or panel, while these matrices hold one column for
  // each.
  MLEE(p.X, X);
  MLEE(p.Xflot, Xflot);
  MILEE(p.PANELES, PANELES);
  comprueba_nudos(p, PANELES);
  return propio.Suelta();
}

// Mirrors the allocations of LEE_PROBLEMA: a matrix added there needs a release here. The record
// is const and keeps its old handles, so it must not be used or released again.
void LIBERA_PROBLEMA(const PROBLEMA& p)
{
  MILIBERA(p.datos);
  MLIBERA(p.X);
  MLIBERA(p.Xflot);
  MLIBERA(p.fs_node_row);
  MLIBERA(p.fs_panel_row);
  MILIBERA(p.PANELES);
  MILIBERA(p.wetted);
  for (IMATRIZ lista : {p.block1, p.block2, p.block3, p.block4, p.unknown_of_panel})
    MILIBERA(lista);
}

}  // namespace panel
