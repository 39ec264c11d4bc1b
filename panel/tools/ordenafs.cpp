/*
 * Recovers a structured grid from the unordered quadrilaterals of one free-surface side, then
 * renumbers its nodes and panels. ORDENA_LADO derives the grid size from the nodes near the
 * smallest x; an Ordenacion sorts those into column 1 and finds each further column through the
 * panels touching the one before. The tables change only in the last step, because the search
 * needs the old node numbers, and by then every check has passed, so a refused side leaves them as
 * they were.
 */
#include "panel/tools/ordenafs.h"

#include <cmath>
#include <vector>

#include "panel/tools/prepdatos.h"

namespace panel {

namespace {

const char* const kNoRejilla =
    "\n\n\tThe free surface mesh is not a structured grid of quadrilaterals.\n\n"
    " Check the free surface mesh and run again\n\n";

[[noreturn]] void no_rejilla()
{
  throw ErrorEntrada{kNoRejilla};
}

// Grid of node rows G(r, c), 1-based, 0 for a position not yet filled.
class Rejilla {
 public:
  // Row 0 and column 0 are allocated but unused, which keeps the indices 1-based.
  Rejilla(int ny, int nx) : ny_(ny), nx_(nx), g_(static_cast<std::size_t>(ny + 1) * (nx + 1), 0) {}
  int& operator()(int r, int c) { return g_[static_cast<std::size_t>(r) * (nx_ + 1) + c]; }

 private:
  int ny_;
  int nx_;
  std::vector<int> g_;
};

// The band is 5% of the panel's diagonal in the x-y plane, from corner 1 to corner 3: dx = 3 and
// dy = 4 give 0.25.
double ancho_banda(MATRIZ X, IMATRIZ PANELES, int referencia)
{
  if (referencia < 1 || referencia > PANELES.nr)
    no_rejilla();
  const int n1 = PANELES.m[referencia][1];
  const int n3 = PANELES.m[referencia][3];
  if (n1 < 1 || n1 > X.nr || n3 < 1 || n3 > X.nr)
    no_rejilla();
  const double dx = X.m[n3][1] - X.m[n1][1];
  const double dy = X.m[n3][2] - X.m[n1][2];
  return static_cast<float>(std::sqrt(dy * dy + dx * dx) * 0.05);
}

bool tiene(const int* esquinas, int nodo)
{
  for (int k = 1; k <= 4; ++k) {
    if (esquinas[k] == nodo)
      return true;
  }
  return false;
}

class Ordenacion {
 public:
  Ordenacion(MATRIZ X, IMATRIZ PANELES, LadoFS lado, int nx, int ny)
      : X_(X), P_(PANELES), lado_(lado), nx_(nx), ny_(ny), G_(ny, nx), colocado_(lado.m + 1, 0), tomado_(lado.q + 1, 0)
  {}

  // The limit must be the one with which ny was counted; then the column holds exactly ny nodes
  // and the search for the next one always finds a candidate.
  void primera_columna(double limite)
  {
    std::vector<int> columna;
    for (int i = lado_.b + 1; i <= lado_.b + lado_.m; ++i) {
      if (X_.m[i][1] < limite)
        columna.push_back(i);
    }
    std::vector<char> usado(columna.size(), 0);
    for (int r = 1; r <= ny_; ++r) {
      int mejor = -1;
      for (std::size_t k = 0; k < columna.size(); ++k) {
        if (usado[k])
          continue;
        const double y = X_.m[columna[k]][2];
        if (mejor < 0 || (lado_.estribor ? y > X_.m[columna[mejor]][2] : y < X_.m[columna[mejor]][2])) {
          mejor = static_cast<int>(k);
        }
      }
      usado[mejor] = 1;
      coloca(r, 1, columna[mejor]);
    }
  }

