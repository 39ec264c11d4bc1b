/*
 * Logs a loop's progress through ANOTA; tras writes just when the count is exactly one step past
 * the mark, so callers must not skip counts.
 */
#include "panel/solver/bitacora.h"

#include <cstdio>

#include "panel/matrix/mfichero.h"

namespace panel {

void ANOTA(const std::string& log, const char* texto)
{
  ANADE(log, texto);
}

void Progreso::tras(int cuenta)
{
  if (cuenta - marca_ != paso_)
    return;
  char linea[48];
  std::snprintf(linea, sizeof linea, "\n\t\t%i\tPer Cent", porcentaje_);
  ANOTA(log_, linea);
  marca_ += paso_;
  porcentaje_ += 10;
}

void Progreso::cierra()
{
  if (porcentaje_ < 110)
    ANOTA(log_, "\n\t\t100\tPer Cent");
}

}  // namespace panel
