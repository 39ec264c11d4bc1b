// panelsolver's readers: datos.dat, X.dat, Xflot.dat, PANELES.dat and
// Vinfinit.dat (NUL-separated) are read into the model and the system
// record, or the run ends through its own error exit; never a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/panelfiles.h"
#include "panel/solver/problema.h"
#include "panel/solver/sistema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzzing::EnterScratchDir("panelsolver_reader_fuzz");
  fuzzing::WriteParts(data, size, {"datos.dat", "X.dat", "Xflot.dat", "PANELES.dat", "Vinfinit.dat"}, {});
  fuzzing::RunProgram([] {
    panel::PROBLEMA p = panel::LEE_PROBLEMA("datos.dat", "X.dat", "Xflot.dat", "PANELES.dat");
    panel::SISTEMA s = panel::CREA_SISTEMA(p);
    panel::MLIBERA(s.A);
    panel::LIBERA_SISTEMA(s);
    panel::LIBERA_PROBLEMA(p);
  });
  return 0;
}
