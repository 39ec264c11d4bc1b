// For the panel programs' targets: the input is the text of several files
// separated by NUL bytes, written in order into a scratch directory that
// becomes the working directory. A file without a part is left absent.
// The programs end on bad input through exit, which wrappedexit.h turns into
// an unwinding; their matrices are plain records that the process exit
// would reclaim, so RunProgram keeps the leak checker away from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "fuzz/scratchdir.h"
#include "fuzz/wrappedexit.h"

// Present only in sanitizer builds.
extern "C" __attribute__((weak)) void __lsan_disable();
extern "C" __attribute__((weak)) void __lsan_enable();

namespace fuzzing {

// Writes the NUL-separated parts of data into the named files; removes the
// files without a part and the extra ones the program may leave behind.
inline void WriteParts(const uint8_t* data, size_t size, std::initializer_list<const char*> names,
                       std::initializer_list<const char*> leftovers)
{
  const char* p = reinterpret_cast<const char*>(data);
  const char* end = p + size;
  for (const char* name : names) {
    std::remove(name);
    if (p > end)
      continue;
    const char* sep = p;
    while (sep < end && *sep != '\0')
      ++sep;
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr)
      std::abort();
    std::fwrite(p, 1, static_cast<size_t>(sep - p), f);
    std::fclose(f);
    p = sep + 1;
  }
  for (const char* name : leftovers)
    std::remove(name);
}

// Runs the program body; a fatal exit inside it unwinds back here.
template <typename Body>
void RunProgram(Body body)
{
  if (__lsan_disable)
    __lsan_disable();
  CatchFatal(body);
  if (__lsan_enable)
    __lsan_enable();
}

}  // namespace fuzzing
