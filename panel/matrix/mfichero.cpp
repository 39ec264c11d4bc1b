#include "panel/matrix/mfichero.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "panel/matrix/merror.h"

namespace panel {

namespace {

[[noreturn]] void no_abre(const std::string& fichero)
{
  merror(" no poder abrir " + fichero);
}

// Entry (l, k) of line l: row l, or column l of a wide matrix.
template <class T>
T& entrada(MatrizDe<T> a, int l, int k)
{
  return a.nr < a.nc ? a.m[k][l] : a.m[l][k];
}

// Whitespace-delimited tokens of one open input file.
bool siguiente(std::FILE* f, std::string& token)
{
  token.clear();
  int c = std::fgetc(f);
  while (c != EOF && std::isspace(c))
    c = std::fgetc(f);
  while (c != EOF && !std::isspace(c)) {
    token.push_back(static_cast<char>(c));
    c = std::fgetc(f);
  }
  return !token.empty();
}

std::string fallo(const char* fichero, int linea, int valor, const std::string& token, const char* esperado)
{
  std::string texto =
      std::string(" fichero incompleto o err\xa2neo ") + fichero + ": l\xa1nea " + std::to_string(linea);
  if (valor > 0)
    texto += ", valor " + std::to_string(valor);
  if (token.empty())
    return texto + ": falta " + esperado;
  return texto + ": '" + token.substr(0, 40) + "' no es " + esperado;
}

bool convierte(const std::string& t, int& v)
{
  char* fin = nullptr;
  errno = 0;
  const long x = std::strtol(t.c_str(), &fin, 10);
  if (fin == t.c_str() || *fin != '\0' || errno == ERANGE || x < std::numeric_limits<int>::min() ||
      x > std::numeric_limits<int>::max())
    return false;
  v = static_cast<int>(x);
  return true;
}

bool convierte(const std::string& t, double& v)
{
  char* fin = nullptr;
  const double x = std::strtod(t.c_str(), &fin);
  if (fin == t.c_str() || *fin != '\0' || !std::isfinite(x))
    return false;
  v = x;
  return true;
}

// Failures of the data themselves, when the file is synced or closed, as
// against those of its name (a directory there, no right to the folder).
bool datos_perdidos(int error)
{
  return error == EIO || error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// The text followed by the reason of the errno value in brackets (a full
// disk's "No space left on device").
std::string con_razon(const std::string& texto, int error)
{
  return texto + " (" + std::strerror(error != 0 ? error : EIO) + ")";
}

// The open outputs, newest first (Salida's links).
std::mutex g_cerrojo_salidas;
Salida* g_salidas = nullptr;

template <class T>
constexpr const char* kEsperado = std::is_same_v<T, int> ? "un entero" : "un n\xa3mero finito";

// Reads the open file into a; gives the text of the first fault, empty when
// every item was read.
template <class T>
std::string lee(MatrizDe<T> a, std::FILE* f, const char* fichero)
{
  std::string token;
  if (!siguiente(f, token))
    return fallo(fichero, 0, 0, token, "la l\xa1nea de guiones");
  const int lineas = a.nr < a.nc ? a.nc : a.nr;
  const int valores = a.nr < a.nc ? a.nr : a.nc;
  for (int l = 1; l <= lineas; ++l) {
    int numero = 0;
    if (!siguiente(f, token) || !convierte(token, numero))
      return fallo(fichero, l, 0, token, "un n\xa3mero de l\xa1nea");
    for (int k = 1; k <= valores; ++k) {
      if (!siguiente(f, token) || !convierte(token, entrada(a, l, k)))
        return fallo(fichero, l, k, token, kEsperado<T>);
    }
  }
  return {};
}

template <class T>
void lee(MatrizDe<T> a, const char* fichero)
{
  std::FILE* f = std::fopen(fichero, "r");
  if (f == nullptr)
    no_abre(fichero);
  const std::string error = lee(a, f, fichero);
  std::fclose(f);
  if (!error.empty())
    merror(error);
}

template <class T>
void escribe(MatrizDe<T> a, const char* fichero, const char* formato)
{
  const int lineas = a.nr < a.nc ? a.nc : a.nr;
  const int valores = a.nr < a.nc ? a.nr : a.nc;
  // A value that is not finite is no result: refused before the file opens.
  if constexpr (std::is_floating_point_v<T>) {
    for (int l = 1; l <= lineas; ++l)
      for (int k = 1; k <= valores; ++k)
        if (!std::isfinite(entrada(a, l, k)))
          NO_FINITO(fichero, l, k, entrada(a, l, k));
  }
  Salida f(fichero);
  f.escribe("\n--------------------------------\n");
  for (int l = 1; l <= lineas; ++l) {
    f.escribe("\n%d\t", l);
    for (int k = 1; k <= valores; ++k)
      f.escribe(formato, entrada(a, l, k));
  }
  f.cierra();
}

}  // namespace

void NO_FINITO(const std::string& fichero, int l, int k, double valor)
{
  char texto[64];
  std::snprintf(texto, sizeof texto, "%g", valor);
  merror(" resultado no finito en " + fichero + ": l\xa1nea " + std::to_string(l) + ", valor " + std::to_string(k) +
         " = " + texto);
}

Salida::Salida(std::string fichero) : fichero_(std::move(fichero))
{
  if (!salida_.Open(fichero_))
    no_abre(fichero_);
  // exit() destroys no local object: the temporaries of the outputs open
  // then are removed by this handler.
  [[maybe_unused]] static const int descarte = std::atexit(&Salida::DESCARTA_TODAS);
  const std::lock_guard<std::mutex> cerrojo(g_cerrojo_salidas);
  siguiente_ = g_salidas;
  if (siguiente_ != nullptr)
    siguiente_->anterior_ = this;
  g_salidas = this;
}

Salida::~Salida()
{
  const std::lock_guard<std::mutex> cerrojo(g_cerrojo_salidas);
  (anterior_ != nullptr ? anterior_->siguiente_ : g_salidas) = siguiente_;
  if (siguiente_ != nullptr)
    siguiente_->anterior_ = anterior_;
}

void Salida::DESCARTA_TODAS()
{
  const std::lock_guard<std::mutex> cerrojo(g_cerrojo_salidas);
  for (Salida* s = g_salidas; s != nullptr; s = s->siguiente_)
    s->salida_.Discard();
}

void Salida::escribe(const char* formato, ...)
{
  va_list args;
  va_start(args, formato);
  const int n = std::vfprintf(salida_.Stream(), formato, args);
  va_end(args);
  if (n < 0)
    falla(" no poder escribir ", errno);
}

// The data are flushed first: a failure there is a failed write. What can
// fail after them is the file not put at its name (the rename), unless the
// error says the data were lost on the way (sync, close).
void Salida::cierra()
{
  if (std::fflush(salida_.Stream()) != 0 || std::ferror(salida_.Stream()) != 0)
    falla(" no poder escribir ", errno);
  if (!salida_.Commit()) {
    const int error = errno;
    if (datos_perdidos(error))
      falla(" no poder escribir ", error);
    falla(" no poder abrir ", 0);
  }
}

void Salida::falla(const char* texto, int error)
{
  salida_.Discard();
  merror(error != 0 ? con_razon(texto + fichero_, error) : texto + fichero_);
}

void ANADE(const std::string& log, const char* texto)
{
  fluvane::OutputFile f;
  if (!f.Open(log, fluvane::OutputFile::Mode::Append))
    no_abre(log);
  const bool escrito = std::fputs(texto, f.Stream()) >= 0;
  const int error = errno;
  if (!f.Commit() || !escrito)
    merror(con_razon(" no poder escribir " + log, escrito ? errno : error));
}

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
  lee(a, fichero);
}
void MILEE(IMATRIZ a, const char* fichero)
{
  lee(a, fichero);
}

bool MLEE_SI_COMPLETO(MATRIZ a, const char* fichero)
{
  std::FILE* f = std::fopen(fichero, "r");
  if (f == nullptr)
    return false;
  const bool completo = lee(a, f, fichero).empty();
  std::fclose(f);
  return completo;
}

}  // namespace panel
