#pragma once

#include <string>

#include "fluvane/domain/fluiddomain.h"
#include "fluvane/domain/soliddomain.h"

namespace fluvane {

class BodyMesh;

// The whole problem: the fluid and the solid domain (either may be absent;
// neither owned).
class TotalDomain {
 public:
  TotalDomain(FluidDomain* fluid, SolidDomain* solid) : Fluid(fluid), Solid(solid) {}
  ~TotalDomain();
  TotalDomain(const TotalDomain&) = delete;
  TotalDomain& operator=(const TotalDomain&) = delete;

  // Registers the total domain as the current one (GlobalInfo).
  void InitData();
  // 1 when a domain has an element set of that name.
  int HasMaterial(const std::string& name) const;
  // The body boundary of that name, the fluid domain's first; null when none.
  BodyMesh* GiveBody(const std::string& name) const;

  FluidDomain* Fluid;
  SolidDomain* Solid;
};

}  // namespace fluvane
