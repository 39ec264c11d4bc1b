#pragma once

#include <string>

#include "panel/solver/panel.h"
#include "panel/solver/problema.h"
#include "panel/solver/sistema.h"

namespace panel {

// Velocities at the collocation points from the strengths in b plus the free
// stream, stored (mirrored) for every copy of the point's panel in the panel
// velocities of the field set and in velocity_table. Mode 0: every point and
// every strength; mode 2: the free-surface points, hull strengths only.
void CAMPO_VELOCIDADES(const PROBLEMA& pr, PANEL* campo, const PANEL* fuentes, const SISTEMA& s, int modo,
                       const std::string& log);

}  // namespace panel
