// Structural input reader: every input ends in a model or in the reader's
// own fatal message, never in a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "fuzz/catchfatal.h"
#include "strakon/base/messages.h"
#include "strakon/model/project.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static std::FILE* sink = std::fopen("/dev/null", "w");
  strakon::Messages& messages = strakon::TheMessages();
  messages.SetErrorFile(sink);
  std::istringstream is(std::string(reinterpret_cast<const char*>(data), size));
  fuzzing::CatchFatal([&] {
    strakon::Project project(100);
    project.Read(is);
    std::ostringstream dump;
    dump << project;
  });
  messages.Error();  // empties the error stream for the next input
  return 0;
}
