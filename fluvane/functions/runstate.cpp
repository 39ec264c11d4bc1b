/*
 * Each object is built on the first call and shared afterwards.
 */
#include "fluvane/functions/runstate.h"

namespace fluvane {

RunState& ProgramRunState()
{
  static RunState state;
  return state;
}

Random& ProgramRandom()
{
  static Random generator;
  return generator;
}

}  // namespace fluvane
