/*
 * Turns panel results into a mesh file and a file of results at the nodes. Panel velocities are
 * averaged onto the nodes, and both writers then output the real hull and the free surface,
 * leaving out the hull's images. The writers must number nodes alike, hull first and free surface
 * from h + 1, since the results refer to the mesh by number. All input is read before the first of
 * these two files is opened.
 */
#include "panel/tools/panelpost.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "ground/base/outputfile.h"
#include "panel/matrix/matriz.h"
#include "panel/matrix/merror.h"
#include "panel/matrix/mfichero.h"
#include "panel/solver/problema.h"

namespace panel {

namespace {

// Node rows hold h real hull nodes, h images, then the free surface; panel rows follow the same
// pattern with k. With h = 100, the first free-surface node is row 201 and is written as number
// 101.
struct Resultados {
  int h = 0;   // real hull nodes
  int k = 0;   // real hull panels
  int d2 = 0;  // free-surface nodes
  int d4 = 0;  // free-surface panels
  MATRIZ XX, perfilv, Vinf, velocidad;
  IMATRIZ PANELES;
};

// Node velocity: mean of the velocities of the panels that use the node.
void promedia(Resultados& r)
{
  // The sums are added onto velocidad, so it must hold zeros on entry.
  MPROPIA cuenta(r.velocidad.nr, 1);
  for (int p = 1; p <= r.PANELES.nr; ++p) {
    for (int c = 1; c <= 4; ++c) {
      const int n = r.PANELES.m[p][c];
      if (n < 1 || n > r.velocidad.nr)
        merror(" nudo fuera de rango en PANELES.dat");
      for (int i = 1; i <= 3; ++i)
        r.velocidad.m[n][i] += r.perfilv.m[p][i];
      cuenta.m[n][1] += 1.0;
    }
  }
  for (int n = 1; n <= r.velocidad.nr; ++n) {
    // A node that no panel uses keeps its initial value instead of dividing by zero.
    if (cuenta.m[n][1] == 0.0)
      continue;
    for (int i = 1; i <= 3; ++i)
      r.velocidad.m[n][i] /= cuenta.m[n][1];
  }
}

void escribe_malla(const Resultados& r)
{
  Salida f("dawson.moravel.bon");
  f.escribe("mallado\nversion 1.0\n\n\n\nnelem npoin\n");
  f.escribe("%i\t%i\t%i\n", r.d4 + r.k, r.d2 + r.h, 9);
  f.escribe("coordenadas\n");
  const auto nudo = [&](int numero, int fila) {
    f.escribe("%4i\t%f\t%f\t%f\n", numero, r.XX.m[fila][1], r.XX.m[fila][2], r.XX.m[fila][3]);
  };
  for (int i = 1; i <= r.h; ++i)
    nudo(i, i);
  for (int j = 1; j <= r.d2; ++j)
    nudo(r.h + j, 2 * r.h + j);
  f.escribe("conectividades\n");
  // The tables count the images and the file does not, so free-surface panels subtract h from each
  // corner: row 201 becomes node 101. The last column is the group, 1 for the hull and 2 for the
  // free surface.
  const auto elemento = [&](int numero, int panel, int resta, int grupo) {
    f.escribe("%4i\t", numero);
    for (int c = 1; c <= 4; ++c)
      f.escribe("%i\t", r.PANELES.m[panel][c] - resta);
    f.escribe("%i\n", grupo);
  };
  for (int e = 1; e <= r.k; ++e)
    elemento(e, e, 0, 1);
  for (int e = 1; e <= r.d4; ++e)
    elemento(r.k + e, 2 * r.k + e, r.h, 2);
  f.cierra();
}

// The type matches the values per line in the block: 2 for the three velocity components, 1 for a
// single number.
void cabecera(Salida& f, const char* nombre, int tipo)
{
  f.escribe("%s    1   %f   %i   1   0\n", nombre, 0.25, tipo);
}

void escribe_resultados(const Resultados& r, double L)
{
  Salida f("dawson.moravel.res");
  const auto velocidad = [&](int numero, int fila) {
    f.escribe("%4i\t%f\t%f\t%f\n", numero, r.velocidad.m[fila][1], r.velocidad.m[fila][2], r.velocidad.m[fila][3]);
  };
  cabecera(f, "Velocities_", 2);
  for (int i = 1; i <= r.h; ++i)
    velocidad(i, i);
  for (int j = 1; j <= r.d2; ++j)
    velocidad(r.h + j, 2 * r.h + j);
  cabecera(f, "Presure__Coef_", 1);
  // The coefficient is 1 - v^2 / V^2: a node at rest gets 1, one at stream speed 0, and one at 1.2
  // times that speed -0.44.
  const double V2 = r.Vinf.m[1][1] * r.Vinf.m[1][1] + r.Vinf.m[2][1] * r.Vinf.m[2][1] + r.Vinf.m[3][1] * r.Vinf.m[3][1];
  for (int i = 1; i <= r.h; ++i) {
    const double* v = r.velocidad.m[i];
    f.escribe("%4i\t%f\n", i, 1.0 - (v[1] * v[1] + v[2] * v[2] + v[3] * v[3]) / V2);
  }
  // Free-surface nodes get a zero so that the block still has a line for every node.
  for (int j = 1; j <= r.d2; ++j)
    f.escribe("%4i\t0\n", r.h + j);
  cabecera(f, "Wave_Pattern_", 1);
  for (int i = 1; i <= r.h; ++i)
    f.escribe("%4i\t0\n", i);
  // Wave height is written as a fraction of the length: 1.5 on a length of 150 gives 0.01.
  for (int j = 1; j <= r.d2; ++j)
    f.escribe("%4i\t%f\n", r.h + j, r.XX.m[2 * r.h + j][3] / L);
  f.cierra();
}

// The counts as panelprep writes them: the hull nodes and panels with their
// images (entries 1 and 3) are even and hold at least one panel, and entry
// 14 is the symmetry type, 1 (symmetric) or 2.
void comprueba_datos(IMATRIZ datos, const char* fichero)
{
  // panelpost halves both entries to separate the real hull from its images, so an odd count has
  // no valid split.
  for (int i : {1, 3}) {
    const int v = DATO(datos, i, 2, fichero);
    if (v % 2 != 0)
      merror(" entrada " + std::to_string(i) + " de " + fichero + " = " + std::to_string(v) + " no es par");
  }
  const int simetria = datos.m[14][1];
  if (simetria != 1 && simetria != 2)
    merror(std::string(" entrada 14 de ") + fichero + " = " + std::to_string(simetria) + " no es 1 ni 2");
}

}  // namespace

int panelpost()
{
  // Outputs of an earlier run must not survive a refused one.
  for (const char* f : {"dawson.moravel.bon", "dawson.moravel.res", "err.err"})
    fluvane::RemoveEarlierOutput(f);
  // The file is opened only to learn whether it exists, so that its absence is reported in
  // "err.err" rather than by the matrix reader.
  std::FILE* prueba = std::fopen("XX.dat", "r");
  if (prueba == nullptr)
    return INFORMA("err.err", "\nCould not open file: XX.dat\n\n");
  std::fclose(prueba);
  IMATRIZ datos = LEE_DATOS("datos.dat");
  comprueba_datos(datos, "datos.dat");
  Resultados r;
  r.h = datos.m[1][1] / 2;
  r.k = datos.m[3][1] / 2;
  r.d2 = datos.m[2][1];
  r.d4 = datos.m[4][1];
  MILIBERA(datos);
  const int NT = r.d2 + 2 * r.h;
  const int PT = r.d4 + 2 * r.k;
  r.XX = MCREA(NT, 3);
  r.PANELES = MICREA(PT, 4);
  r.perfilv = MCREA(PT, 3);
  r.velocidad = MCREA(NT, 3);
  MLEE(r.XX, "XX.dat");
  MILEE(r.PANELES, "PANELES.dat");
  MLEE(r.perfilv, "perfilv.dat");
  r.Vinf = LEE_VINF("Vinfinit.dat");
  // The length scales the wave block: read before anything is written.
  MPROPIA particulares(35, 1);
  MLEE(particulares, "resultados.dat");
  const double L = particulares.m[1][1];
  // Written as a negation so that NaN is refused too; L is a divisor later.
  if (!(L > 0.0))
    merror(" eslora no positiva en resultados.dat");
  promedia(r);
  escribe_malla(r);
  escribe_resultados(r, L);
  // Resultados has no destructor, so its tables are released by hand.
  for (MATRIZ m : {r.XX, r.perfilv, r.Vinf, r.velocidad})
    MLIBERA(m);
  MILIBERA(r.PANELES);
  return 0;
}

}  // namespace panel
