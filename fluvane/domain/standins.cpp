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

// Heat, Phi and species problems, solid domain.

void SolidDomain::SolveSolidStructure()
{
  if (EquationFlags[10] != 0)
    NotYet("SolidDomain::SolveSolidStructure");
}

// Coupling exchanges and background mesh.

void FluidDomain::SendCouplingFunctions()
{
  if (CouplingFunctionX)
    NotYet("FluidDomain::SendCouplingFunctions");
}

void BodyMesh::SendCouplingFunctions()
{
  if (couplingFunctionX_)
    NotYet("BodyMesh::SendCouplingFunctions");
}

void FluidDomain::CalcBackgroundMesh(std::ostream&)
{
  NotYet("FluidDomain::CalcBackgroundMesh");
}

void SolidDomain::SendToBrickor()
{
  if (EquationFlags[13] != 0)
    NotYet("SolidDomain::SendToBrickor");
}

void SolidDomain::ExchangeWithKorvi()
{
  if (EquationFlags[15] != 0)
    NotYet("SolidDomain::ExchangeWithKorvi");
}

}  // namespace fluvane
