// A whole strakon run on an arbitrary input file: reading, set-up, equation
// numbering, assembly, solution and result files in a scratch directory.
// Every input ends in results or in the program's own fatal message, never
// in a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>

#include "fuzz/strakonfuzzrun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzzing::RunStrakonOn("strakon_run_fuzz", reinterpret_cast<const char*>(data), size);
  return 0;
}
