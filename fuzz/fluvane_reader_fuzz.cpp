// Reads any bytes as a data file: every card is split, a raw vector read
// after a card with "len", its dimensioned numbers converted, the text after
// "Function" compiled and evaluated, and every term consumed so that reading
// goes on to the end of the file.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fluvane/functions/inputfunction.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fuzz/catchfatal.h"
#include "fuzz/scratchdir.h"
#include "ground/base/error.h"

namespace {

// Includes may name only plain files of the working directory.
bool IncludesOutsideFiles(const std::string& text)
{
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("include") != std::string::npos && text.find_first_of("/\\") != std::string::npos;
}

void ReadCard(fluvane::Input& input)
{
  fluvane::Line& line = input.GiveLine();
  if (line.FindWord("len")) {
    // A raw vector follows the card; length and mode vary with the card.
    fluvane::ReaVec v(static_cast<std::uint32_t>(line.GiveNumberCount() % 3), 0.0);
    input.GetAsciiReaVec(v, line.GiveWordCount() % 3 - 1);
  }
  unsigned k = 0;
  for (fluvane::Word* w = line.GiveFirstWord(); w; w = w->PeekNext()) {
    k = k * 31 + static_cast<unsigned char>(w->Text().empty() ? 0 : w->Text()[0]);
    const int magnitude = static_cast<int>(k % (fluvane::magnitude::Count + 1)) - 1;
    if (fluvane::SameWord(w->Text(), "Function") && w->PeekNext())
      input.GiveFunction("Function", magnitude)->EvaluateTimeConverted(1.0, 0.0, 0.5, 1, fluvane::RunState{});
    else if (w->GiveNumberCount() == 1)
      input.GiveReal(w->Text(), magnitude);
    else if (w->GiveNumberCount() > 1)
      input.GiveReaVec(w->Text(), magnitude);
  }
  for (fluvane::Word* w = line.GiveFirstWord(); w; w = w->PeekNext()) {
    w->MarkUsed();
    w->GiveReaVec();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fluvane::SetFatalHook(fuzzing::Silent);
  platform::SetFatalAction(platform::FatalAction::Throw);
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (IncludesOutsideFiles(text))
    return 0;
  const std::string name = fuzzing::ScratchDir("fluvane_reader_fuzz") + "/input.dat";
  std::ofstream(name, std::ios::binary) << text;
  try {
    fluvane::Input input(name);
    for (;;) {
      input.NextLine();
      ReadCard(input);
    }
  } catch (const platform::FatalExit&) {
  }
  return 0;
}
