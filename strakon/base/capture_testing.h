#pragma once

#include <cstdio>
#include <string>

namespace strakon {

// Text written to a temporary file by f(FILE*).
template <class F>
std::string CaptureFile(F f)
{
  std::FILE* file = std::tmpfile();
  f(file);
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;)
    text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

}  // namespace strakon
