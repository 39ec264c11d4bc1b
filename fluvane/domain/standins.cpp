// Operations of the fluid domain whose own stage is not built yet: restart
// and mesh motion.
#include "fluvane/base/error.h"
#include "fluvane/domain/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"

namespace fluvane {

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
