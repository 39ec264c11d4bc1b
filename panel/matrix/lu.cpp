#include "panel/matrix/lu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "panel/matrix/merror.h"
#include "panel/matrix/mfichero.h"

namespace panel {

namespace {

void anota(const char* log, const char* texto)
{
  if (log != nullptr)
    ANADE(log, texto);
}

// "Per Cent" lines at every tenth of a loop of n steps.
class Avance {
 public:
  Avance(int n, const char* log) : paso_(10 * n / 100), log_(log) {}
  void tras(int i)
  {
    if (i != marca_ + paso_)
      return;
    char linea[64];
    std::snprintf(linea, sizeof linea, "\n\t\t%i\tPer Cent", porcentaje_);
    anota(log_, linea);
    porcentaje_ += 10;
    marca_ += paso_;
  }
  void fin()
  {
    if (porcentaje_ < 110)
      anota(log_, "\n\t\t100\tPer Cent");
  }

 private:
  int paso_;
  int porcentaje_ = 0;
  int marca_ = 0;
  const char* log_;
};

// ---- Trailing update C -= L U of the blocked factorisation ----------------
//
// Register-blocked kernel: a tile of kFilas rows by two vectors of columns is
// accumulated over the block depth, with U packed per column strip. Built for
// AVX-512, AVX2 and plain SSE2 and chosen at run time.

constexpr int kFilas = 6;
constexpr int kBloque = 32;      // block depth (columns per panel)
constexpr int kColumnas = 1024;  // columns of U packed at a time

typedef double v2d __attribute__((vector_size(16)));
typedef double v4d __attribute__((vector_size(32)));
typedef double v8d __attribute__((vector_size(64)));

struct Actualizacion {
  double* c;        // first entry of C
  const double* l;  // first entry of L (rows of C, kc columns)
  const double* u;  // first entry of U (kc rows, columns of C)
  long ld;          // row stride of all three
  int filas, columnas, kc;
  double* pack;  // kc x kColumnas, 64-byte aligned
};

template <class V>
[[gnu::always_inline]] inline void nucleo(const Actualizacion& t, const double* const* fila, const double* b,
                                          double* tile)
{
  constexpr int w = sizeof(V) / sizeof(double);
  V acc[kFilas][2] = {};
  for (int p = 0; p < t.kc; ++p) {
    V b0, b1;
    std::memcpy(&b0, b + 2 * w * p, sizeof b0);
    std::memcpy(&b1, b + 2 * w * p + w, sizeof b1);
#pragma GCC unroll 8
    for (int r = 0; r < kFilas; ++r) {
      const double a = fila[r][p];
      acc[r][0] += a * b0;
      acc[r][1] += a * b1;
    }
  }
  std::memcpy(tile, acc, sizeof acc);
}

template <class V>
[[gnu::always_inline]] inline void actualiza(const Actualizacion& t)
{
  constexpr int w = sizeof(V) / sizeof(double);
  constexpr int ancho = 2 * w;
  alignas(64) double tile[kFilas * ancho];
  for (int j0 = 0; j0 < t.columnas; j0 += kColumnas) {
    const int nj = std::min(kColumnas, t.columnas - j0);
    // Pack U[:, j0 .. j0+nj) by strips of `ancho` columns, zero-padded.
    const int tiras = (nj + ancho - 1) / ancho;
    for (int s = 0; s < tiras; ++s) {
      double* dst = t.pack + static_cast<long>(s) * t.kc * ancho;
      const int jn = std::min(ancho, nj - s * ancho);
      for (int p = 0; p < t.kc; ++p) {
        const double* src = t.u + p * t.ld + j0 + s * ancho;
        for (int q = 0; q < ancho; ++q)
          dst[p * ancho + q] = q < jn ? src[q] : 0.0;
      }
    }
    for (int i0 = 0; i0 < t.filas; i0 += kFilas) {
      const int ni = std::min(kFilas, t.filas - i0);
      const double* fila[kFilas];
      for (int r = 0; r < kFilas; ++r)
        fila[r] = t.l + (i0 + std::min(r, ni - 1)) * t.ld;
      for (int s = 0; s < tiras; ++s) {
        nucleo<V>(t, fila, t.pack + static_cast<long>(s) * t.kc * ancho, tile);
        const int jn = std::min(ancho, nj - s * ancho);
        for (int r = 0; r < ni; ++r) {
          double* c = t.c + (i0 + r) * t.ld + j0 + s * ancho;
          const double* a = tile + r * ancho;
          for (int q = 0; q < jn; ++q)
            c[q] -= a[q];
        }
      }
    }
  }
}

__attribute__((target("avx512f"))) void actualiza_avx512(const Actualizacion& t)
{
  actualiza<v8d>(t);
}
__attribute__((target("avx2,fma"))) void actualiza_avx2(const Actualizacion& t)
{
  actualiza<v4d>(t);
}
void actualiza_sse2(const Actualizacion& t)
{
  actualiza<v2d>(t);
}

void actualiza_bloque(const Actualizacion& t)
{
  if (__builtin_cpu_supports("avx512f")) {
    actualiza_avx512(t);
  } else if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
    actualiza_avx2(t);
  } else {
    actualiza_sse2(t);
  }
}

// ---- Factorisation -------------------------------------------------------

struct Factores {
  double* a;  // 0-based row-major n x n
  int n;
  double* v;   // scale of each row
  int* index;  // 1-based pivot rows
  double* d;
  const char* log;
};

// Pivot of column j among rows j..n-1: largest scaled magnitude, ties to the
// last row. Interchanges the rows and divides the column below the diagonal.
void pivota(const Factores& f, int j)
{
  const int n = f.n;
  double* a = f.a;
  int p = j;
  double big = 0.0;
  for (int i = j; i < n; ++i) {
    const double t = f.v[i] * std::fabs(a[static_cast<long>(i) * n + j]);
    if (t >= big) {
      big = t;
      p = i;
    }
  }
  if (p != j) {
    std::swap_ranges(a + static_cast<long>(p) * n, a + static_cast<long>(p + 1) * n, a + static_cast<long>(j) * n);
    *f.d = -*f.d;
    f.v[p] = f.v[j];
  }
  f.index[j + 1] = p + 1;
  double& diag = a[static_cast<long>(j) * n + j];
  if (diag == 0.0) {
    diag = 1.0e-20;
    char linea[96];
    std::snprintf(linea, sizeof linea, "\n\t\tAVISO: pivote nulo en la columna %d de lu_decmp\n", j + 1);
    anota(f.log, linea);
  }
  if (j < n - 1) {
    const double inv = 1.0 / diag;
    for (int i = j + 1; i < n; ++i)
      a[static_cast<long>(i) * n + j] *= inv;
  }
}

// Factors the columns j0 .. j0+jb-1 (rows j0 .. n-1), updating only them.
void factoriza_panel(const Factores& f, int j0, int jb, Avance& avance)
{
  const int n = f.n;
  double* a = f.a;
  for (int j = j0; j < j0 + jb; ++j) {
    pivota(f, j);
    const double* uj = a + static_cast<long>(j) * n;
    for (int i = j + 1; i < n; ++i) {
      double* ai = a + static_cast<long>(i) * n;
      const double lij = ai[j];
      for (int k = j + 1; k < j0 + jb; ++k)
        ai[k] -= lij * uj[k];
    }
    avance.tras(j + 1);
  }
}

// U12 = L11^-1 A12 for the rows of the panel (unit lower L11).
void resuelve_u12(const Factores& f, int j0, int jb)
{
  const int n = f.n;
  double* a = f.a;
  const int c0 = j0 + jb;
  for (int k = j0; k < j0 + jb; ++k) {
    const double* uk = a + static_cast<long>(k) * n;
    for (int i = k + 1; i < j0 + jb; ++i) {
      double* ai = a + static_cast<long>(i) * n;
      const double lik = ai[k];
      for (int c = c0; c < n; ++c)
        ai[c] -= lik * uk[c];
    }
  }
}

void factoriza(const Factores& f, Avance& avance)
{
  const int n = f.n;
  double* pack = static_cast<double*>(std::aligned_alloc(64, sizeof(double) * kBloque * kColumnas));
  if (pack == nullptr)
    merror("Error de dimensionamiento 1 en MATRIX()");
  for (int j0 = 0; j0 < n; j0 += kBloque) {
    const int jb = std::min(kBloque, n - j0);
    factoriza_panel(f, j0, jb, avance);
    const int c0 = j0 + jb;
    if (c0 >= n)
      break;
    resuelve_u12(f, j0, jb);
    const long ld = n;
    actualiza_bloque(
        Actualizacion{f.a + c0 * ld + c0, f.a + c0 * ld + j0, f.a + j0 * ld + c0, ld, n - c0, n - c0, jb, pack});
  }
  std::free(pack);
}

void descompone(MATRIZ A, IMATRIZ index, double* d, const char* log, bool marcas)
{
  *d = 1.0;
  if (A.nr != A.nc || A.nc != index.nc || index.nr < 1)
    merror("Dimensiones erroneas en lu_decmp");
  const int n = A.nr;
  MPROPIA v(1, n);
  anota(log, "\t\tLU DECOMPOSITION\n");
  if (marcas)
    std::fputs("\n lu_decmp antes bucle 1 i=1,a.nr", stderr);
  Avance filas(n, log);
  for (int i = 1; i <= n; ++i) {
    double big = 0.0;
    for (int j = 1; j <= n; ++j)
      big = std::max(big, std::fabs(A.m[i][j]));
    if (big == 0.0)
      merror("Matriz singular en descomp. LU");
    v.m[1][i] = 1.0 / big;
    filas.tras(i);
  }
  filas.fin();
  anota(log, "\n\n\t\tBACK AND FWD SUSTITUTION\n");
  if (marcas)
    std::fputs("\n lu_decmp antes bucle 2 j=1,a.nr", stderr);
  Avance columnas(n, log);
  if (n > 0)
    factoriza(Factores{&A.m[1][1], n, &v.m[1][1], index.m[1], d, log}, columnas);
  columnas.fin();
}

}  // namespace

