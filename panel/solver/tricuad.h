#pragma once

#include "panel/matrix/matriz.h"

namespace panel {

// Checks the projected corners Q (3 x 4) of a panel: ends the run for
// coincident opposite corners or more than one coincident pair, moves one
// corner of a single zero-length edge by eps of the opposite edge (writing
// "." on the error stream), or moves a corner between collinear edges.
void TRI_CUAD(MATRIZ Q, double eps);
// Last corner (in the order 2, 3, 4, 1) whose two edges are collinear, or 0.
int VERTICE_ALINEADO(MATRIZ Q);
// Moves corner k by 0.01 of the way toward the opposite corner.
void MUEVE_VERTICE(MATRIZ Q, int k);

}  // namespace panel
