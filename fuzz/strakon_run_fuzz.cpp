// A whole strakon run on an arbitrary input file: reading, set-up, equation
// numbering, assembly, solution and result files in a scratch directory.
// Every input ends in results or in the program's own fatal message, never
// in a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/scratchdir.h"
#include "fuzz/wrappedexit.h"
#include "postfile/postinterface.h"
#include "strakon/analysis/entry.h"
#include "strakon/base/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzzing::EnterScratchDir("strakon_run_fuzz");
  fuzzing::WriteInputFile("m.dat", data, size);
  const char* const argv[] = {"strakon", "-e", "/dev/null", "m.dat"};
  fuzzing::CatchFatal([&] { strakon::RunStrakon(4, argv); });
  // What a fatal end leaves to the process exit: the open results and the
  // collected error text.
  postfile::PostCloseResultFile();
  strakon::Messages& messages = strakon::TheMessages();
  messages.Error();
  messages.CloseFiles();
  return 0;
}