void lu_decmp(MATRIZ A, IMATRIZ index, double* d, const char* log)
{
  descompone(A, index, d, log, false);
}

void lu_decmp_ondrix(MATRIZ A, IMATRIZ index, double* d)
{
  descompone(A, index, d, nullptr, true);
}

void lu_bcksb(MATRIZ A, IMATRIZ index, MATRIZ r)
{
  if (A.nr != A.nc || A.nc != index.nc || r.nc != A.nr || index.nr < 1 || r.nr < 1) {
    merror("Dimensiones erroneas en lu_bcksb");
  }
  const int n = A.nr;
  double* x = r.m[1];
  const int* ip = index.m[1];
  int t = 0;
  for (int i = 1; i <= n; ++i) {
    const int q = ip[i];
    double sum = x[q];
    x[q] = x[i];
    if (t != 0) {
      const double* ai = A.m[i];
      for (int k = t; k <= i - 1; ++k)
        sum -= ai[k] * x[k];
    } else if (sum != 0.0) {
      t = i;
    }
    x[i] = sum;
  }
  for (int i = n; i >= 1; --i) {
    const double* ai = A.m[i];
    double sum = x[i];
    for (int k = i + 1; k <= n; ++k)
      sum -= ai[k] * x[k];
    x[i] = sum / ai[i];
  }
}

}  // namespace panel
