// Structural input reader: every input ends in a model or in the reader's
// own fatal message, never in a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "strakon/base/messages.h"
#include "strakon/model/project.h"

namespace {

struct FatalExit {
  int code;
};

bool insideReader = false;

}  // namespace

// The fatal path ends the process through exit. This target is linked with
// exit wrapped, so that inside the reader the fatal path unwinds back to the
// input loop (destroying the model) instead of ending the process.
extern "C" [[noreturn]] void __real_exit(int code);
extern "C" [[noreturn]] void __wrap_exit(int code)
{
  if (insideReader)
    throw FatalExit{code};
  __real_exit(code);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static std::FILE* sink = std::fopen("/dev/null", "w");
  strakon::Messages& messages = strakon::TheMessages();
  messages.SetErrorFile(sink);
  std::istringstream is(std::string(reinterpret_cast<const char*>(data), size));
  insideReader = true;
  try {
    strakon::Project project(100);
    project.Read(is);
    std::ostringstream dump;
    dump << project;
  } catch (const FatalExit&) {
  }
  insideReader = false;
  messages.Error();  // empties the error stream for the next input
  return 0;
}
