/*
 * Copies strerror's text into the returned string, so callers own the message.
 */
#include "ground/base/writefailure.h"

#include <cstring>

namespace fluvane {

std::string WriteFailure(const std::string& name, int error)
{
  return "Failed writing to " + name + " (" + std::strerror(error) + ")";
}

}  // namespace fluvane
