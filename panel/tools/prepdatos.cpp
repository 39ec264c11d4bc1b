/*
 * Reads the hull particulars and the mesh from text files by position: label words are counted and
 * skipped without being compared, and the numbers are taken from between them. A mesh gives its
 * counts first, then the nodes, then the hull, starboard and port elements. Faults are thrown as
 * ErrorEntrada with the finished message; tables already allocated are freed on the way out, and
 * the file closes with its Lector.
 */
#include "panel/tools/prepdatos.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace panel {

namespace {

// Longest label word the pre-processor's files may hold.
constexpr std::size_t kPalabra = 36;

const char* const kSinCasco = "\n\n\tNo -Hull Condition- Assignment.\n\n Check -Condition Menu- and run again\n\n";
const char* const kMalaAsignacion =
    "\n\n\tBad Assignment of conditions.\n\n Unassign all conditions and assign again\n\n";
const char* const kSinEstribor =
    "\n\n\tNo -Starboard Condition- Assignment.\n\n Check -Condition Menu- and run again\n\n";

std::string sin_dato(const char* nombre)
{
  return std::string("\n\n\tNo -") + nombre + "- Data.\n\n Check -Problem Data Menu- and run again\n\n";
}

// unique_ptr does not call its deleter on null, so a failed fopen never reaches fclose.
struct Cierra {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Fichero = std::unique_ptr<std::FILE, Cierra>;

class Lector {
 public:
  explicit Lector(const char* nombre) : nombre_(nombre), f_(std::fopen(nombre, "r"))
  {
    if (!f_)
      throw ErrorEntrada{std::string("\nCould not open file: ") + nombre + "\n\n"};
  }

  // Skips n whitespace-delimited words.
  void palabras(int n)
  {
    for (int k = 0; k < n; ++k)
      palabra();
  }

  template <class T>
  T lee(const char* formato)
  {
    // The format must match T, since fscanf writes through the address of valor.
    T valor{};
    if (std::fscanf(f_.get(), formato, &valor) != 1)
      ilegible();
    return valor;
  }

  // A count or node number ("%6i"), at least `minimo`.
  int cuenta(const char* formato, int minimo)
  {
    // With "%6i" at most six characters are read, so a count stays below a million and the doubled
    // and added counts in LEE_MALLA fit an int.
    const int valor = lee<int>(formato);
    if (valor < minimo)
      ilegible();
    return valor;
  }

  // A real read in single precision; it must be finite.
  double real(const std::string& que)
  {
    const float valor = lee<float>("%f");
    if (!std::isfinite(valor))
      ilegible(que + " is not a finite number");
    return valor;
  }

  [[noreturn]] void ilegible(const std::string& que = "") const
  {
    throw ErrorEntrada{"\n\n\tUnreadable data in file: " + nombre_ + (que.empty() ? "" : " (" + que + ")") +
                       "\n\n Check the file and run again\n\n"};
  }

 private:
  void palabra()
  {
    int c = std::fgetc(f_.get());
    while (c != EOF && std::isspace(c))
      c = std::fgetc(f_.get());
    // Running out of file before a word starts is an error; end of file right after a word is
    // accepted.
    if (c == EOF)
      ilegible();
    std::size_t largo = 0;
    while (c != EOF && !std::isspace(c)) {
      if (++largo > kPalabra) {
        throw ErrorEntrada{"\n\n\tA word longer than 36 characters in file: " + nombre_ +
                           "\n\n Check the file and run again\n\n"};
      }
      c = std::fgetc(f_.get());
    }
  }

