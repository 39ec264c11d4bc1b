#pragma once

#include <ostream>

#include "strakon/base/matriu.h"
#include "strakon/solvers/linearsolver.h"

namespace strakon {

// Dumps of a matrix read position by position through GivePosition, in the
// forms of the skyline solver: the rows between their first and last values
// above 1e-15 in magnitude, the full n x n matrix, and a Vistrel mesh of one
// square cell per position with the values as a result.
void PrintPositions(LinearSolver& s, std::ostream& os);
void CopyPositions(LinearSolver& s, Matriu& m);
void WritePositionsForVistrel(LinearSolver& s, std::ostream& mesh, std::ostream& result);

}  // namespace strakon
