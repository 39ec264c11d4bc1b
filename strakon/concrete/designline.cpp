/*
 * Reads the lines and numbers of a design input and ends the run when it must. ReadDesignLine
 * delivers text that ReadNumbers and ReadGaussGroups can parse, and StopWithMessage goes through
 * EndRun, so both endings flush the streams before the outputs are settled.
 */
#include "strakon/concrete/designline.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/fatal/fatal.h"
#include "strakon/concrete/report/outputset.h"

namespace strakon {

bool ReadDesignLine(std::istream& input, std::string& line, bool& lineEnd)
{
  constexpr std::size_t MaxLine = 1023;
  for (;;) {
    line.clear();
    lineEnd = false;
    int c;
    // The size is tested before get(), so at the limit no character is taken and lost; the next
    // call continues there.
    while (line.size() < MaxLine && (c = input.get()) != std::char_traits<char>::eof()) {
      if (c == '\n') {
        lineEnd = true;
        break;
      }
      line += static_cast<char>(c);
    }
    // A last line without a line end is still handled; only an empty read without one means the
    // end.
    if (!lineEnd && line.empty())
      return false;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const std::size_t start = line.find_first_not_of(" \t\r\n\f\v");
    if (start != std::string::npos && line[start] != '#') {
      line.erase(0, start);
      return true;
    }
  }
}

int ReadNumbers(const std::string& text, double* values, int n)
{
  const char* p = text.c_str();
  for (int i = 0; i < n; ++i) {
    char* end;
    const double v = std::strtod(p, &end);
    // strtod also accepts "inf" and "nan", so these end the count just as text does.
    if (end == p || !std::isfinite(v))
      return i;
    values[i] = v;
    p = end;
  }
  return n;
}

int ReadGaussGroups(const std::string& text, int most, double (*rows)[4])
{
  int groups = 0;
  const char* p = text.c_str();
  for (;;) {
    while (std::isspace(static_cast<unsigned char>(*p)))
      ++p;
    if (groups == most || p[0] != 'G' || p[1] != 'P')
      break;
    int number, used = 0;
    double* a = rows[groups];
    // %n is not counted in sscanf's result, so five conversions make a complete group.
    if (std::sscanf(p + 2, "%d %lf %lf %lf %lf%n", &number, &a[0], &a[1], &a[2], &a[3], &used) < 5 ||
        !(std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]) && std::isfinite(a[3])))
      return 0;
    ++groups;
    p += 2 + used;
  }
  return *p == '\0' ? groups : 0;
}

void EndRun(int code)
{
  std::fflush(nullptr);
  platform::EndFatal(OutputSet::EndBeforeExit(code));
}

void StopWithMessage(std::FILE* carrier, const std::string& text)
{
  const bool written = std::fputs(text.c_str(), carrier) >= 0;
  if (!written || std::fflush(carrier) != 0 || std::ferror(carrier)) {
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
    OutputSet::Abandon();
  }
  EndRun(2);
}

}  // namespace strakon
