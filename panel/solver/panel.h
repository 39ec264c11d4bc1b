#pragma once

#include "panel/matrix/matriz.h"

namespace panel {

// One panel of the field or source set. Geometry is set by stage 1.
struct PANEL {
  int kind = 0;
  int along_class = 0;
  int across_class = 0;
  double area = 0.0;
  double length = 0.0;       // larger diagonal of the corners as read
  double near_radius = 0.0;  // 2.45 length
  double far_radius = 0.0;   // 3.5 length
  double s_along = 0.0;
  double s_across = 0.0;
  double kx_along = 0.0;
  double kx_across = 0.0;
  double ky_along = 0.0;
  double ky_across = 0.0;
  MATRIZ rotation;                           // 3 x 3, global to local
  MATRIZ centroid;                           // 3 x 1
  MATRIZ e1, e2, e3;                         // 3 x 1 each
  MATRIZ moments;                            // 3 x 1: xx, xy, yy about the centroid
  MATRIZ normal;                             // 3 x 1
  MATRIZ corners;                            // 3 x 4, projected and checked
  MATRIZ spare;                              // 1 x 1
  MATRIZ velocity;                           // 3 x 1
  MATRIZ work, local_point, local_velocity;  // 3 x 1 scratch
  MATRIZ local_corners;                      // 3 x 4
  double wave_change = 0.0;
};

PANEL CREA_PANEL();
void LIBERA_PANEL(const PANEL& p);
using PanelPropio = RegistroPropio<PANEL, LIBERA_PANEL>;

}  // namespace panel
