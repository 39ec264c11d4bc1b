// The section-line integration of shell results on an arbitrary input after
// its header: every input ends in the resultants or in an "Error Error"
// line with exit 2, never in a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "fuzz/catchfatal.h"
#include "strakon/concrete/integration/integration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  const strakon::ResultStream result(std::fopen("/dev/null", "w"));
  fuzzing::CatchFatal([&] { strakon::RunIntegration(input, result.get()); });
  return 0;
}
