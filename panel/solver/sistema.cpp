/*
 * Sizes and allocates the linear system from the model's counts and the free stream, which decides
 * whether the symmetric half is enough.
 */
#include "panel/solver/sistema.h"

#include "panel/solver/problema.h"

namespace panel {

int FACTORES_SIMETRIA(int symmetry_type, MATRIZ v_inf)
{
  int caso = 0;
  if (symmetry_type == 1)
    caso = 1;
  if (symmetry_type == 2)
    caso = 2;
  // Tested last so that it overrides the type: a stream with a y or z component is not symmetric,
  // and type 1 becomes case 2.
  if (v_inf.m[2][1] != 0.0 || v_inf.m[3][1] != 0.0)
    caso = 2;
  return caso;
}

SISTEMA CREA_SISTEMA(const PROBLEMA& p)
{
  SistemaPropio propio;
  SISTEMA& s = *propio;
  s.v_inf = LEE_VINF("Vinfinit.dat");
  s.symmetry_case = FACTORES_SIMETRIA(p.symmetry_type, s.v_inf);
  // Needs wetted_unknowns already set by the wetted-panel selection.
  s.unknowns = s.symmetry_case == 1 ? p.wetted_unknowns / 2 + p.fs_panels / 2 : p.wetted_unknowns + p.fs_panels;
  s.b = MCREA(s.unknowns, 1);
  MPROPIA A(s.unknowns, s.unknowns);  // the system's release leaves A to its user
  s.velocity_table = MCREA(3, p.panels);
  s.A = A.Suelta();
  return propio.Suelta();
}

void LIBERA_SISTEMA(const SISTEMA& s)
{
  MLIBERA(s.b);
  MLIBERA(s.velocity_table);
  MLIBERA(s.v_inf);
}

}  // namespace panel
