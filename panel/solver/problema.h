#pragma once

#include "panel/matrix/matriz.h"

namespace panel {

// Hull model as read from panelprep's files (counts d1..d20 of datos.dat).
struct PROBLEMA {
  int hull_nodes = 0;                      // d1
  int hull_panels = 0;                     // d3
  int fs_nodes = 0;                        // d2
  int fs_panels = 0;                       // d4
  int symmetry_type = 0;                   // d14: 1 symmetric flow, 2 non-symmetric
  int side_points = 0;                     // d16
  int table_points = 0;                    // d15
  int panels = 0;                          // d3 + d4
  int nodes = 0;                           // d1 + d2
  int wetted_unknowns = 0;                 // set by the wetted-panel selection
  int fs_grid[5] = {};                     // d7, d8, d9, d12, d10
  IMATRIZ datos;                           // 20 x 1
  MATRIZ X;                                // 3 x nodes, column k = node k
  MATRIZ Xflot;                            // 3 x (d16 + d15), waterline points
  MATRIZ fs_node_row;                      // 1 x d2
  MATRIZ fs_panel_row;                     // 1 x d4
  IMATRIZ PANELES;                         // 4 x panels, corner node numbers
  IMATRIZ wetted;                          // d3 x 1
  IMATRIZ block1, block2, block3, block4;  // panels x 1
  IMATRIZ unknown_of_panel;                // panels x 1
};

// Largest count that datos.dat may give: far beyond what a dense panel
// system can hold, small enough that sums and products of counts fit an int.
constexpr int kMaxCuenta = 1000000;

// Entry i of datos.dat, which must lie in minimo..kMaxCuenta; else the run
// ends through merror naming the file, the entry, its value and the range.
int DATO(IMATRIZ datos, int i, int minimo, const char* fichero);
// Reads datos.dat (20 x 1); every entry must lie in 0..kMaxCuenta.
IMATRIZ LEE_DATOS(const char* fichero);

// Reads the free-stream velocity (3 x 1); a zero velocity, which no
// pressure coefficient can be scaled by, ends through merror.
MATRIZ LEE_VINF(const char* fichero);

// Reads datos.dat, X.dat, Xflot.dat and PANELES.dat. A corner node number
// outside 1..nodes ends the program through merror naming PANELES.dat.
PROBLEMA LEE_PROBLEMA(const char* datos, const char* X, const char* Xflot, const char* PANELES);
void LIBERA_PROBLEMA(const PROBLEMA& p);
using ProblemaPropio = RegistroPropio<PROBLEMA, LIBERA_PROBLEMA>;

}  // namespace panel
