/*
 * Allocates and frees the matrices of a panel by walking one table of members and sizes, which
 * keeps the two operations matched.
 */
#include "panel/solver/panel.h"

namespace panel {

namespace {

struct Campo {
  MATRIZ PANEL::*campo;
  int nr, nc;
};

// A matrix member absent from this table is neither allocated nor freed here.
constexpr Campo kCampos[] = {
    {&PANEL::rotation, 3, 3},
    {&PANEL::centroid, 3, 1},
    {&PANEL::e1, 3, 1},
    {&PANEL::e2, 3, 1},
    {&PANEL::e3, 3, 1},
    {&PANEL::moments, 3, 1},
    {&PANEL::normal, 3, 1},
    {&PANEL::corners, 3, 4},
    {&PANEL::spare, 1, 1},
    {&PANEL::velocity, 3, 1},
    {&PANEL::work, 3, 1},
    {&PANEL::local_point, 3, 1},
    {&PANEL::local_velocity, 3, 1},
    {&PANEL::local_corners, 3, 4},
};

}  // namespace

PANEL CREA_PANEL()
{
  PANEL p;
  p.kind = 0;
  for (const Campo& c : kCampos)
    p.*c.campo = MCREA(c.nr, c.nc);
  return p;
}

// The panel is const, so its pointers stay set afterwards; release each panel once.
void LIBERA_PANEL(const PANEL& p)
{
  for (const Campo& c : kCampos)
    MLIBERA(p.*c.campo);
}

}  // namespace panel
