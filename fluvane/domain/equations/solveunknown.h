#pragma once

#include <string>

#include "fluvane/functions/runstate.h"
#include "ground/base/bitvec.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

class FluidDomain;
class Solver;
class StartSpace;

// What the solve of one nodal unknown reads and writes: the solver, the
// start space of the unknown's solves, the nodal volumes that weight the
// solve and the increment norm, the increment control with the run state's
// limits, reference values and convergence norms, and the last two
// increment norms of each unknown. Nothing is owned.
struct UnknownSolveView {
  Solver* solver;
  StartSpace* starts;        // null: the unknown has none
  const ReaVec& lumpedMass;  // M_L
  const RunState& run;
  double controlIncrement;  // damping factor of the increment; <= 0: none
  ReaVec& lastNorms;        // written: the norm before, by unknown code
  ReaVec& norms;            // written: the increment norm, by unknown code
};

// The domain's view for the unknown code: its ConvectionDiffusionSolver and
// the start space of the velocity components or the pressure.
UnknownSolveView UnknownSolveOf(FluidDomain& d, int code);

// Solves A x = b in place for the unknown code (x holds the values before
// and b gets them back), then: the nodes of mask (null: none) keep their
// values; the others are clipped to the run state's limits of the unknown
// and, with increment control, their change is capped at
// |x - x_old| / x_ref <= h, h = ControlIncrement times the convergence
// norm (not in the first of several iterations); the increment norm
// sum M_L |x - x_old| becomes the unknown's norm. A right-hand side that is
// not finite is not solved: x becomes not-a-number.
void SolveUnknown(const UnknownSolveView& v, int code, ReaVec& x, SparseMatrix& A, ReaVec& b, const BitVec* mask,
                  int refresh, const std::string& text);

}  // namespace fluvane
