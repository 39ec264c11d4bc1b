// panelprep on an arbitrary "pre.txt": whatever the bytes, it must report an
// input problem in "err.err" or write its model, and never crash or end the
// process (an input problem is not a matrix-library failure).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/scratchdir.h"
#include "panel/tools/panelprep.h"

namespace {

const char* directorio()
{
  return fuzzing::ScratchDir("panelprep_fuzz").c_str();
}

void escribe(const char* nombre, const uint8_t* datos, size_t n)
{
  std::FILE* f = std::fopen(nombre, "wb");
  if (f == nullptr)
    std::abort();
  if (n > 0)
    std::fwrite(datos, 1, n, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (chdir(directorio()) != 0)
    std::abort();
  const std::string particulares = "Length(m): 2\nBeam(m): 0.5\nDraft(m): 0.5\nSpeed(knots): 10\n";
  escribe("pre-1.txt", reinterpret_cast<const uint8_t*>(particulares.data()), particulares.size());
  escribe("pre.txt", data, size);
  std::remove("err.err");
  // 0 with the model written, or 1 with the problem reported in err.err.
  const int codigo = panel::panelprep();
  std::FILE* informe = std::fopen("err.err", "r");
  const bool informado = informe != nullptr;
  if (informe)
    std::fclose(informe);
  if (codigo != (informado ? 1 : 0))
    std::abort();
  return 0;
}
