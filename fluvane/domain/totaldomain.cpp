/*
 * Registers the whole problem in the run state and looks names up in the fluid domain, then the
 * solid one, skipping an absent domain.
 */
#include "fluvane/domain/totaldomain.h"

#include "fluvane/domain/bodymesh.h"
#include "fluvane/functions/runstate.h"

namespace fluvane {

TotalDomain::~TotalDomain()
{
  // Cleared only when still this one, so a total domain registered later stays current.
  if (ProgramRunState().globalInfo == this)
    ProgramRunState().globalInfo = nullptr;
}

void TotalDomain::InitData()
{
  ProgramRunState().globalInfo = this;
}

int TotalDomain::HasMaterial(const std::string& name) const
{
  return (Fluid && Fluid->GiveSetIndex(name)) || (Solid && Solid->GiveSetIndex(name)) ? 1 : 0;
}

BodyMesh* TotalDomain::GiveBody(const std::string& name) const
{
  for (const FluidDomain* domain : {static_cast<const FluidDomain*>(Fluid), static_cast<const FluidDomain*>(Solid)})
    if (domain)
      if (const int index = domain->GiveBodyIndex(name))
        return domain->GiveBodyMesh(index);
  return nullptr;
}

}  // namespace fluvane
