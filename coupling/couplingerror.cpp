/*
 * Lets a failing function report and return in one statement: text to the caller, -1 back.
 */
#include "coupling/couplingerror.h"

#include <cstdarg>
#include <cstdio>

namespace fluvane {

int CouplingError(char* error, const char* format, ...)
{
  if (error) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(error, kCouplingErrorSize, format, args);
    va_end(args);
  }
  return -1;
}

}  // namespace fluvane