  void siguiente_columna(int c)
  {
    std::vector<int> A(ny_, 0);
    // A[r] becomes the panel between rows r and r + 1. Panels behind column c are already marked
    // in tomado_, so the edge matches only ahead.
    for (int r = 1; r <= ny_ - 1; ++r) {
      for (int p = 1; p <= lado_.q; ++p) {
        const int* e = P_.m[lado_.pb + p];
        if (!tomado_[p] && tiene(e, G_(r, c)) && tiene(e, G_(r + 1, c))) {
          tomado_[p] = 1;
          A[r] = lado_.pb + p;
        }
      }
      if (A[r] == 0)
        no_rejilla();
    }
    // Consecutive panels share one node in column c, already placed, and one in column c + 1,
    // which is therefore the new one.
    for (int r = 1; r <= ny_ - 2; ++r) {
      for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
          const int a = P_.m[A[r]][i];
          if (a == P_.m[A[r + 1]][j] && !colocado(a))
            coloca(r + 1, c + 1, a);
        }
      }
    }
    // The end rows touch a single panel. They come after the inner rows, when that panel has just
    // one corner left to place.
    for (int r : {1, ny_}) {
      const int* e = P_.m[A[r == 1 ? 1 : ny_ - 1]];
      for (int i = 1; i <= 4; ++i) {
        if (!colocado(e[i]))
          coloca(r, c + 1, e[i]);
      }
    }
    for (int r = 1; r <= ny_; ++r) {
      if (G_(r, c + 1) == 0)
        no_rejilla();
    }
  }

  // Moves the coordinates into grid order and rebuilds the panels.
  void reconstruye()
  {
    // X_ is both source and target, so the rows go through T to avoid overwriting nodes still to
    // be read.
    MPROPIA T(lado_.m, 3);
    for (int r = 1; r <= ny_; ++r) {
      for (int c = 1; c <= nx_; ++c) {
        for (int k = 1; k <= 3; ++k)
          T.m[(r - 1) * nx_ + c][k] = X_.m[G_(r, c)][k];
      }
    }
    MINCRUSTAR(X_, T, lado_.b + 1, 1);
    auto g = [&](int r, int c) { return lado_.b + (r - 1) * nx_ + c; };
    for (int r = 1; r <= ny_ - 1; ++r) {
      for (int c = 1; c <= nx_ - 1; ++c) {
        int* e = P_.m[lado_.pb + (r - 1) * (nx_ - 1) + c];
        // Rows run towards opposite y on the two sides; the different corner lists give both the
        // same winding. With nx = 5 the first starboard panel is b + 6, b + 1, b + 2, b + 7.
        if (lado_.estribor) {
          e[1] = g(r + 1, c), e[2] = g(r, c), e[3] = g(r, c + 1), e[4] = g(r + 1, c + 1);
        } else {
          e[1] = g(r, c), e[2] = g(r + 1, c), e[3] = g(r + 1, c + 1), e[4] = g(r, c + 1);
        }
      }
    }
  }

 private:
  bool colocado(int nodo)
  {
    // This range check protects the index into colocado_, here and in the coloca call that
    // follows.
    if (nodo <= lado_.b || nodo > lado_.b + lado_.m)
      no_rejilla();
    return colocado_[nodo - lado_.b] != 0;
  }
  void coloca(int r, int c, int nodo)
  {
    colocado_[nodo - lado_.b] = 1;
    G_(r, c) = nodo;
  }

  MATRIZ X_;
  IMATRIZ P_;
  LadoFS lado_;
  int nx_;
  int ny_;
  Rejilla G_;
  std::vector<char> colocado_;
  std::vector<char> tomado_;
};

}  // namespace

RejillaFS ORDENA_LADO(MATRIZ X, IMATRIZ PANELES, LadoFS lado)
{
  if (lado.m < 1 || lado.b + lado.m > X.nr || lado.pb + lado.q > PANELES.nr)
    no_rejilla();
  const double t = ancho_banda(X, PANELES, lado.referencia);
  double x0 = X.m[lado.b + 1][1];
  for (int i = lado.b + 2; i <= lado.b + lado.m; ++i) {
    if (X.m[i][1] < x0)
      x0 = X.m[i][1];
  }
  int ny = 0;
  for (int i = lado.b + 1; i <= lado.b + lado.m; ++i)
    ny += X.m[i][1] < x0 + t;
  // At least three rows are needed for the end rows to have separate panels. For example, 60 nodes
  // with 5 in the band give nx = 12, and the side must then have 4 * 11 = 44 panels.
  if (ny < 3 || lado.m % ny != 0)
    no_rejilla();
  const int nx = lado.m / ny;
  if (nx < 2 || lado.q != (ny - 1) * (nx - 1))
    no_rejilla();
  Ordenacion orden(X, PANELES, lado, nx, ny);
  orden.primera_columna(x0 + t);
  for (int c = 1; c <= nx - 1; ++c)
    orden.siguiente_columna(c);
  orden.reconstruye();
  return RejillaFS{nx, ny};
}

}  // namespace panel
