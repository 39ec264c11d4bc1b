// strakon -c on an arbitrary input: the header scan, the design-file grammar,
// the design and check of the element, with the report writer inert (no
// base name, so no report, images or drawing). Every input ends in results or
// in the run's own error exit, never in a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/scratchdir.h"
#include "fuzz/catchfatal.h"
#include "strakon/concrete/run/designrun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzzing::EnterScratchDir("concrete_design_fuzz");
  fuzzing::WriteInputFile("m.dat", data, size);
  fuzzing::CatchFatal([] { strakon::RunProblemTypeFile("m.dat", "", "m.res"); });
  return 0;
}
