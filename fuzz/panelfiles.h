// For the panel programs' targets: the input is the text of several files
// separated by NUL bytes, written in order into a scratch directory that
// becomes the working directory. A file without a part is left absent.
// The programs end on bad input through the fatal facility, which
// CatchFatal turns into an unwinding. Their matrices are plain records that the process exit would
// reclaim: linked with -Wl,--wrap=calloc,--wrap=free, RunProgram tracks the
// blocks the program allocates and frees what an unwinding left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <unordered_set>

#include "fuzz/scratchdir.h"
#include "fuzz/catchfatal.h"

namespace fuzzing {
inline std::unordered_set<void*>* liveBlocks = nullptr;
}  // namespace fuzzing

extern "C" void* __real_calloc(size_t count, size_t size);
extern "C" void __real_free(void* p);
extern "C" void* __wrap_calloc(size_t count, size_t size)
{
  void* p = __real_calloc(count, size);
  if (p != nullptr && fuzzing::liveBlocks != nullptr)
    fuzzing::liveBlocks->insert(p);
  return p;
}
extern "C" void __wrap_free(void* p)
{
  if (fuzzing::liveBlocks != nullptr)
    fuzzing::liveBlocks->erase(p);
  __real_free(p);
}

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
  std::unordered_set<void*> blocks;
  liveBlocks = &blocks;
  CatchFatal(body);
  liveBlocks = nullptr;
  for (void* p : blocks)
    __real_free(p);
}

}  // namespace fuzzing
