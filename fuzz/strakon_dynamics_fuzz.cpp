// A strakon dynamic run whose dynamics block, user tables, masses and
// dynamic loads come from the input: the bytes before a line "@@" follow
// "analysis_type Dynamic", the bytes after it follow a fixed frame of beams
// and a triangle. Every input ends in results or in the program's own
// fatal message, never in a crash, a hang or a leak. Inputs whose time
// history would take more than 200 steps are skipped: they only cost time.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz/strakonfuzzrun.h"

namespace {

const char Frame[] =
    "WriteAsciiResults\n"
    "mesh dimension 3 elemtype linear nnode 2\ncoordinates\n1 0 0 0\n2 1 0 0\n3 2 0 0\n4 2 1 0\nend coordinates\n"
    "elements\n1 1 2 1\n2 2 3 1\n3 3 4 1\nend elements\n"
    "mesh dimension 3 elemtype triangle nnode 3\ncoordinates\nend coordinates\nelements\n4 2 3 4 2\nend elements\n"
    "materials\n1 E=2e11 G=8e10 A=0.01 Iy=1e-5 Iz=1e-5 J=2e-5 Weight=78500\n2 E=2e11 nu=0.3 t=0.01 Weight=78500\n"
    "end materials\nconstraints\n1 111111 0 0 0 0 0 0\nend constraints\n"
    "nodal_point_loads\n3 0 100 0 0 0 0\nend\n";

// The value after a keyword word (any case, a trailing ":" or "="), 0 when
// the input has none.
double ValueOf(const std::string& text, const char* keyword)
{
  std::istringstream in(text);
  std::string w;
  while (in >> w) {
    for (char& c : w)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!w.empty() && (w.back() == ':' || w.back() == '='))
      w.pop_back();
    if (w != keyword)
      continue;
    std::string v;
    while (in >> v && (v == ":" || v == "="))
      ;
    return std::strtod(v.c_str(), nullptr);
  }
  return 0.0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = bytes.find("\n@@\n");
  const std::string head = bytes.substr(0, cut);
  const std::string tail = cut == std::string::npos ? std::string() : bytes.substr(cut + 4);
  const double steps = ValueOf(head, "total_time") / ValueOf(head, "deltat");
  if (!(steps <= 200.0))
    return 0;
  const std::string text = "problem type 3d\nanalysis_type Dynamic\n" + head + "\n" + Frame + tail;
  fuzzing::RunStrakonOn("strakon_dynamics_fuzz", text.data(), text.size());
  return 0;
}
