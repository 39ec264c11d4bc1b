/*
 * Marks which hull panels are wet and builds the tables that link unknowns and panels in both
 * directions. The waterline height at a panel's centroid decides for the first quarter of the
 * hull, and the other quarters follow by fixed offsets. Hull unknowns are numbered first, so the
 * free-surface rows can start right after them.
 */
#include "panel/solver/mojados.h"

#include "panel/matrix/merror.h"
#include "panel/matrix/utilidades.h"

namespace panel {

namespace {

// Row 1 the x, row 2 the z of the first table_points waterline points.
MPROPIA tabla_flotacion(const PROBLEMA& pr)
{
  MPROPIA fila(1, pr.table_points);
  MPROPIA tabla(2, pr.table_points);
  MSUBMATRIX(pr.Xflot, fila, 1, 1);
  MINCRUSTAR(tabla, fila, 1, 1);
  MSUBMATRIX(pr.Xflot, fila, 3, 1);
  MINCRUSTAR(tabla, fila, 2, 1);
  return tabla;
}

}  // namespace

void PANELES_MOJADOS(PROBLEMA& pr, const PANEL* campo)
{
  MICEROS(pr.wetted);
  MICEROS(pr.block1);
  // Zero stays as the mark of a panel without an unknown of its own.
  MICEROS(pr.unknown_of_panel);
  const MPROPIA tabla = tabla_flotacion(pr);
  const int d3 = pr.hull_panels;
  const int Q = d3 / 2 / 2;
  int Nw = 0;
  for (int k = 1; k <= Q; ++k) {
    const double xc = campo[k].centroid.m[1][1];
    const double zc = campo[k].centroid.m[3][1];
    const int mojado = LINTERP(tabla, xc) > zc ? 1 : 0;
    pr.wetted.m[k][1] = mojado;
    pr.wetted.m[k + Q][1] = mojado;
    if (mojado == 0)
      continue;
    ++Nw;
    pr.block1.m[Nw][1] = k;
    pr.block2.m[Nw][1] = k + Q;
    pr.block3.m[Nw][1] = k + d3 / 2;
    pr.block4.m[Nw][1] = k + 3 * Q;
    pr.unknown_of_panel.m[k][1] = Nw;
  }
  pr.wetted_unknowns = Nw;
  if (pr.symmetry_type == 2)
    merror("NO ESTA PREPARADO PARA FLUJOS NO SIMETRICOS");
  if (pr.symmetry_type == 1) {
    const int H = pr.fs_panels / 2;
    for (int m = d3 + 1; m <= d3 + H; ++m) {
      const int j = Nw + (m - d3);
      pr.block1.m[j][1] = m;
      pr.block2.m[j][1] = m + H;
      pr.unknown_of_panel.m[m][1] = j;
    }
    // The mark was copied to panel k + Q, so both are counted: 3 wet panels in the first block
    // give 6.
    pr.wetted_unknowns = 2 * Nw;
  }
}

}  // namespace panel
