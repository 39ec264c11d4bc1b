// Writes "pre.txt" and "pre-1.txt" of a Wigley hull in steady motion (L/B 10,
// B/T 1.6, starboard half and its free surface) into a directory:
//
//   wigley [--length L] [--speed KNOTS] [--density D] [--ppw P] [--behind N] [--out DIR]
//
// Without --ppw: density 1 gives 10 x 4 hull panels and 25 x 4 free-surface
// panels reaching L behind the stern; the counts grow linearly with D. With
// --ppw: at least P panels per transverse wavelength 2 pi U^2 / g along x,
// the free surface reaching N wavelengths behind the stern (default 3).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "panel/tools/wigley.h"

namespace {

int Usage(const char* why)
{
  std::fprintf(stderr,
               "wigley: %s\nusage: wigley [--length L] [--speed KNOTS] [--density D] [--ppw P] [--behind N] "
               "[--out DIR]\n",
               why);
  return 2;
}

// A positive number, or 0 when the text is not one.
double Positive(const char* text)
{
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  return end != text && *end == '\0' && v > 0.0 ? v : 0.0;
}

}  // namespace

int main(int argc, char** argv)
{
  double length = 100.0, speed = 10.0, density = 1.0, ppw = 0.0, behind = 3.0;
  std::filesystem::path out = ".";
  for (int k = 1; k < argc; k += 2) {
    const std::string option = argv[k];
    if (k + 1 >= argc)
      return Usage(("missing value of " + option).c_str());
    if (option == "--out") {
      out = argv[k + 1];
      continue;
    }
    double* const target = option == "--length"    ? &length
                           : option == "--speed"   ? &speed
                           : option == "--density" ? &density
                           : option == "--ppw"     ? &ppw
                           : option == "--behind"  ? &behind
                                                   : nullptr;
    if (!target)
      return Usage(("unknown option " + option).c_str());
    if ((*target = Positive(argv[k + 1])) == 0.0)
      return Usage((option + " needs a positive number").c_str());
  }
  if (density != static_cast<int>(density))
    return Usage("--density needs a whole number");
  std::error_code error;
  std::filesystem::create_directories(out, error);
  if (error)
    return Usage(("cannot create " + out.string()).c_str());
  panel::ESCRIBE_WIGLEY(out, ppw > 0.0 ? panel::WIGLEY_NUDOS_POR_ONDA(length, speed, ppw, behind)
                                       : panel::WIGLEY_POR_DENSIDAD(length, speed, static_cast<int>(density)));
  return 0;
}
