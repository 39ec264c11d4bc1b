#pragma once

#include "panel/matrix/matriz.h"
#include "panel/solver/panel.h"
#include "panel/solver/problema.h"

namespace panel {

// Classes of the free-surface panels of both halves by position in the strip
// (along) and by strip (across), which select the difference stencils. Ends
// the run for a grid smaller than the stencils: fewer than six strips, strips
// of fewer than four panels, or a half that is not whole strips.
void CLASES_FS(const PROBLEMA& pr, PANEL* campo);
// Arc lengths of the free-surface centroids along their strip and cross
// lines and the coefficients that turn line derivatives into x and y ones.
void LINEAS_FS(const PROBLEMA& pr, PANEL* campo);

// Second derivatives Y2 of the cubic spline through (T, Y), n points, with
// end slopes yp1 and ypn (natural at an end whose slope is >= 9.9e29).
void SPLI_Y2(MATRIZ T, MATRIZ Y, int n, double yp1, double ypn, MATRIZ Y2);
// dY/dT of the spline at x.
double SPLI_YP1(MATRIZ T, MATRIZ Y, MATRIZ Y2, double x);
// Arc length of (X(t), Y(t), Z(t)) from t1 to t2 by trapezoidal passes of
// 1, 3, 7, ... intervals until two agree to 1e-4; at most 20 passes.
double SPL_LO3D(MATRIZ T, MATRIZ X, MATRIZ X2, MATRIZ Y, MATRIZ Y2, MATRIZ Z, MATRIZ Z2, double t1, double t2);

}  // namespace panel
