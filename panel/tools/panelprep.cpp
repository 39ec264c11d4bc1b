/*
 * Builds the panel solver's input tables from a surface mesh and the hull particulars. Nodes are
 * renumbered within their condition and laid out in one node table and one panel table, the hull
 * followed by its mirror images, then the free surface. A mesh without port elements is taken as
 * symmetric and its other half is made by mirroring. ORDENA_LADO then sorts each free-surface
 * side, which must precede the waterline table because that reads the first grid row of each side.
 * Files are written last.
 */
#include "panel/tools/panelprep.h"

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "ground/base/outputfile.h"
#include "panel/matrix/merror.h"
#include "panel/matrix/mfichero.h"
#include "panel/tools/ordenafs.h"
#include "panel/tools/prepdatos.h"

namespace panel {

namespace {

// Knots to metres per second, negated: the free stream flows towards -x.
constexpr double kNudos = -0.5144444444444445;
// The starboard band width is taken from this panel as read.
constexpr int kPanelReferencia = 21;

const char* const kNodosCompartidos = "\n\n\tConditions share nodes.\n\n Unassign all conditions and assign again\n\n";
const char* const kPocosPaneles =
    "\n\n\tLess than 21 -Starboard Condition- elements.\n\n"
    " Check the free surface mesh and run again\n\n";
const char* const kLadosDistintos =
    "\n\n\tThe port and starboard free surface grids differ.\n\n"
    " Check the free surface mesh and run again\n\n";

// The values index both Numeracion::lista and the array of conditions in numera, so the two orders
// must agree.
enum Conjunto { kCasco = 0, kEstribor = 1, kBabor = 2 };

// Nodes of each condition in increasing node order, and each node's number
// within its condition.
struct Numeracion {
  std::vector<int> lista[3];  // 1-based: lista[k][i] = node
  std::vector<int> local;     // node -> number within its (only) condition
};

Numeracion numera(const MallaPre& malla)
{
  std::vector<int> miembro(static_cast<std::size_t>(malla.N) + 1, -1);
  const IMATRIZ condiciones[3] = {malla.casco, malla.estribor, malla.babor};
  for (int k = 0; k < 3; ++k) {
    for (int i = 1; i <= condiciones[k].nr; ++i) {
      for (int j = 1; j <= 4; ++j) {
        int& m = miembro[condiciones[k].m[i][j]];
        // A node has room for one local number only, so it cannot belong to two conditions.
        if (m != -1 && m != k)
          throw ErrorEntrada{kNodosCompartidos};
        m = k;
      }
    }
  }
  Numeracion n;
  n.local.assign(miembro.size(), 0);
  // The dummy entry makes the lists 1-based, so a list's size before a push is the number of the
  // node pushed: hull nodes 4, 9 and 12 become 1, 2 and 3.
  for (auto& l : n.lista)
    l.push_back(0);
  for (int nodo = 1; nodo <= malla.N; ++nodo) {
    // Nodes outside every condition get no number and never reach the tables.
    if (miembro[nodo] < 0)
      continue;
    auto& l = n.lista[miembro[nodo]];
    n.local[nodo] = static_cast<int>(l.size());
    l.push_back(nodo);
  }
  return n;
}

// construye fills the tables and the counts; the later steps find the two free-surface sides
// through B and BP.
struct Tablas {
  MPROPIA X;
  IMPROPIA PANELES;
  IMPROPIA datos{20, 1};
  int nH = 0, nS = 0, nP = 0, H = 0, S = 0, P = 0;  // working values
  int B = 0, BP = 0;                                // first free-surface node row and panel row, minus one

