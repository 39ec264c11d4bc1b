// Operations of the domains whose own stage is not built yet. Each does what
// its stage does where that is plain without it (nothing while its equation
// flag is clear; a fluid at rest stays at rest) and otherwise stops the run
// with "<operation>: not implemented yet".
#include <ostream>

#include "fluvane/base/error.h"
#include "fluvane/domain/bodymesh.h"
#include "fluvane/domain/fluiddomain.h"
#include "fluvane/domain/soliddomain.h"
#include "fluvane/domain/totaldomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"

namespace fluvane {

namespace {

[[noreturn]] void NotYet(const char* operation)
{
  FatalError(operation, ": not implemented yet");
}

}  // namespace

void FluidDomain::InitialMeshDeformation()
{
  if (ProgramRunState().step == 1 && EquationFlags[12] != 0)
    NotYet("FluidDomain::InitialMeshDeformation");
}

// Turbulence models.

void FluidDomain::SolveTurbulence()
{
  if (EquationFlags[5] != 0)
    NotYet("FluidDomain::SolveTurbulence");
}

void FluidDomain::SolveSmagorinskyModel()
{
  if (EquationFlags[5] != 0)
    NotYet("FluidDomain::SolveSmagorinskyModel");
}

void FluidDomain::SolveMixingLengthModel()
{
  if (EquationFlags[5] != 0)
    NotYet("FluidDomain::SolveMixingLengthModel");
}

// Heat, Phi and species problems, solid domain.

void SolidDomain::SolveSolidStructure()
{
  if (EquationFlags[10] != 0)
    NotYet("SolidDomain::SolveSolidStructure");
}

// Mesh motion and free surface.

void FluidDomain::SolveTranspiration()
{
  if (EquationFlags[7] != 0)
    NotYet("FluidDomain::SolveTranspiration");
}

void FluidDomain::SolveMeshDeformation(int)
{
  if (EquationFlags[12] != 0)
    NotYet("FluidDomain::SolveMeshDeformation");
}

void FluidDomain::UpdateMesh(double)
{
  if (EquationFlags[7] != 0 || EquationFlags[12] != 0 || EquationFlags[14] != 0)
    NotYet("FluidDomain::UpdateMesh");
}

void FluidDomain::SolveShapeOptimisation()
{
  if (EquationFlags[14] != 0)
    NotYet("FluidDomain::SolveShapeOptimisation");
}

}  // namespace fluvane
