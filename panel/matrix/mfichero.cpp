#include "panel/matrix/mfichero.h"

#include <cstdio>
#include <string>

#include "panel/matrix/merror.h"

namespace panel {

namespace {

[[noreturn]] void no_abre(const char* fichero)
{
  merror(std::string(" no poder abrir ") + fichero);
}

[[noreturn]] void mal_leido(const char* fichero)
{
  merror(std::string(" fichero incompleto o err\xa2neo ") + fichero);
}

// Entry (l, k) of line l: row l, or column l of a wide matrix.
template <class T>
T& entrada(MatrizDe<T> a, int l, int k)
{
  return a.nr < a.nc ? a.m[k][l] : a.m[l][k];
}

template <class T>
void escribe(MatrizDe<T> a, const char* fichero, const char* formato)
{
  std::FILE* f = std::fopen(fichero, "w");
  if (f == nullptr)
    no_abre(fichero);
  std::fputs("\n--------------------------------\n", f);
  const int lineas = a.nr < a.nc ? a.nc : a.nr;
  const int valores = a.nr < a.nc ? a.nr : a.nc;
  for (int l = 1; l <= lineas; ++l) {
    std::fprintf(f, "\n%d\t", l);
    for (int k = 1; k <= valores; ++k)
      std::fprintf(f, formato, entrada(a, l, k));
  }
  if (std::fclose(f) != 0)
    no_abre(fichero);
}

// Reads free-format; every item must parse, else the file is reported.
template <class T>
void lee(MatrizDe<T> a, const char* fichero, const char* formato)
{
  std::FILE* f = std::fopen(fichero, "r");
  if (f == nullptr)
    no_abre(fichero);
  bool bien = std::fscanf(f, "%*s") != EOF;
  const int lineas = a.nr < a.nc ? a.nc : a.nr;
  const int valores = a.nr < a.nc ? a.nr : a.nc;
  for (int l = 1; bien && l <= lineas; ++l) {
    int numero = 0;
    bien = std::fscanf(f, "%d", &numero) == 1;
    for (int k = 1; bien && k <= valores; ++k)
      bien = std::fscanf(f, formato, &entrada(a, l, k)) == 1;
  }
  std::fclose(f);
  if (!bien)
    mal_leido(fichero);
}

}  // namespace

void MESCRIBE(MATRIZ a, const char* fichero)
{
  escribe(a, fichero, "%lf\t");
}
void MIESCRIBE(IMATRIZ a, const char* fichero)
{
  escribe(a, fichero, "%d\t");
}
void MLEE(MATRIZ a, const char* fichero)
{
  lee(a, fichero, "%lf");
}
void MILEE(IMATRIZ a, const char* fichero)
{
  lee(a, fichero, "%d");
}

}  // namespace panel
