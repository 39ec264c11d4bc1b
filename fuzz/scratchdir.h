// A scratch directory of its own for a target that runs a whole program,
// made once per process and entered before each input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing {

inline void EnterScratchDir(const char* name)
{
  static const std::string dir = [name] {
    std::string plantilla = std::string("/tmp/") + name + "_XXXXXX";
    if (mkdtemp(plantilla.data()) == nullptr)
      std::abort();
    return plantilla;
  }();
  if (chdir(dir.c_str()) != 0)
    std::abort();
}

// Writes the input as the file name in the current directory.
inline void WriteInputFile(const char* name, const uint8_t* data, size_t size)
{
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr)
    std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace fuzzing
