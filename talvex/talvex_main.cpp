/*
 * Installs the out-of-memory report before any other work, then returns Run's exit code.
 */
#include <cstdio>

#include "platform/fatal/fatal.h"
#include "talvex/talvex.h"

int main(int argc, char** argv)
{
  platform::InstallOutOfMemoryReport([] {
    std::fputs("talvex: out of memory\n", stderr);
    platform::EndFatal(1);
  });
  return talvex::Run(argc, argv);
}
