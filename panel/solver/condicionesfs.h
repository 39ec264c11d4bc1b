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
void CONDICIONES_FS(const PROBLEMA& pr, const PANEL* campo, const PANEL* fuentes, SISTEMA s, const std::string& log);

// Four-point derivative at x0 from values f0..f3 at x0..x3, exact for
// quadratics: df = c0 f0 + c1 f1 + c2 f2 + c3 f3.
void MK_4POP(double f0, double f1, double f2, double f3, double x0, double x1, double x2, double x3, double* df,
             double* c0, double* c1, double* c2, double* c3);

}  // namespace panel
