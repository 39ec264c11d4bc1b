/*
 * Ends a panel run with a framed message, locks the working directory and records input problems.
 * The lock and out-of-memory failures leave through merror, while INFORMA returns the exit code to
 * its caller.
 */
#include "panel/matrix/merror.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ground/base/caselock.h"
#include "ground/base/outputfile.h"
#include "platform/fatal/fatal.h"

namespace panel {

void merror(const char* text)
{
  // Pending normal output goes out first, so it comes before the frame when both streams share a
  // destination.
  std::fflush(stdout);
  std::fputs("\n\n-------------------------------", stderr);
  std::fputs("\nError en la ejecuci\xa2n por ...\n", stderr);
  std::fputs(text, stderr);
  std::fputs("\n", stderr);
  std::fputs("...salimos al sistema...\n", stderr);
  std::fputs("-------------------------------", stderr);
  std::fflush(stderr);
  platform::EndFatal(1);
}

void merror(const std::string& text)
{
  merror(text.c_str());
}

void SinMemoria()
{
  // A literal text, so no string has to be allocated here.
  merror("No hay memoria suficiente");
}

void BLOQUEA_DIRECTORIO()
{
  const std::string cerrojo = "panel.lock";
  if (fluvane::LockCase(cerrojo) == fluvane::CaseLockState::Held)
    merror(" otra cadena de paneles trabaja en este directorio (" + cerrojo + ")");
}

int INFORMA(const std::string& fichero, const std::string& texto)
{
  if (!fluvane::WriteWholeFile(fichero, texto)) {
    // Saved at once, as the writes below may change errno.
    const int error = errno;
    std::fputs(texto.c_str(), stderr);
    std::fprintf(stderr, "\n no poder escribir %s (%s)\n", fichero.c_str(), std::strerror(error));
    std::fflush(stderr);
  }
  return 1;
}

}  // namespace panel
