// Results of the fluid and the total domain in the open result file.
#include <ostream>

#include "fluvane/domain/fluiddomain.h"
#include "fluvane/domain/totaldomain.h"

namespace fluvane {

void FluidDomain::WriteInitialData(std::ostream&) {}

void FluidDomain::WriteResults(std::ostream&) {}

void TotalDomain::WriteResults(std::ostream&) {}

}  // namespace fluvane
