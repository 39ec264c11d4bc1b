// Operations of the domains whose own stage is not built yet. Each does what
// its stage does where that is plain without it (nothing while its equation
// flag is clear; a fluid at rest stays at rest) and otherwise stops the run
// with "<operation>: not implemented yet".
#include "fluvane/base/error.h"
#include "fluvane/domain/soliddomain.h"

namespace fluvane {

namespace {

[[noreturn]] void NotYet(const char* operation)
{
  FatalError(operation, ": not implemented yet");
}

}  // namespace

void SolidDomain::SolveSolidStructure()
{
  if (EquationFlags[10] != 0)
    NotYet("SolidDomain::SolveSolidStructure");
}

}  // namespace fluvane
