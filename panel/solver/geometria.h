#pragma once

#include "panel/matrix/matriz.h"
#include "panel/solver/panel.h"
#include "panel/solver/problema.h"

namespace panel {

// Stage 1: mean plane, corner checks, local frame, area, centroid, second
// moments, length and radii of panels first..last; paneles[p] is panel p.
void PROPIEDADES_PANELES(const PROBLEMA& pr, int first, int last, PANEL* paneles);

// n = unit (P4 - P2) x (P3 - P1); Q = P projected onto the plane through the
// mean of the corners with normal n.
void PLANO_MEDIO(MATRIZ P, MATRIZ Q, MATRIZ n);
void EJES_LOCALES(MATRIZ Q, MATRIZ n, MATRIZ locales, MATRIZ e1, MATRIZ e2, MATRIZ e3, MATRIZ centroide, double* area,
                  MATRIZ rotacion);
// Centroid, in the axes of L (corners about the midpoint of diagonal 1-3),
// of the triangles 1-2-3 and 1-3-4 of areas s1 and s2.
void CENTROIDE(MATRIZ L, double s1, double s2, MATRIZ G);
// S = crossing of line AB with line CD (2 x 1 points); for parallel lines,
// which have none, the mean of the four points.
void INTERSECCION(MATRIZ A, MATRIZ B, MATRIZ C, MATRIZ D, MATRIZ S);
// Second moments xx, xy, yy of the plane panel with corners X about its centroid.
void MOMENTOS(MATRIZ X, MATRIZ M);

}  // namespace panel
