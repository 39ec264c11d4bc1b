/*
 * Samples a multiquadric surface through the free-surface panel centres along three lines of
 * constant y and writes one file per line. The run reads counts and geometry, takes the
 * coefficients from "mq_a.dat" when that holds enough values or solves for them, and then
 * evaluates the surface station by station. The timing functions share g_inicio, so tiempo_inicio
 * has to run before tiempo_funcion for an elapsed time to mean anything.
 */
#include "panel/tools/ondrix.h"

#include <cstdio>
#include <ctime>
#include <initializer_list>

#include "ground/base/outputfile.h"
#include "panel/matrix/jacobi.h"
#include "panel/matrix/lu.h"
#include "panel/matrix/merror.h"
#include "panel/matrix/mfichero.h"
#include "panel/matrix/utilidades.h"
#include "panel/solver/multicuadrica.h"
#include "panel/solver/problema.h"
#include "platform/fatal/fatal.h"

namespace panel {

namespace {

std::time_t g_inicio = 0;

// Both ends of a cut are stations, so the step divides the length by 249.
constexpr int kEstaciones = 250;

struct Corte {
  double fraccion;  // of the beam, towards -y
  const char* fichero;
};

// The fractions carry their sign: a beam of 10 puts the first cut at y = -5.665.
constexpr Corte kCortes[3] = {
    {-0.5665, "long_cut_0.5665B.dat"},
    {-1.0587, "long_cut_1.0587B.dat"},
    {-1.5508, "long_cut_1.5508B.dat"},
};

// Free-surface panels per centre: 2 when only the first half are centres.
int divisor(int d14, int d11)
{
  // With 400 free-surface panels a result of 2 makes the first 200 of them centres. Pairs of
  // values outside the two accepted cases go to merror.
  if (d14 == 1 && d11 >= 0 && d11 <= 2)
    return 2;
  if (d14 == 2 && (d11 == 0 || d11 == 1))
    return 1;
  merror(
      " caso de simetr\xa1"
      "a desconocido en datos.dat");
}

// The coefficients by Jacobi, logged to "jacobi.kk" and the error stream,
// else by LU.
void coeficientes(MATRIZ centros, MATRIZ coef)
{
  const int n = centros.nc;
  const MPROPIA A = MQ_SISTEMA(3, centros, coef, 1.0);
  Salida kk("jacobi.kk");
  const auto informe = [&kk](int barrido, double residuo) {
    kk.escribe("iter=%d\t residuo=%f\n", barrido, residuo);
    std::fprintf(stderr, "iter=%d\t residuo=%f\n", barrido, residuo);
  };
  const int converge = JACOBI(A, coef, n, informe);
  kk.escribe("CONVERGE=%d\n", converge);
  kk.cierra();
  std::fprintf(stderr, "CONVERGE=%d\n", converge);
  // LU runs only when Jacobi returns 0, on the same A and coef.
  if (converge == 0)
    MQ_LU(A, coef, lu_decmp_ondrix);
}

double interpola(double x, double y, MATRIZ centros, MATRIZ coef)
{
  const double z = mq_inter(x, y, 3, centros, coef, 1.0);
  if (centros.nc == 1)
    std::fprintf(stderr, "%f\n", z);
  return z;
}

}  // namespace

void tiempo_inicio()
{
  g_inicio = std::time(nullptr);
}

void tiempo_funcion(const char* etiqueta)
{
  fluvane::OutputFile registro;
  if (!registro.Open("tiempo.txt", fluvane::OutputFile::Mode::Append)) {
    std::fprintf(stderr, "\n No puedo abrir '%s'\n", "tiempo.txt");
    platform::EndFatal(1);
  }
  int h = 0, m = 0, s = 0;
  seg_a_hms(std::difftime(std::time(nullptr), g_inicio), &h, &m, &s);
  const bool escrito = std::fprintf(registro.Stream(), "\n Funcion %s\n Tiempo %ld hr. %d min. %d sg.\n", etiqueta,
                                    static_cast<long>(h), m, s) >= 0;
  // Commit stands first in the condition so that it is called even when the fprintf failed; either
  // failure ends with code 1.
  if (!registro.Commit() || !escrito) {
    std::fprintf(stderr, "\n No puedo escribir '%s'\n", "tiempo.txt");
    platform::EndFatal(1);
  }
}

int ondrix()
{
  // Started here, so that the cut records measure from the start of the run
  // also when the coefficients are read.
  tiempo_inicio();
  // Cuts of an earlier run must not survive a refused one.
  for (const Corte& c : kCortes)
    fluvane::RemoveEarlierOutput(c.fichero);
  IMATRIZ datos = LEE_DATOS("datos.dat");
  MPROPIA particulares(3, 1);
  MLEE(particulares, "resultados.dat");
  const int s = divisor(datos.m[14][1], datos.m[11][1]);
  const int d1 = datos.m[1][1], d3 = datos.m[3][1];
  const int d2 = DATO(datos, 2, 1, "datos.dat");
  const int d4 = DATO(datos, 4, s, "datos.dat");
  const int n = d4 / s;
  const double B = particulares.m[2][1];
  MPROPIA XX(3, d1 + d2);
  MPROPIA centr(4, d3 + d4);
  MLEE(XX, "XX.dat");
  MLEE(centr, "centr_cp.dat");
  MPROPIA corte(3, kEstaciones);

  // The first d1 columns are hull nodes and stay out of the range, so the cuts span the free
  // surface alone.
  double xmin = XX.m[1][d1 + 1], xmax = xmin;
  for (int j = d1 + 1; j <= d1 + d2; ++j) {
    if (XX.m[1][j] < xmin)
      xmin = XX.m[1][j];
    if (XX.m[1][j] > xmax)
      xmax = XX.m[1][j];
  }
  // Shortening keeps both end stations inside the surface: for x from 0 to 100, Lc is 99.8, the
  // first station is 0.0998 and the last 99.8998.
  const double Lc = (xmax - xmin) * 0.998;
  const double x1 = xmin + 0.001 * Lc;
  const double h = Lc / (kEstaciones - 1);

  // The centres are the first n free-surface columns, which follow the d3 hull panels.
  MPROPIA centros(3, n);
  for (int k = 1; k <= n; ++k) {
    for (int f = 1; f <= 3; ++f)
      centros.m[f][k] = centr.m[f][d3 + k];
  }
  MPROPIA coef(n, 1);
  // A file with fewer than n values (a two-sided run) is computed anew.
  if (!MLEE_SI_COMPLETO(coef, "mq_a.dat")) {
    std::fputs("MQ_COEFS-1", stderr);
    coeficientes(centros, coef);
    std::fputs("MQ_COEFS+1", stderr);
    tiempo_funcion("MQ_COEFS");
    // A later run in this directory reads these values back instead of solving again.
    MESCRIBE(coef, "mq_a.dat");
  }

  for (const Corte& c : kCortes) {
    const double y = B * c.fraccion;
    double x = x1;
    for (int k = 1; k <= kEstaciones; ++k) {
      corte.m[1][k] = x;
      corte.m[2][k] = y;
      corte.m[3][k] = interpola(x, y, centros, coef);
      x += h;
    }
    tiempo_funcion("Velocidades y elevaciones en FS");
    MESCRIBE(corte, c.fichero);
  }
  MILIBERA(datos);
  return 0;
}

}  // namespace panel
