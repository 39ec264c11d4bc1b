/*
 * Command-line entry that runs panelprep in the working directory and returns its result as the
 * exit code.
 */
#include <cstdio>
#include <string_view>

#include "panel/matrix/merror.h"
#include "panel/tools/panelprep.h"
#include "platform/fatal/fatal.h"

int main(int argc, char** argv)
{
  // Only a lone --help prints the usage text; a run with other arguments proceeds as if there were
  // none.
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(
        "usage: panelprep   (no arguments; run it in the case's directory)\n"
        "Reads Vistrel's hull particulars pre-1.txt and mesh pre.txt from the working directory and writes\n"
        "panelsolver's inputs there: Vinfinit.dat, resultados.dat, X.dat, PANELES.dat, Xflot.dat, datos.dat.\n"
        "A missing or faulty input writes its message to err.err (exit 1, none of the six files).\n"
        "Next: panelsolver - datos.dat X.dat Vinfinit.dat Xflot.dat PANELES.dat resultados.dat \"\"\n",
        stdout);
    return 0;
  }
  // This comes before the input is read, so that a failed allocation for a large mesh is reported.
  platform::InstallOutOfMemoryReport(&panel::SinMemoria);
  panel::BLOQUEA_DIRECTORIO();
  return panel::panelprep();
}
