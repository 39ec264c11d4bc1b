// The solid-structure step of equation flag 10, which no data option sets:
// nothing while the flag is clear, otherwise the run stops with
// "<operation>: not implemented yet".
#include "fluvane/domain/model/soliddomain.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

[[noreturn]] void NotYet(const char* operation)
{
  FatalError(operation, ": not implemented yet");
}

}  // namespace

void SolidDomain::SolveSolidStructure()
{
  if (EquationFlags[equation::SolidElasticity] != 0)
    NotYet("SolidDomain::SolveSolidStructure");
}

}  // namespace fluvane
