#pragma once

#include "fluvane/base/random.h"

namespace fluvane {

// The values of the program's run state that function evaluation reads; the
// driver keeps them current.
struct RunState {
  double time = 0.0;           // current time
  double timeIncrement = 0.0;  // current time increment
  int step = 0;
  int iteration = 0;
  double autoFactor = 1.0;   // automatic time-increment factor
  double maxVelocity = 0.0;  // reference maximum velocity of the flow
};

RunState& ProgramRunState();

// The program-wide generator of rand and srand.
Random& ProgramRandom();

}  // namespace fluvane
