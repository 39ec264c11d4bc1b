// Operations of the fluid domain whose own stage is not built yet: the
// boundary block and the body sets, restart and mesh motion.
#include "fluvane/base/error.h"
#include "fluvane/domain/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"

namespace fluvane {

void FluidDomain::ReadBoundaries(Input& input)
{
  input.ExpectCard("Boundary");
  input.ClearLine();
  for (input.NextLine(); !input.HasWord("EndBoundary"); input.NextLine())
    input.ClearLine();
}

void FluidDomain::SetBodyConditions() {}

void FluidDomain::ClearBodyNormals() {}

void FluidDomain::CalcNormals2D() {}

void FluidDomain::CalcNormals3D() {}

int FluidDomain::IsActiveBoundary(const Mesh&) const
{
  FatalError("BodyMesh: not implemented yet");
}

int FluidDomain::IsWall(const Mesh&) const
{
  FatalError("BodyMesh: not implemented yet");
}

void FluidDomain::ReadRestart(Input&, const char*)
{
  FatalError("FluidDomain::ReadRestart: not implemented yet");
}

void FluidDomain::InitialMeshDeformation()
{
  if (ProgramRunState().step == 1 && EquationFlags[12] != 0)
    FatalError("FluidDomain::InitialMeshDeformation: not implemented yet");
}

}  // namespace fluvane
