#include "fluvane/base/threads.h"
#include "strakon/analysis/entry.h"

int main(int argc, char** argv)
{
  fluvane::ConfigureThreads(argv);
  return strakon::RunStrakon(argc, argv);
}
