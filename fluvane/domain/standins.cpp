// Operations of the domains whose own stage is not built yet. Each does what
// its stage does where that is plain without it (nothing while its equation
// flag is clear; a fluid at rest stays at rest) and otherwise stops the run
// with "<operation>: not implemented yet".
#include <algorithm>
#include <initializer_list>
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

bool AllZero(const ReaVec& v)
{
  for (double x : v)
    if (x != 0.0)
      return false;
  return true;
}

bool VelocityZero(const ReaVec& vx, const ReaVec& vy, const ReaVec& vz)
{
  return AllZero(vx) && AllZero(vy) && AllZero(vz);
}

// A fluid at rest stays at rest: no velocity (current, previous or
// prescribed), no pressure, no volume force beyond gravity.
bool AtRest(FluidDomain& d)
{
  if (!VelocityZero(d.Vx, d.Vy, d.Vz) || !VelocityZero(d.Vx_, d.Vy_, d.Vz_) || !AllZero(d.Pr))
    return false;
  int cursor = 0;
  while (const double* vn = d.NormalVelocity.Next(cursor))
    if (*vn != 0.0)
      return false;
  if (ProgramRunState().floatabilityByDensity)
    return false;
  cursor = 0;
  while (FluidMesh* set = d.NextFluidMesh(cursor))
    for (int code : {14, 15, 16, 25})  // AccX/AccY/AccZ_Field, Boussinesq_floatability
      if (set->GiveProperties().Exists(code))
        return false;
  return true;
}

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

// Flow core.

void TotalDomain::SolveMomentum()
{
  for (FluidDomain* d : {static_cast<FluidDomain*>(Fluid), static_cast<FluidDomain*>(Solid)})
    if (d && d->EquationFlags[1] != 0 && !AtRest(*d))
      NotYet("TotalDomain::SolveMomentum");
}

void TotalDomain::SolvePressure()
{
  for (FluidDomain* d : {static_cast<FluidDomain*>(Fluid), static_cast<FluidDomain*>(Solid)})
    if (d && d->EquationFlags[2] != 0 && !AtRest(*d))
      NotYet("TotalDomain::SolvePressure");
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
