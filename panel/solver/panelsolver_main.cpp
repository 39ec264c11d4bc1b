/*
 * Answers a lone --help with the usage text; otherwise it prepares the process and hands the
 * arguments to panelsolver, whose return value becomes the exit code.
 */
#include <cstdio>
#include <string_view>

#include "panel/matrix/merror.h"
#include "panel/solver/panelsolver.h"
#include "platform/fatal/fatal.h"

int main(int argc, char** argv)
{
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(
        "usage: panelsolver - datos.dat X.dat Vinfinit.dat Xflot.dat PANELES.dat resultados.dat PREFIX\n"
        "Hess-Smith double-body flow and Dawson free-surface flow of the hull that panelprep wrote.\n"
        "The first argument is not used; PREFIX (\"\" for the working directory, or a directory ending\n"
        "in /) is put before the names of out.out (progress log), err.err (missing input) and the\n"
        "results: XX.dat, centr_cp.dat, perfilv.dat, ... for panelpost and ondrix.\n"
        "A missing input writes err.err (exit 1); a fault in an input or a failed write ends on standard\n"
        "error with exit 1.\n",
        stdout);
    return 0;
  }
  // Both calls come before panelsolver so that they are in force when the run starts to allocate
  // matrices and to read and write files.
  platform::InstallOutOfMemoryReport(&panel::SinMemoria);
  panel::BLOQUEA_DIRECTORIO();
  return panel::panelsolver(argc, argv);
}