  std::string nombre_;
  Fichero f_;
};

// The least hull dimension in metres: a hull is at least a millimetre long,
// wide and deep (the speed only must not be zero).
constexpr double kDimensionMinima = 1e-3;

double particular(Lector& f, const char* nombre, double minimo = 0.0)
{
  f.palabras(1);
  const double valor = f.real(nombre);
  // Zero stands for a value that was not filled in, and gets its own message.
  if (valor == 0.0)
    throw ErrorEntrada{sin_dato(nombre)};
  // The default minimum of 0 turns this test off, so a negative speed passes while a negative
  // length is refused.
  if (minimo > 0.0 && !(valor >= minimo)) {
    char texto[160];
    std::snprintf(texto, sizeof texto, "\n\n\t-%s- = %g is below %g m.\n\n", nombre, valor, minimo);
    throw ErrorEntrada{std::string(texto) + " Check -Problem Data Menu- and run again\n\n"};
  }
  return valor;
}

IMATRIZ elementos(Lector& f, int palabras, int cuantos, int nodos)
{
  f.palabras(palabras);
  IMATRIZ e = MICREA(cuantos, 4);
  try {
    for (int i = 1; i <= cuantos; ++i) {
      // The element's own number is read to move past it and is not kept.
      f.lee<int>("%i");
      for (int k = 1; k <= 4; ++k) {
        e.m[i][k] = f.lee<int>("%i");
        // Later code uses these numbers as indices without checking them again.
        if (e.m[i][k] < 1 || e.m[i][k] > nodos)
          f.ilegible();
      }
    }
  } catch (const ErrorEntrada&) {
    MILIBERA(e);
    throw;
  }
  return e;
}

}  // namespace

Particulares LEE_PARTICULARES(const char* fichero)
{
  Lector f(fichero);
  Particulares p;
  p.eslora = particular(f, "length", kDimensionMinima);
  p.manga = particular(f, "Beam", kDimensionMinima);
  p.calado = particular(f, "Draft", kDimensionMinima);
  p.velocidad = particular(f, "Speed");
  return p;
}

MallaPre LEE_MALLA(const char* fichero)
{
  Lector f(fichero);
  MallaPre m;
  f.palabras(2);
  m.N = f.cuenta("%6i", 0);
  f.palabras(3);
  m.E = f.cuenta("%6i", 0);
  // A surface mesh has fewer faces than twice its nodes (Euler's formula
  // F <= 2V - 4 for triangles); more elements are not a mesh of these nodes.
  if (m.E > 2 * m.N) {
    throw ErrorEntrada{"\n\n\tNumber of elements " + std::to_string(m.E) + " is more than twice the number of nodes " +
                       std::to_string(m.N) + ".\n\n Check the file and run again\n\n"};
  }
  f.palabras(3);
  m.H = f.cuenta("%6i", 0);
  if (m.H == 0)
    throw ErrorEntrada{kSinCasco};
  // If the hull takes every element, none is left for the free surface.
  if (m.H == m.E)
    throw ErrorEntrada{kMalaAsignacion};
  f.palabras(4);
  m.S = f.cuenta("%6i", 0);
  if (m.S == 0)
    throw ErrorEntrada{kSinEstribor};
  if (m.S == m.E)
    throw ErrorEntrada{kMalaAsignacion};
  f.palabras(4);
  // Zero port elements is valid and marks a symmetric case.
  m.P = f.cuenta("%6i", 0);
  // The panel table holds E rows: the conditions cannot claim more elements.
  if (m.H + m.S + m.P > m.E)
    throw ErrorEntrada{kMalaAsignacion};
  f.palabras(1);
  // Memory is allocated only after all the counts have passed their checks.
  m.nodos = MCREA(m.N, 3);
  try {
    for (int i = 1; i <= m.N; ++i) {
      // The node number in the file is dropped: nodes are numbered by their order of appearance.
      f.lee<int>("%6i");
      for (int k = 1; k <= 3; ++k)
        m.nodos.m[i][k] = f.real("coordinate " + std::to_string(k) + " of node " + std::to_string(i));
    }
    // The lists must be read in file order, each after its own number of heading words.
    m.casco = elementos(f, 3, m.H, m.N);
    m.estribor = elementos(f, 4, m.S, m.N);
    m.babor = elementos(f, 4, m.P, m.N);
  } catch (const ErrorEntrada&) {
    LIBERA_MALLA(m);
    throw;
  }
  return m;
}

// The handles are passed by value, so the caller's copy still points at the freed tables and must
// not be used again.
void LIBERA_MALLA(MallaPre malla)
{
  MLIBERA(malla.nodos);
  MILIBERA(malla.casco);
  MILIBERA(malla.estribor);
  MILIBERA(malla.babor);
}

}  // namespace panel
