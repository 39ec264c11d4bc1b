#pragma once

#include "panel/matrix/matriz.h"

namespace panel {

// LU decomposition with implicit (scaled) partial pivoting: of equal scaled
// candidates the last row is the pivot. A is replaced by its factors with
// the rows interchanged, index[1][j] = pivot row of column j, d = +-1 by the
// parity of the interchanges. Progress goes to the log file (appended line
// by line); with log == nullptr nothing is logged.
void lu_decmp(MATRIZ A, IMATRIZ index, double* d, const char* log);
// ondrix's form: no progress log; the start of each of the two loops is
// marked on the error stream.
void lu_decmp_ondrix(MATRIZ A, IMATRIZ index, double* d);

// Forward and back substitution on the factors: the row r (1 x n) holds the
// right-hand side and receives the solution.
void lu_bcksb(MATRIZ A, IMATRIZ index, MATRIZ r);

}  // namespace panel
