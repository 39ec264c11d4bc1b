#include "panel/matrix/merror.h"

#include <cstdio>
#include <cstdlib>

namespace panel {

void merror(const char* text)
{
  std::fflush(stdout);
  std::fputs("\n\n-------------------------------", stderr);
  std::fputs("\nError en la ejecuci\xa2n por ...\n", stderr);
  std::fputs(text, stderr);
  std::fputs("\n", stderr);
  std::fputs("...salimos al sistema...\n", stderr);
  std::fputs("-------------------------------", stderr);
  std::fflush(stderr);
  std::exit(1);
}

void merror(const std::string& text)
{
  merror(text.c_str());
}

}  // namespace panel
