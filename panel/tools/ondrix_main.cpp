/*
 * Command-line entry that runs ondrix in the working directory and returns its result as the exit
 * code.
 */
#include <cstdio>
#include <string_view>

#include "panel/matrix/merror.h"
#include "panel/tools/ondrix.h"
#include "platform/fatal/fatal.h"

int main(int argc, char** argv)
{
  // The usage text appears only when --help is the sole argument; other arguments are ignored.
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(
        "usage: ondrix   (no arguments; run it in the case's directory after panelsolver)\n"
        "Reads datos.dat, resultados.dat, XX.dat, centr_cp.dat (and mq_a.dat when present) from the working\n"
        "directory and writes the wave cuts at 0.5665, 1.0587 and 1.5508 beams from the centre plane:\n"
        "long_cut_0.5665B.dat, long_cut_1.0587B.dat, long_cut_1.5508B.dat (250 stations each), mq_a.dat\n"
        "when it computed the coefficients, and appends its times to tiempo.txt.\n"
        "Faults go to standard error (exit 1). Next: talvex [directory]\n",
        stdout);
    return 0;
  }
  // The out-of-memory report is installed first so that it covers everything after it.
  platform::InstallOutOfMemoryReport(&panel::SinMemoria);
  panel::BLOQUEA_DIRECTORIO();
  return panel::ondrix();
}
