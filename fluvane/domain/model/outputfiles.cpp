/*
 * Converts values back out of their units and writes output files, stopping the program when a
 * write fails.
 */
#include "fluvane/domain/model/outputfiles.h"

#include <cerrno>
#include <cstring>

#include "ground/base/error.h"
#include "ground/base/outputfile.h"

namespace fluvane {

double InverseApply(const UnitConversion& c, double value)
{
  // A second factor of -1 means there is none; otherwise it is undone first.
  if (c.secondFactor != -1.0) {
    value /= c.secondFactor;
    if (c.backward)
      value = c.backward(value, 1);
  }
  return c.forward ? c.forward(value, -1) / c.factor : value / c.factor;
}

void WriteCheckedFile(const std::string& name, const std::function<void(std::ostream&)>& write)
{
  if (!CommitFile(name, write))
    FatalError("Error writing file ", name, " (", std::strerror(errno), ")");
}

}  // namespace fluvane
