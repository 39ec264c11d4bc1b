#include "panel/solver/bitacora.h"

#include <cstdio>

namespace panel {

void ANOTA(const std::string& log, const char* texto)
{
  std::FILE* f = std::fopen(log.c_str(), "a");
  if (f == nullptr)
    return;
  std::fputs(texto, f);
  std::fflush(f);
  std::fclose(f);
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
