// Reads any text as a whole flow data file: the top level through
// Problem::ReadData and the node list and domains through
// Problem::ReadDomains, in a scratch directory of its own.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fluvane/driver/problem.h"
#include "fluvane/functions/runstate.h"
#include "fuzz/catchfatal.h"
#include "fuzz/scratchdir.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"

namespace {

std::string Lower(const std::string& text)
{
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzzing::EnterScratchDir("fluvane_datafile_fuzz");
  fluvane::SetFatalHook(fuzzing::Silent);
  platform::SetFatalAction(platform::FatalAction::Throw);
  fluvane::SetVerbosity(2);
  fluvane::TimeTable::SetOff(true);
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string lower = Lower(text);
  if (lower.find("include") != std::string::npos)
    return 0;  // includes may name any file
  fluvane::RunState run;
  run.spaceDimension = lower.find("fluvane_3d") != std::string::npos ? 3 : 2;
  const std::string name = "datafile.dat";
  std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
  try {
    fluvane::Input input(name);
    fluvane::Problem problem(&input, name, run);
    problem.ReadData();
    problem.ReadDomains();
  } catch (const platform::FatalExit&) {
  }
  return 0;
}
