#pragma once

#include <string>

#include "panel/solver/panel.h"
#include "panel/solver/problema.h"
#include "panel/solver/sistema.h"

namespace panel {

// Stage 2: the flow past the wetted hull and its mirror in the still
// waterplane. The Nw hull strengths go into b[1..Nw]; the double-body
// velocity goes to every free-surface panel of the field set.
void DOBLE_MODELO(const PROBLEMA& pr, PANEL* campo, const PANEL* fuentes, const SISTEMA& s, const std::string& log);

}  // namespace panel
