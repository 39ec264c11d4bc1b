/*
 * Drives one complete flow computation, from the argument check to the result files. The stages
 * pass their work on through a single Corrida and must run in the order panelsolver calls them:
 * geometry sizes the system, the double-model and free-surface stages prepare it, the solution
 * stage turns the right-hand side into the source strengths, and the velocity and wave stages
 * build on those. CREA_CORRIDA and LIBERA_CORRIDA bracket the stages and hold the storage.
 */
#include "panel/solver/panelsolver.h"

#include <cstdio>

#include "ground/base/outputfile.h"
#include "panel/matrix/jacobi.h"
#include "panel/matrix/lu.h"
#include "panel/matrix/merror.h"
#include "panel/matrix/mfichero.h"
#include "panel/solver/bitacora.h"
#include "panel/solver/condicionesfs.h"
#include "panel/solver/doblemodelo.h"
#include "panel/solver/geometria.h"
#include "panel/solver/lineasfs.h"
#include "panel/solver/mojados.h"
#include "panel/solver/multicuadrica.h"
#include "panel/solver/resultados.h"
#include "panel/solver/velocidades.h"

namespace panel {

namespace {

// Inputs in the order of the command line (positions 2 to 7) with the
// message written to err.err when one cannot be opened.
constexpr const char* kFaltan[6] = {
    "\nCould not open file: datos.dat\n\n",        "\nCould not open file: X.dat.dat\n\n",
    "\nCould not open file: Vinfinit.dat.dat\n\n", "\nCould not open file: Xflot.dat.dat\n\n",
    "\nCould not open file: Paneles.dat.dat\n\n",  "\nCould not open file: resultados.dat.dat\n\n",
};

constexpr const char* kUso =
    "uso: panelsolver - datos.dat X.dat Vinfinit.dat Xflot.dat PANELES.dat resultados.dat prefijo";

bool se_abre(const char* fichero)
{
  std::FILE* f = std::fopen(fichero, "r");
  if (f == nullptr)
    return false;
  std::fclose(f);
  return true;
}

// Results of an earlier run, which must not survive a refused one.
constexpr const char* kResultados[] = {"centr_cp.dat", "perfilv.dat", "XX.dat", "mq_a.dat", "err.err"};

std::vector<PANEL> tabla_paneles(int n)
{
  // Slot 0 stays a default PANEL so that panel p sits at t[p]; n = 3 gives four entries, of which
  // 1 to 3 get matrices.
  std::vector<PANEL> t(static_cast<std::size_t>(n) + 1);
  for (int p = 1; p <= n; ++p)
    t[p] = CREA_PANEL();
  return t;
}

void libera_paneles(std::vector<PANEL>& t)
{
  for (std::size_t p = 1; p < t.size(); ++p)
    LIBERA_PANEL(t[p]);
  t.clear();
}

// A x = b by Jacobi, else by LU; b receives the solution and A is released.
void resuelve(SISTEMA& s, const std::string& log)
{
  const int n = s.unknowns;
  // A zero from JACOBI sends the system to LU. There the back-substitution works on a row while b
  // is a column, so b is transposed into fila, solved in place and transposed back.
  if (JACOBI(s.A, s.b, n) == 0) {
    IMPROPIA indice(1, n);
    MPROPIA fila(1, n);
    double signo = 1.0;
    lu_decmp(s.A, indice, &signo, log.c_str());
    MTRASP(s.b, fila);
    lu_bcksb(s.A, indice, fila);
    MTRASP(fila, s.b);
  }
  MLIBERA(s.A);
  // The empty handle tells LIBERA_CORRIDA that A is already gone; without it the matrix would be
  // released twice.
  s.A = MATRIZ{};
}

}  // namespace

Corrida CREA_CORRIDA(const char* datos, const char* X, const char* Xflot, const char* PANELES,
                     const std::string& prefijo)
{
  Corrida c;
  c.prefijo = prefijo;
  c.out = prefijo + "out.out";
  // Two separate reads give each model its own matrices, so a change to the nodes of one does not
  // reach the other.
  c.pr = LEE_PROBLEMA(datos, X, Xflot, PANELES);
  c.pr2 = LEE_PROBLEMA(datos, X, Xflot, PANELES);
  c.campo = tabla_paneles(c.pr.panels);
  c.fuentes = tabla_paneles(c.pr2.panels);
  return c;
}

void ETAPA_GEOMETRIA(Corrida& c)
{
  PROPIEDADES_PANELES(c.pr, 1, c.pr.panels, c.campo.data());
  PROPIEDADES_PANELES(c.pr2, 1, c.pr2.panels, c.fuentes.data());
  CLASES_FS(c.pr, c.campo.data());
  ANOTA(c.out, "\n\n1/5\tGEOMETRIC AND MECHANICAL PROPERTIES\n\n");
  LINEAS_FS(c.pr, c.campo.data());
  PANELES_MOJADOS(c.pr, c.campo.data());
  // Must follow PANELES_MOJADOS, which sets the wetted_unknowns that size the system.
  c.s = CREA_SISTEMA(c.pr);
  if (c.s.symmetry_case != 1)
    merror("SOLO FUNCIONA CON SIMETRIA.");
  for (int p = 1; p <= c.pr.panels; ++p)
    MIGUAL(c.s.v_inf, c.campo[p].velocity);
}

void ETAPA_DOBLE_MODELO(Corrida& c)
{
  ANOTA(c.out, "2/5\tDOUBLE MODEL CALCULATIONS\n\n");
  ANOTA(c.out, "\t   SOLVE LINEAR SYSTEM\n\n");
  DOBLE_MODELO(c.pr, c.campo.data(), c.fuentes.data(), c.s, c.out);
}

void ETAPA_SUPERFICIE_LIBRE(Corrida& c)
{
  CONDICIONES_FS(c.pr, c.campo.data(), c.fuentes.data(), c.s, c.out);
}

void ETAPA_SOLUCION(Corrida& c)
{
  ANOTA(c.out, "\n\n\t   SOLVE LINEAR SYSTEM\n\n");
  resuelve(c.s, c.out);
}

void ETAPA_VELOCIDADES(Corrida& c)
{
  ANOTA(c.out, "\n\n4/5\tVELOCITY FIELD CALCULATION");
  CAMPO_VELOCIDADES(c.pr, c.campo.data(), c.fuentes.data(), c.s, 0, c.out);
}

void ETAPA_OLA(Corrida& c)
{
  ANOTA(c.out, "\n\n5/5\tWAVE PATTERN CALCULATION: MULTIQUADRATIC INTERP.\n\n");
  // The wave pattern goes first because XX.dat has to hold the nodes as this step leaves them.
  PATRON_OLA(c.pr, c.campo.data(), c.s, c.prefijo);
  ESCRIBE_RESULTADOS(c.pr, c.campo.data(), c.s, c.prefijo);
}

void LIBERA_CORRIDA(Corrida& c)
{
  // A is still here only if the solution stage has not run; LIBERA_SISTEMA does not release it.
  if (c.s.A.m != nullptr)
    MLIBERA(c.s.A);
  LIBERA_SISTEMA(c.s);
  libera_paneles(c.fuentes);
  LIBERA_PROBLEMA(c.pr2);
  libera_paneles(c.campo);
  LIBERA_PROBLEMA(c.pr);
}

int panelsolver(int argc, const char* const* argv)
{
  if (argc < 9)
    merror(kUso);
  const std::string prefijo = argv[8];
  const std::string err = prefijo + "err.err";
  const std::string out = prefijo + "out.out";
  // The progress log first: one that cannot be appended to (read-only)
  // stops the run before an earlier output is touched.
  if (!fluvane::EmptyLog(out))
    merror(" no poder abrir " + out);
  // PANELES.dat is also written at the end but is not in this list: with an empty prefix, removing
  // it could delete the run's own input.
  for (const char* f : kResultados)
    fluvane::RemoveEarlierOutput(prefijo + f);
  // Message k belongs to argv[k + 2], so k = 0 is datos.dat and k = 5 is resultados.dat; the first
  // input that does not open ends the run before the model is read.
  for (int k = 0; k < 6; ++k) {
    if (!se_abre(argv[k + 2]))
      return INFORMA(err, kFaltan[k]);
  }
  Corrida c = CREA_CORRIDA(argv[2], argv[3], argv[5], argv[6], prefijo);
  ETAPA_GEOMETRIA(c);
  ETAPA_DOBLE_MODELO(c);
  ETAPA_SUPERFICIE_LIBRE(c);
  ETAPA_SOLUCION(c);
  ETAPA_VELOCIDADES(c);
  ETAPA_OLA(c);
  LIBERA_CORRIDA(c);
  ANOTA(out, "\n\n******** CFD CALCULATION FINISHED ********\n\n");
  ANOTA(out, "******************************************\n\n");
  return 0;
}

}  // namespace panel
