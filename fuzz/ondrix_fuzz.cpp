// ondrix on arbitrary datos.dat, resultados.dat, XX.dat, centr_cp.dat and
// mq_a.dat (NUL-separated): it writes its three cuts or ends through its
// error exit; never a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/panelfiles.h"
#include "panel/tools/ondrix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzzing::EnterScratchDir("ondrix_fuzz");
  fuzzing::WriteParts(data, size, {"datos.dat", "resultados.dat", "XX.dat", "centr_cp.dat", "mq_a.dat"},
                      {"tiempo.txt", "jacobi.kk"});
  fuzzing::RunProgram([] { panel::ondrix(); });
  return 0;
}
