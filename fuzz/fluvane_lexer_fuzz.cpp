// Splits any text as a function text, in either lexer mode.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fluvane/input/line.h"
#include "fuzz/catchfatal.h"
#include "ground/base/error.h"

// Takes the mode from the low bit of the first byte and the text from the rest, then walks the
// words reading their numbers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fluvane::SetFatalHook(fuzzing::Silent);
  platform::SetFatalAction(platform::FatalAction::Throw);
  if (size == 0)
    return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    fluvane::Line line(text, data[0] & 1);
    line.FindWord("MyLine");
    for (fluvane::Word* w = line.GiveFirstWord(); w; w = w->NextWord())
      w->GiveReaVec();
    // The walk must leave no term unused; a trap, unlike an exception, can't be caught below.
    if (line.HasUnusedTerms())
      __builtin_trap();
  } catch (const platform::FatalExit&) {
  }
  return 0;
}
