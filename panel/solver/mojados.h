#pragma once

#include "panel/solver/panel.h"
#include "panel/solver/problema.h"

namespace panel {

// Selects the wetted panels of the first hull block (centroid strictly below
// the waterline at its x) and numbers the source strengths: the wetted hull
// panels first, then the panels of the first free-surface half. Ends the run
// for a non-symmetric flow.
void PANELES_MOJADOS(PROBLEMA& pr, const PANEL* campo);

}  // namespace panel
