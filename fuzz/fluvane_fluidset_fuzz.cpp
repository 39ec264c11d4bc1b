// Reads any text as the element sets of a fluid domain over a fixed small
// geometry (set cards, their property blocks with function lines, and their
// element lists), numbers the nodes, assembles the operator matrices and
// evaluates every property function into a nodal vector.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "fluvane/domain/model/domain_testing.h"
#include "fuzz/catchfatal.h"
#include "ground/base/error.h"

namespace {

// The unit cube's corners and centre, and two points off it.
constexpr char kNodes[] =
    "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 0 0 1\n6 1 0 1\n7 1 1 1\n8 0 1 1\n9 0.5 0.5 0.5\n10 2 0 0\n11 0 2 0\n";

bool MentionsInclude(const std::string& text)
{
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("include") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fluvane::SetFatalHook(fuzzing::Silent);
  platform::SetFatalAction(platform::FatalAction::Throw);
  fluvane::SetVerbosity(2);
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (MentionsInclude(text))
    return 0;  // includes may name any file
  const std::string file = "fluidset_fuzz_" + std::to_string(getpid()) + ".dat";
  try {
    fluvane::test::HandDomain hand(kNodes, text, file, false, 1);
    fluvane::FluidDomain& d = *hand;
    const auto n = static_cast<std::uint32_t>(d.NodeCount);
    for (fluvane::ReaVec* v : {&d.Vx, &d.Vy, &d.Vz, &d.Pr, &d.Dn, &d.Vs, &d.Tm})
      v->Resize(n, 1.0);
    d.AssembleSystemMatrixes();
    fluvane::ReaVec out(n, 0.0);
    for (int code = 1; code <= 45 && n > 0; ++code) {
      d.CalcNodalProperty(code, out);
      d.CalcNodalPropertyBySet(code, out);
    }
  } catch (const platform::FatalExit&) {
  }
  std::remove(file.c_str());
  return 0;
}
