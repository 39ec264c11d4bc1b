// panelpost on arbitrary datos.dat, XX.dat, PANELES.dat, perfilv.dat,
// Vinfinit.dat and resultados.dat (NUL-separated): it writes its two files or
// ends through its error exit; never a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/panelfiles.h"
#include "panel/tools/panelpost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzzing::EnterScratchDir("panelpost_fuzz");
  fuzzing::WriteParts(
      data, size, {"datos.dat", "XX.dat", "PANELES.dat", "perfilv.dat", "Vinfinit.dat", "resultados.dat"}, {"err.err"});
  fuzzing::RunProgram([] { panel::panelpost(); });
  return 0;
}
