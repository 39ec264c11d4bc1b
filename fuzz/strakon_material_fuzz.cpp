// Material lines: every line ends in a material record whose answers are
// numbers or the reader's own fatal messages, never a crash or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/catchfatal.h"
#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/model/material.h"
#include "strakon/model/units.h"

namespace {

// Runs one question; a fatal message unwinds back here.
template <typename Question>
void Ask(Question question)
{
  fuzzing::CatchFatal(question);
  // Emptying the collected error text after each question keeps one answer's messages out of the
  // next.
  strakon::TheMessages().Error();
}

// Each question sits in its own Ask, so a fatal message in one does not keep the later ones from
// being asked.
void AskEverything(const strakon::Material& m)
{
  using strakon::Matriu;
  // Passed on without starting values and not read here: the calls matter only for how they end.
  double a, b, c, d, e, f, g, h, i, j, k;
  Ask([&] { m.GiveE(); });
  Ask([&] { m.GiveShellThickness(); });
  Ask([&] { m.GiveWidthYAprox(); });
  Ask([&] { m.GiveWidthZ(); });
  Ask([&] { m.GiveSpecificWeight(); });
  Ask([&] { m.GiveBeamWeight(); });
  Ask([&] { m.GiveAnyBeamStressProps(a, b, c, d, e, f, g, h); });
  Ask([&] { m.GiveSteelSectionProps(a, b, c, d, e, f, g, h, i, j, k); });
  Ask([&] {
    std::string name, grade;
    m.GiveSteelSectionName(name, grade);
  });
  Ask([&] {
    Matriu K11, K12, K22;
    m.GiveAnyBeamPropsByMode(1, K11, K12, K22, 4.0, 1, 11);
  });
  Ask([&] {
    Matriu M11, M12, M22;
    m.GiveAnyBeamMassProps(1, M11, M12, M22, 4.0, 1, nullptr, 1);
  });
  Ask([&] {
    Matriu Dm(3, 3), Db(3, 3), Ds(2, 2);
    m.GiveAnyShellProps(1, Dm, Db, Ds);
  });
  Ask([&] {
    Matriu M(6, 6);
    m.GiveAnyShellMassProps(1, 0.0, M);
  });
  Ask([&] {
    Matriu D(3, 3);
    m.GiveAnyShellPropsPlaneStrain(1, D);
  });
  Ask([&] {
    Matriu D(6, 6);
    m.GiveAnySolidProps(1, D);
  });
  Ask([&] {
    Matriu axes;
    m.GiveEulerAnglesMatrix(axes);
  });
  Ask([&] {
    const double forces[6] = {1e3, -2e3, 5e2, 10.0, -20.0, 5.0};
    m.GiveLaminateStresses(forces);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // Static, so the sink is opened once per process and not once per input.
  static std::FILE* sink = std::fopen("/dev/null", "w");
  strakon::TheMessages().SetErrorFile(sink);
  static strakon::Units units;
  std::istringstream is(std::string(reinterpret_cast<const char*>(data), size));
  // One input can hold several materials: each pass reads on from where the stream stands, into a
  // fresh record that is freed when the pass ends.
  for (;;) {
    auto material = std::make_unique<strakon::Material>();
    // Starts at 0 so that a read cut short by a fatal message, which never assigns it, also ends
    // the loop.
    int read = 0;
    Ask([&] { read = material->ReadFromStream(is, units); });
    if (read == 0)
      break;
    AskEverything(*material);
  }
  return 0;
}
