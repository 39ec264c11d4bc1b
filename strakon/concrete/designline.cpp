#include "strakon/concrete/designline.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace strakon {

bool ReadDesignLine(std::istream& input, std::string& line, bool& lineEnd)
{
  constexpr std::size_t MaxLine = 1023;
  line.clear();
  lineEnd = false;
  int c;
  while (line.size() < MaxLine && (c = input.get()) != std::char_traits<char>::eof()) {
    if (c == '\n') {
      lineEnd = true;
      break;
    }
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return lineEnd || !line.empty();
}

int ReadNumbers(const std::string& text, double* values, int n)
{
  const char* p = text.c_str();
  for (int i = 0; i < n; ++i) {
    char* end;
    const double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v))
      return i;
    values[i] = v;
    p = end;
  }
  return n;
}

void EndRun(int code)
{
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace strakon
