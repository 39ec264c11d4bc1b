// Comparison tool: any results file is read and compared with itself, or
// refused with the tool's message; never a crash, a hang or a leak.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/catchfatal.h"
#include "strakon/base/messages.h"
#include "strakon/tools/resultscomparer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static std::FILE* sink = std::fopen("/dev/null", "w");
  static const std::string file = "/tmp/strakon_compare_fuzz_" + std::to_string(getpid()) + ".res";
  static const int removal = std::atexit([] { std::remove(file.c_str()); });
  (void)removal;
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  strakon::TheMessages().SetErrorFile(sink);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const char* argv[] = {"strakon", "-d", file.c_str(), file.c_str(), "/dev/null"};
  fuzzing::CatchFatal([&] { strakon::ResultsComparer().CompareResultsFiles(5, argv); });
  strakon::TheMessages().Error();
  return 0;
}