  // sy and sz are 1 or -1 and select the mirror plane. The source may be X itself, as long as the
  // row read is already filled.
  void nodo(int fila, MATRIZ origen, int i, double sy, double sz)
  {
    X.m[fila][1] = origen.m[i][1];
    X.m[fila][2] = sy * origen.m[i][2];
    X.m[fila][3] = sz * origen.m[i][3];
  }
  // Panel rows [desde, desde + n) copied to `hacia` in corner order (1, 4, 3, 2), shifted.
  void refleja(int desde, int n, int hacia, int desplazamiento)
  {
    // Mirroring flips a panel's winding, so the corners are taken backwards to restore it: corners
    // 1, 2, 3, 4 with a shift of 10 become 11, 14, 13, 12.
    for (int i = 0; i < n; ++i) {
      const int* e = PANELES.m[desde + i];
      int* f = PANELES.m[hacia + i];
      f[1] = e[1] + desplazamiento, f[2] = e[4] + desplazamiento;
      f[3] = e[3] + desplazamiento, f[4] = e[2] + desplazamiento;
    }
  }
  // The shift is the number of node rows before the condition's block, which turns a local number
  // into a row of X.
  void condicion(IMATRIZ elementos, const Numeracion& n, int hacia, int desplazamiento)
  {
    for (int i = 1; i <= elementos.nr; ++i) {
      for (int j = 1; j <= 4; ++j) {
        PANELES.m[hacia + i - 1][j] = n.local[elementos.m[i][j]] + desplazamiento;
      }
    }
  }
};

void construye(Tablas& t, const MallaPre& malla, const Numeracion& n)
{
  const int nH = static_cast<int>(n.lista[kCasco].size()) - 1;
  const int nS = static_cast<int>(n.lista[kEstribor].size()) - 1;
  const int nP = static_cast<int>(n.lista[kBabor].size()) - 1;
  const int H = malla.H, S = malla.S, P = malla.P;
  const bool simetrico = P == 0;
  const int factor = simetrico ? 2 : 1;
  // The size covers at least the rows filled below. In a symmetric case with 40 hull and 60
  // starboard nodes, N = 100 gives 280 rows, which is 4 * 40 + 2 * 60.
  t.X = MPROPIA(factor * (malla.N + nH), 3);
  t.PANELES = IMPROPIA(factor * (H + malla.E), 4);
  for (int k = 1; k <= nH; ++k)
    t.nodo(k, malla.nodos, n.lista[kCasco][k], 1, 1);
  t.condicion(malla.casco, n, 1, 0);
  // The given half hull is mirrored in y, then that whole hull in z, which makes four blocks of nH
  // nodes. The second step reads the first one's rows, so their order is fixed.
  if (simetrico) {
    for (int k = 1; k <= nH; ++k)
      t.nodo(nH + k, t.X, k, -1, 1);
    for (int k = 1; k <= 2 * nH; ++k)
      t.nodo(2 * nH + k, t.X, k, 1, -1);
    t.refleja(1, H, H + 1, nH);
    t.refleja(1, 2 * H, 2 * H + 1, 2 * nH);
    for (int k = 1; k <= nS; ++k)
      t.nodo(4 * nH + k, malla.nodos, n.lista[kEstribor][k], 1, 1);
    for (int k = 1; k <= nS; ++k)
      t.nodo(4 * nH + nS + k, t.X, 4 * nH + k, -1, 1);
    t.condicion(malla.estribor, n, 4 * H + 1, 4 * nH);
    t.refleja(4 * H + 1, S, 4 * H + S + 1, nS);
    // The counts describe the completed model, with both sides present, so the lines after the
    // branch serve both cases.
    t.nH = 2 * nH, t.H = 2 * H, t.nS = nS, t.S = S, t.nP = nS, t.P = S;
  } else {
    // Here both sides come from the mesh and the hull is mirrored in z only.
    for (int k = 1; k <= nH; ++k)
      t.nodo(nH + k, t.X, k, 1, -1);
    t.refleja(1, H, H + 1, nH);
    for (int k = 1; k <= nS; ++k)
      t.nodo(2 * nH + k, malla.nodos, n.lista[kEstribor][k], 1, 1);
    for (int k = 1; k <= nP; ++k)
      t.nodo(2 * nH + nS + k, malla.nodos, n.lista[kBabor][k], 1, 1);
    t.condicion(malla.estribor, n, 2 * H + 1, 2 * nH);
    t.condicion(malla.babor, n, 2 * H + S + 1, 2 * nH + nS);
    t.nH = nH, t.H = H, t.nS = nS, t.S = S, t.nP = nP, t.P = P;
  }
  t.B = 2 * t.nH;
  t.BP = 2 * t.H;
  t.datos.m[1][1] = 2 * t.nH;
  t.datos.m[2][1] = t.nS + t.nP;
  t.datos.m[3][1] = 2 * t.H;
  t.datos.m[4][1] = t.S + t.P;
  t.datos.m[11][1] = 1;
  t.datos.m[14][1] = simetrico ? 1 : 2;
}

// Waterline table: the first row of the starboard and of the port grid.
MPROPIA flotacion(Tablas& t, RejillaFS babor)
{
  const int nxy = babor.nx * babor.ny;
  // The port half of fs is addressed from nxy + 1, which holds only if the starboard side has the
  // same number of nodes.
  if (t.nS != nxy)
    throw ErrorEntrada{kLadosDistintos};
  MPROPIA fs(2 * nxy, 3);
  MSUBMATRIX(t.X, fs, t.B + 1, 1);
  MPROPIA flot(2 * babor.nx, 3);
  // Sorted nodes are stored row by row, so the first nx of each side are its row along the hull.
  for (int i = 1; i <= babor.nx; ++i) {
    for (int k = 1; k <= 3; ++k) {
      flot.m[i][k] = fs.m[i][k];
      flot.m[babor.nx + i][k] = fs.m[nxy + i][k];
    }
  }
  t.datos.m[15][1] = babor.nx;
  t.datos.m[16][1] = babor.nx;
  return flot;
}

void escribe_particulares(const Particulares& p)
{
  MPROPIA v(3, 1);
  // panelpost reads 35 entries from this file, so the table has that size although only three are
  // set here.
  MPROPIA r(35, 1);
  // A speed of 20 knots becomes about -10.29 m/s.
  v.m[1][1] = p.velocidad * kNudos;
  r.m[1][1] = p.eslora;
  r.m[2][1] = p.manga;
  r.m[3][1] = p.calado;
  MESCRIBE(v, "Vinfinit.dat");
  MESCRIBE(r, "resultados.dat");
}

// Builds the whole model first, so that an input problem leaves no output.
void modelo(const MallaPre& malla, const Particulares& p)
{
  const Numeracion n = numera(malla);
  Tablas t;
  construye(t, malla, n);
  // Checked before sorting, because the starboard band width needs panel 21 to exist.
  if (t.S < kPanelReferencia)
    throw ErrorEntrada{kPocosPaneles};
  const RejillaFS estribor = ORDENA_LADO(t.X, t.PANELES, LadoFS{t.B, t.nS, t.BP, t.S, t.BP + kPanelReferencia, true});
  // Starboard is sorted first because its ny selects the reference panel for the port side.
  const RejillaFS babor =
      ORDENA_LADO(t.X, t.PANELES, LadoFS{t.B + t.nS, t.nP, t.BP + t.S, t.P, t.BP + estribor.ny, false});
  t.datos.m[7][1] = estribor.nx;
  t.datos.m[10][1] = estribor.ny - 2;
  const MPROPIA flot = flotacion(t, babor);
  escribe_particulares(p);
  MESCRIBE(t.X, "X.dat");
  MIESCRIBE(t.PANELES, "PANELES.dat");
  MESCRIBE(flot, "Xflot.dat");
  MIESCRIBE(t.datos, "datos.dat");
}

}  // namespace

int panelprep()
{
  // A refused run must not leave an earlier run's model beside its message.
  for (const char* f : {"Vinfinit.dat", "resultados.dat", "X.dat", "PANELES.dat", "Xflot.dat", "datos.dat", "err.err"})
    fluvane::RemoveEarlierOutput(f);
  try {
    const Particulares p = LEE_PARTICULARES("pre-1.txt");
    MallaPre malla = LEE_MALLA("pre.txt");
    try {
      // The mesh tables are plain handles, so the inner handler frees them before the outer one
      // reports the message.
      modelo(malla, p);
    } catch (const ErrorEntrada&) {
      LIBERA_MALLA(malla);
      throw;
    }
    LIBERA_MALLA(malla);
  } catch (const ErrorEntrada& e) {
    return INFORMA("err.err", e.mensaje);
  }
  return 0;
}

}  // namespace panel
