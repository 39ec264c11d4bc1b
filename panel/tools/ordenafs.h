#pragma once

#include "panel/matrix/matriz.h"

namespace panel {

// One free-surface side of panelprep's tables.
struct LadoFS {
  int b;           // first node row minus one
  int m;           // node count
  int pb;          // first panel row minus one
  int q;           // panel count
  int referencia;  // panel row whose diagonal sets the band width
  bool estribor;   // starboard: first column by decreasing y, else increasing
};

struct RejillaFS {
  int nx;  // columns (along x)
  int ny;  // rows (away from the hull)
};

// Reorders the side's nodes into a structured grid (row 1 along the hull,
// columns by increasing x) and rebuilds its panels on that grid. A side that
// is not a structured grid of quadrilaterals throws ErrorEntrada.
RejillaFS ORDENA_LADO(MATRIZ X, IMATRIZ PANELES, LadoFS lado);

}  // namespace panel
