// The domain block of the restart file.
#include <ostream>

#include "fluvane/domain/fluiddomain.h"

namespace fluvane {

void FluidDomain::WriteRestart(std::ostream&, const char*) {}

}  // namespace fluvane
