// Fuzz targets run the programs' readers in process: the fatal facility
// throws for them, and the unwinding ends in CatchFatal (destroying what the
// body built) instead of ending the process.
#pragma once

#include <string>

#include "platform/fatal/fatal.h"

namespace fuzzing {

// Runs body; a fatal end inside it unwinds back here.
template <typename Body>
void CatchFatal(Body body)
{
  platform::ThrowOnFatal scope;
  try {
    body();
  } catch (const platform::FatalExit&) {
  }
}

// A report hook that writes nothing: the flow solver's targets install it so
// that a rejected input costs no error report.
inline void Silent(const std::string&) {}

}  // namespace fuzzing
