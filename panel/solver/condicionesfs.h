#pragma once

#include <string>

#include "panel/solver/panel.h"
#include "panel/solver/problema.h"
#include "panel/solver/sistema.h"

namespace panel {

// Stage 3: the n x n system of the free-surface flow. Rows 1..Nw state zero
// normal velocity on the wetted hull; the others Dawson's condition,
// linearised about the double-body velocity, at the free-surface centroids
// of the first half. Fills A and b completely.
void CONDICIONES_FS(const PROBLEMA& pr, const PANEL* campo, const PANEL* fuentes, const SISTEMA& s,
                    const std::string& log);

// Weights of the three-point derivative at x0 from the values at x0, x1, x2,
// exact for quadratics: df = c0 f0 + c1 f1 + c2 f2. Upwind when x1 and x2 lie
// on one side of x0, central when they lie on both.
void MK_3POP(double x0, double x1, double x2, double* c0, double* c1, double* c2);

}  // namespace panel
