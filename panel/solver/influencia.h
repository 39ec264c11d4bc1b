#pragma once

#include <vector>

#include "panel/matrix/matriz.h"
#include "panel/solver/panel.h"
#include "panel/solver/problema.h"

namespace panel {

// Velocity induced at a point by a unit source density on a plane panel:
// integral of (P - Q) / |P - Q|^3 over the panel, without 1/(4 pi).
// Exact Hess-Smith formula within near_radius, multipole expansion up to
// far_radius, point source beyond; 6.283184 n within 0.001 of the centroid.
void VEL_PANEL(const PANEL& fuente, MATRIZ P, MATRIZ V);
void VEL_2PANELES(const PANEL& p1, const PANEL& p2, MATRIZ P, MATRIZ V);
void VEL_4PANELES(const PANEL& p1, const PANEL& p2, const PANEL& p3, const PANEL& p4, MATRIZ P, MATRIZ V);
// Near field in local axes; PL the local point, X the local corners (3 x 4).
// A point on an edge (or a non-finite distance sum) writes "XX.temp" and
// "P.temp" and ends the run.
void VEL_HESS_SMITH(MATRIZ PL, MATRIZ X, MATRIZ VL);
void VEL_CUADRUPOLO(MATRIZ PL, double d, double A, MATRIZ M, MATRIZ VL);
void VEL_MONOPOLO(MATRIZ r, double d, double A, MATRIZ V);

// A source panel packed for the pair loops: plain doubles, edge data
// computed once.
struct FuenteHS {
  double c[3];     // centroid
  double n[3];     // unit normal
  double T[3][3];  // global to local
  double e[3][3];  // e[k] = local axis k + 1 in global coordinates
  double M[3];     // second moments xx, xy, yy
  double area, R1, R2;
  double x[5], y[5], z[5];  // local corners, corner 5 = corner 1
  double d[4], m[4];        // edge lengths and slopes in local axes
};

FuenteHS EMPAQUETA(const PANEL& p);
// V = velocity of unit source density on f at the point P (global).
void VEL_FUENTE(const FuenteHS& f, const double P[3], double V[3]);

// The source set by source strength: strength j (1..n) is carried by four
// hull copies (j <= Nw) or two free-surface copies (j > Nw), taken from
// block1..block4 of the model. The point-source pass over all copies runs
// on contiguous arrays without branches, so that it vectorises; the copies
// within the far radius are then evaluated one by one. The scratch makes a
// table usable by one caller at a time.
class TablaFuentes {
 public:
  TablaFuentes(const PROBLEMA& pr, const PANEL* fuentes, int Nw, int n);
  // V[3 (j - j1) + c] = velocity at P of the copies of strength j, j1..j2.
  void INFLUENCIAS(const double P[3], int j1, int j2, double* V);

 private:
  std::vector<FuenteHS> copias_;
  std::vector<int> inicio_;  // copies of j: [inicio_[j], inicio_[j + 1])
  // Per copy: centroid, area and far radius; the velocity and distance of
  // the last point.
  std::vector<double> cx_, cy_, cz_, area_, R2_;
  std::vector<double> vx_, vy_, vz_, d_;
};

}  // namespace panel
