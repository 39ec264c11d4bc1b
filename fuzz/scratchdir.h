// A scratch directory of its own for a target that runs a whole program,
// made once per process and entered before each input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzing {

// The directory /tmp/<name>_XXXXXX of this process, made on first use and
// removed with what it holds when the process ends.
inline const std::string& ScratchDir(const char* name)
{
  struct Dir {
    std::string path;
    ~Dir()
    {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Dir dir{[name] {
    std::string plantilla = std::string("/tmp/") + name + "_XXXXXX";
    if (mkdtemp(plantilla.data()) == nullptr)
      std::abort();
    return plantilla;
  }()};
  return dir.path;
}

inline void EnterScratchDir(const char* name)
{
  if (chdir(ScratchDir(name).c_str()) != 0)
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
