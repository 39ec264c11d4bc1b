#pragma once

#include <string>

#include "panel/matrix/matriz.h"

namespace panel {

// An input problem of panelprep: its message goes to "err.err" and the
// program ends with exit code 0.
struct ErrorEntrada {
  std::string mensaje;
};

// Particulars of "pre-1.txt", each read in single precision.
struct Particulares {
  double eslora = 0.0;
  double manga = 0.0;
  double calado = 0.0;
  double velocidad = 0.0;  // knots
};

// Mesh of "pre.txt": nodes in file order, elements of the three conditions.
struct MallaPre {
  int N = 0;         // nodes
  int E = 0;         // elements
  int H = 0;         // hull condition
  int S = 0;         // starboard free surface
  int P = 0;         // port free surface
  MATRIZ nodos;      // N x 3
  IMATRIZ casco;     // H x 4
  IMATRIZ estribor;  // S x 4
  IMATRIZ babor;     // P x 4
};

// Throw ErrorEntrada on a missing file, a zero particular, a bad condition
// count, an unreadable item, a word too long or a node number out of range.
Particulares LEE_PARTICULARES(const char* fichero);
MallaPre LEE_MALLA(const char* fichero);
void LIBERA_MALLA(MallaPre malla);

}  // namespace panel
