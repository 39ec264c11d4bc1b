// Tool-mode arguments through Problem::RunTool: the first byte picks
// Check_Units, Check_Function or Convert_Units, the rest are the arguments
// separated by line ends.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fluvane/driver/problem.h"
#include "fuzz/catchfatal.h"
#include "ground/base/error.h"

// Runs one tool per input on a fresh run state and problem, with standard output diverted into a
// string for the duration.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  fluvane::SetFatalHook(fuzzing::Silent);
  platform::SetFatalAction(platform::FatalAction::Throw);
  fluvane::SetVerbosity(2);
  static const char* const kTools[] = {"Check_Units", "Check_Function", "Convert_Units"};
  // A first byte of 4 gives 4 % 3 = 1, Check_Function; a one-byte input leaves no arguments.
  const std::string tool = kTools[data[0] % 3];
  std::vector<std::string> arguments;
  std::istringstream text(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  for (std::string line; std::getline(text, line);)
    arguments.push_back(line);
  std::ostringstream sink;
  std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
  try {
    fluvane::RunState run;
    fluvane::Problem problem("", tool, run);
    problem.RunTool(tool, arguments);
  } catch (const platform::FatalExit&) {
  }
  // Reached after a fatal exit too: sink dies on return, so std::cout must not keep pointing at
  // its buffer.
  std::cout.rdbuf(out);
  return 0;
}
