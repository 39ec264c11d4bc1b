#pragma once

#include <array>

#include "fluvane/base/random.h"

namespace fluvane {

class TotalDomain;

// The values of the program's run state that function evaluation reads; the
// driver keeps them current.
struct RunState {
  double time = 0.0;           // current time
  double timeIncrement = 0.0;  // current time increment
  int step = 0;
  int iteration = 0;
  double autoFactor = 1.0;   // automatic time-increment factor
  double maxVelocity = 0.0;  // reference maximum velocity of the flow ("maxV")
  int spaceDimension = 3;
  int assemblingType = 1;  // 1 nodal, 2 elemental assembly
  // Results selected by "WriteResultsData", by result code 1..39.
  std::array<int, 40> writeResultsFlags{};
  // Written by the assembly of the fluid and solid operator matrices.
  double maxElementSize = 0.0;  // also: MaxElementSize
  double minElementSize = 0.0;  // also: MinElementSize
  double totalFluidVolume = 0.0;
  double totalSolidVolume = 0.0;
  // The registered total domain; null until it initialises its data.
  TotalDomain* globalInfo = nullptr;  // also: CurrentTotalDomain
};

RunState& ProgramRunState();

// The program-wide generator of rand and srand.
Random& ProgramRandom();

}  // namespace fluvane
