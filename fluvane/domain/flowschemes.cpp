// Start-up pressure of a run with total pressure: the hydrostatic field of
// the volume forces before the first step.
#include <cmath>

#include "fluvane/base/bitvec.h"
#include "fluvane/base/clock.h"
#include "fluvane/base/reavec.h"
#include "fluvane/domain/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/linalg/solver.h"

namespace fluvane {

// Pr is the kinematic pressure, so the source carries no density: the
// field then balances a gravity volume force for any density.
void FluidDomain::SolveInitialPressure()
{
  const RunState& run = ProgramRunState();
  if (run.useTotalPressure == 0 || EquationFlags[2] == 0)
    return;
  TimeTable timer("Solving Initial Pressure");
  const auto n = static_cast<std::uint32_t>(NodeCount);
  SystemMatrix->CopyValuesMapped(*LaplacianMatrix);
  ReaVec b(n, 0.0), c(n, 0.0);
  {
    ReaVec g(n);
    const SparseMatrix* const D[3] = {Dx.get(), Dy.get(), Dz.get()};
    for (std::uint32_t k = 0; k < 3; ++k) {
      g = run.gravity[k + 1];
      D[k]->TransMultiplyAdd(g, b);
    }
  }
  BitVec& W = FreeTurbulenceNodes;
  W = FixedPr;
  if (EquationFlags[4] != 0)
    for (int i = 0; i < NodeCount; ++i)
      if (std::fabs(Ps.Data()[i]) < 0.25 * run.psedLength)
        W.Set(i + 1);
  if (W.IsEmpty())
    b -= b.Sum() / n;
  for (int i = 0; i < NodeCount; ++i)
    if (W.Test0(i)) {
      b.Data()[i] = 0.0;
      SystemMatrix->UnitRow(i);
    }
  DiffusionSolver->Solve(b, c, *SystemMatrix, FixedPr, LumpedMass, 1, "");
  for (int i = 0; i < NodeCount; ++i)
    if (!FixedPr.Test0(i))
      Pr.Data()[i] += c.Data()[i];
  if (run.pressureOriginGiven != 0 && run.pressureOrigin.Length() == 3) {
    double height = 0.0;
    const double* x[3] = {GiveNodeX(1, 1), GiveNodeY(1, 1), GiveNodeZ(1, 1)};
    for (std::uint32_t k = 0; k < 3; ++k)
      height += run.gravity[k + 1] * (*x[k] - run.pressureOrigin[k + 1]);
    Pr -= Pr[1] - height;
  }
}

}  // namespace fluvane
