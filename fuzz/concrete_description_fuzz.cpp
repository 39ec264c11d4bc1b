// Section description decoder: every text ends in a decoded section or in the
// decoder's own fatal message, never in a crash or a hang. A decoded text of
// whole bars, written back and decoded twice, settles on one layout (up to
// the exchange of the faces: the writer puts the larger face, the top one on
// equal areas, first as tension reinforcement).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/catchfatal.h"
#include "strakon/base/messages.h"
#include "strakon/concrete/concretedesign.h"

namespace {

using strakon::BarLayout;
using strakon::ConcreteDesign;
using strakon::ConcreteSection;

void Require(bool condition)
{
  if (!condition)
    std::abort();
}

bool SameLayout(const BarLayout& a, const BarLayout& b)
{
  if (a.count != b.count)
    return false;
  for (int g = 0; g < a.count; ++g) {
    if (a.diameter[g] != b.diameter[g] || a.bars[g] != b.bars[g])
      return false;
  }
  return true;
}

// Whole, non-negative bars of moderate count (a negative count is written
// truncated towards zero after adding 1e-7, so -1 comes back as 0).
bool WholeBars(const BarLayout& face)
{
  for (int g = 0; g < face.count; ++g) {
    if (face.bars[g] != std::trunc(face.bars[g]) || face.bars[g] < 0.0 || face.bars[g] >= 1e8)
      return false;
  }
  return true;
}

// Writes the section back and decodes the text into the section again.
void RoundTrip(ConcreteSection& section)
{
  std::string text;
  section.WriteDescription(text);
  section.ReadDescription(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static std::FILE* sink = std::fopen("/dev/null", "w");
  strakon::Messages& messages = strakon::TheMessages();
  messages.SetErrorFile(sink);
  if (size < 3)
    return 0;
  ConcreteDesign design;
  design.covering = 0.03;
  design.separation = 0.02;
  design.longitudinalDiameters = {12, 16, 20};
  ConcreteSection& section = design.sections[0];
  const int situation = 1 + data[0] % 5, arrangement = 1 + data[2] % 3;
  section.Init(1, situation, arrangement, &design, 0.0, 0.1 + data[1] / 100.0, 0.5);
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  bool decoded = false;
  fuzzing::CatchFatal([&] {
    section.ReadDescription(text);
    decoded = true;
  });
  messages.Error();  // empties the error stream for the next input
  if (!decoded || section.spacedLayout != 0 || !WholeBars(section.top) || !WholeBars(section.bottom))
    return 0;

  const double area = section.AsTop + section.AsBot;
  RoundTrip(section);
  Require(std::fabs(section.AsTop + section.AsBot - area) <= 1e-9 * (1.0 + std::fabs(area)));
  const BarLayout top = section.top, bottom = section.bottom;
  const int legs = design.stirrups.legs, phi = design.stirrups.stirrupDiameter;
  RoundTrip(section);
  Require((SameLayout(section.top, top) && SameLayout(section.bottom, bottom)) ||
          (SameLayout(section.top, bottom) && SameLayout(section.bottom, top)));
  Require(design.stirrups.legs == legs && design.stirrups.stirrupDiameter == phi);
  return 0;
}
