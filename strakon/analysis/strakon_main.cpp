/*
 * Installs the out-of-memory report first, then sets up the threads and returns the result of
 * RunStrakon.
 */
#include "ground/base/threads.h"
#include "platform/fatal/fatal.h"
#include "strakon/analysis/entry.h"
#include "strakon/base/messages.h"

int main(int argc, char** argv)
{
  platform::InstallOutOfMemoryReport([] { strakon::FatalMessage("Not space available on heap"); });
  fluvane::ConfigureThreads(argv);
  return strakon::RunStrakon(argc, argv);
}
