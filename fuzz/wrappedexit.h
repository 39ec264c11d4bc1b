// For targets linked with -Wl,--wrap=exit: inside CatchFatal the fatal path,
// which ends the process through exit, unwinds back to the caller instead
// (destroying what the body built). Include from one source of a target only:
// it defines the wrapper.
#pragma once

#include <cstdlib>

namespace fuzzing {

struct FatalExit {
  int code;
};

inline bool insideReader = false;

// Runs body; a fatal exit inside it unwinds back here.
template <typename Body>
void CatchFatal(Body body)
{
  insideReader = true;
  try {
    body();
  } catch (const FatalExit&) {
  }
  insideReader = false;
}

}  // namespace fuzzing

extern "C" [[noreturn]] void __real_exit(int code);
extern "C" [[noreturn]] void __wrap_exit(int code)
{
  if (fuzzing::insideReader)
    throw fuzzing::FatalExit{code};
  __real_exit(code);
}
