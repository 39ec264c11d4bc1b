/*
 * Command-line entry that runs panelpost in the working directory and returns its result as the
 * exit code.
 */
#include <cstdio>
#include <string_view>

#include "panel/matrix/merror.h"
#include "panel/tools/panelpost.h"
#include "platform/fatal/fatal.h"

int main(int argc, char** argv)
{
  // Help is recognised only as the sole argument and returns before any file is touched.
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(
        "usage: panelpost   (no arguments; run it in the case's directory after panelsolver)\n"
        "Reads datos.dat, XX.dat, PANELES.dat, perfilv.dat, Vinfinit.dat and resultados.dat from the working\n"
        "directory and writes the Vistrel mesh dawson.moravel.bon and results dawson.moravel.res: velocity,\n"
        "pressure coefficient on the hull and wave pattern on the free surface.\n"
        "A missing XX.dat writes err.err (exit 1); every other fault goes to standard error (exit 1).\n",
        stdout);
    return 0;
  }
  // Installed ahead of the work so that a failed allocation in panelpost is reported.
  platform::InstallOutOfMemoryReport(&panel::SinMemoria);
  panel::BLOQUEA_DIRECTORIO();
  return panel::panelpost();
}
