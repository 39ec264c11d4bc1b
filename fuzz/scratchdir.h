// A scratch directory of its own for a target that runs a whole program,
// made once per process and entered before each input.
#pragma once

#include <unistd.h>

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

}  // namespace fuzzing
