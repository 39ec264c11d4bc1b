// A whole strakon run on an input text in the target's scratch directory,
// with what a fatal end leaves to the process exit cleaned up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/scratchdir.h"
#include "fuzz/catchfatal.h"
#include "postfile/postinterface.h"
#include "strakon/analysis/entry.h"
#include "strakon/base/messages.h"

namespace fuzzing {

inline void RunStrakonOn(const char* scratch, const char* data, std::size_t size)
{
  EnterScratchDir(scratch);
  WriteInputFile("m.dat", reinterpret_cast<const uint8_t*>(data), size);
  const char* const argv[] = {"strakon", "-e", "/dev/null", "m.dat"};
  CatchFatal([&] { strakon::RunStrakon(4, argv); });
  // What a fatal end leaves to the process exit: the open results and the
  // collected error text.
  postfile::PostCloseResultFile();
  strakon::Messages& messages = strakon::TheMessages();
  messages.Error();
  messages.CloseFiles();
}

}  // namespace fuzzing
