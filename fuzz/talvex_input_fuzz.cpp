// talvex's readers on arbitrary bytes, as a cut file and as a particulars
// file: whatever the bytes, a reading is either refused with a line number or
// gives finite stations, and particulars are finite with a positive length.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "talvex/cuts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const talvex::CutReading reading = talvex::ParseCut(text);
  if (reading.badLine < 0 || (reading.badLine == 0) == reading.cut.stations.empty())
    std::abort();
  for (const auto& station : reading.cut.stations) {
    for (double v : station) {
      if (!std::isfinite(v))
        std::abort();
    }
  }
  if (const auto hull = talvex::ParseParticulars(text)) {
    if (!(hull->length > 0.0) || !std::isfinite(hull->length) || !std::isfinite(hull->beam))
      std::abort();
  }
  return 0;
}
