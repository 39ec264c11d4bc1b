/*
 * Implements the 1-based matrix storage and the dense operations on it. Creation allocates a table
 * of row pointers and one zeroed block, and release finds both again through entry 0 of the table.
 * The operations work on handles: they check sizes first, report a mismatch through merror, and
 * write into storage the caller has already created. Whether the result may share storage with an
 * input differs between them and depends on the order of reads and writes.
 */
#include "panel/matrix/matriz.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "panel/matrix/merror.h"

namespace panel {

namespace {

// Sizes beyond this count as failed allocations (kept well inside what the
// allocator accepts, so a wild size from a data file ends with a message).
constexpr std::int64_t kMaxEntries = std::int64_t{1} << 32;

// The table comes from calloc, so unique_ptr must release it with free instead of its default
// delete.
struct Libre {
  void operator()(void* p) const { std::free(p); }
};

// Row i starts at block + (i - 1) * nc and its entries at offset 1. For 2 x 3 the block has 7
// entries: m[1][1] is block[1], m[2] is block + 3 and m[2][3] is block[6]. Kernels elsewhere rely
// on the rows being contiguous with stride nc.
template <class T>
T** crea(int nr, int nc, const char* name)
{
  const std::string err = std::string(" en ") + name + "()";
  // The sum is done in 64 bits, since nr + 1 would overflow an int at its largest value.
  if (nr < 0 || std::int64_t{nr} + 1 > kMaxEntries) {
    merror("Error de dimensionamiento 1" + err);
  }
  // The row table is held until the block is in place, so a failed size
  // does not leave it behind.
  std::unique_ptr<T*, Libre> table(static_cast<T**>(std::calloc(static_cast<std::size_t>(nr) + 1, sizeof(T*))));
  if (table == nullptr)
    merror("Error de dimensionamiento 1" + err);
  // With no rows there is no block: the zeroed table leaves m[0] null, which libera accepts.
  if (nr < 1)
    return table.release();
  // Widening nr first keeps the product from overflowing int before it is compared with the limit.
  const std::int64_t entries = std::int64_t{nr} * nc;
  if (nc < 0 || entries > kMaxEntries)
    merror("Error de dimensionamiento 2" + err);
  // One spare entry in front keeps every 1-based row pointer inside the block.
  auto* block = static_cast<T*>(std::calloc(static_cast<std::size_t>(entries) + 1, sizeof(T)));
  if (block == nullptr)
    merror("Error de dimensionamiento 2" + err);
  // Ownership leaves the unique_ptr only here, after the last check that can fail.
  T** rows = table.release();
  rows[0] = block;
  for (int i = 1; i <= nr; ++i)
    rows[i] = block + static_cast<std::int64_t>(i - 1) * nc;
  return rows;
}

// The block must go before the table, because m[0] is the only pointer to it. For a matrix without
// rows m[0] is null and free does nothing.
template <class T>
void libera(T** m)
{
  if (m == nullptr)
    return;
  std::free(m[0]);
  std::free(m);
}

bool mismo_tamano(MATRIZ a, MATRIZ b)
{
  return a.nr == b.nr && a.nc == b.nc;
}

// Each entry is read from a and b before the same entry of c is written, so c may be a or b.
// JACOBI depends on this when it subtracts b from r into r itself.
template <class Op>
void por_elementos(MATRIZ a, MATRIZ b, MATRIZ c, Op op)
{
  for (int i = 1; i <= a.nr; ++i) {
    for (int j = 1; j <= a.nc; ++j)
      c.m[i][j] = op(a.m[i][j], b.m[i][j]);
  }
}

// Waits only at a terminal, so runs with redirected input neither block nor consume data.
void espera_tecla()
{
  if (isatty(STDIN_FILENO))
    std::getchar();
}

}  // namespace

double** MATRIX(int nr, int nc)
{
  return crea<double>(nr, nc, "MATRIX");
}
int** IMATRIX(int nr, int nc)
{
  return crea<int>(nr, nc, "IMATRIX");
}
// The row count is not needed, since the table itself leads to the block.
void LIBERA_MATRIX(double** m, int)
{
  libera(m);
}
void LIBERA_IMATRIX(int** m, int)
{
  libera(m);
}

MATRIZ MCREA(int nr, int nc)
{
  return MATRIZ{nr, nc, MATRIX(nr, nc)};
}
IMATRIZ MICREA(int nr, int nc)
{
  return IMATRIZ{nr, nc, IMATRIX(nr, nc)};
}
// The record arrives by value, so the caller's copy keeps its old pointer and must not be used or
// freed again.
void MLIBERA(MATRIZ a)
{
  LIBERA_MATRIX(a.m, a.nr);
}
void MILIBERA(IMATRIZ a)
{
  LIBERA_IMATRIX(a.m, a.nr);
}

// The source comes first and the destination second: a is copied into b.
void MIGUAL(MATRIZ a, MATRIZ b)
{
  if (!mismo_tamano(a, b))
    merror("Error en MIGUAL. Ambas matrices deben ser de igual tama\xa4o ");
  for (int i = 1; i <= a.nr; ++i) {
    for (int j = 1; j <= a.nc; ++j)
      b.m[i][j] = a.m[i][j];
  }
}

// Copies the block of a whose top left corner is (r, c0) into b, whose own size sets the extent.
// With r = 2 and three rows in b, the last row read is 2 + 3 - 1 = 4, so a needs at least 4 rows.
void MSUBMATRIX(MATRIZ a, MATRIZ b, int r, int c0)
{
  if (r + b.nr - 1 > a.nr || c0 + b.nc - 1 > a.nc) {
    merror("Error en MSUBMATRIX\tpor incompatibilidad de tama\xa4os.");
  }
  for (int i = 1; i <= b.nr; ++i) {
    for (int j = 1; j <= b.nc; ++j)
      b.m[i][j] = a.m[r + i - 1][c0 + j - 1];
  }
}

// The reverse of MSUBMATRIX: b is written into a at (r, c0), and the entries of a outside that
// block keep their values.
void MINCRUSTAR(MATRIZ a, MATRIZ b, int r, int c0)
{
  if (r + b.nr - 1 > a.nr || c0 + b.nc - 1 > a.nc) {
    merror("Error en MINCRUSTAR por incompatibilidad de tama\xa4os.");
  }
  for (int i = 1; i <= b.nr; ++i) {
    for (int j = 1; j <= b.nc; ++j)
      a.m[r + i - 1][c0 + j - 1] = b.m[i][j];
  }
}

void MSUM(MATRIZ a, MATRIZ b, MATRIZ c)
{
  if (!mismo_tamano(a, b) || !mismo_tamano(a, c)) {
    merror("Error en MSUM. Las tres matrices deben ser de igual tama\xa4o ");
  }
  por_elementos(a, b, c, [](double x, double y) { return x + y; });
}

void MRESTA(MATRIZ a, MATRIZ b, MATRIZ c)
{
  if (!mismo_tamano(a, b) || !mismo_tamano(a, c)) {
    merror("Error en MRESTA. Las tres matrices deben ser de igual tama\xa4o ");
  }
  por_elementos(a, b, c, [](double x, double y) { return x - y; });
}

void MPRODEXT(MATRIZ a, MATRIZ b, double s)
{
  if (!mismo_tamano(a, b))
    merror("Error en MPRODEXT. Ambas matrices deben ser de igual tama\xa4o ");
  for (int i = 1; i <= a.nr; ++i) {
    for (int j = 1; j <= a.nc; ++j)
      b.m[i][j] = s * a.m[i][j];
  }
}

void MPRODESC(MATRIZ a, MATRIZ b, double* s)
{
  if (a.nc != 1)
    merror("Error 1 en MPRODESC. El n\xa3mero de columnnas de 'a' debe ser 1.");
  if (b.nc != 1)
    merror("Error 2 en MPRODESC. El n\xa3mero de columnnas de 'b' debe ser 1.");
  if (a.nr != b.nr) {
    merror("Error 3 en MPRODESC. El n\xa3mero de filas debe ser el mismo en ambas matrices");
  }
  double sum = 0.0;
  for (int i = 1; i <= a.nr; ++i)
    sum += a.m[i][1] * b.m[i][1];
  *s = sum;
}

void MPROVECT(MATRIZ a, MATRIZ b, MATRIZ c)
{
  if (a.nc != 1)
    merror("Error 1 en MPROVECT. El n\xa3mero de columnnas de 'a' debe ser 1.");
  if (b.nc != 1)
    merror("Error 2 en MPROVECT. El n\xa3mero de columnnas de 'b' debe ser 1.");
  if (c.nc != 1)
    merror("Error 3 en MPROVECT. El n\xa3mero de columnnas de 'c' debe ser 1.");
  if (a.nr != 3)
    merror("Error 4 en MPROVECT. El n\xa3mero de filas de 'a' debe ser 3.");
  if (b.nr != 3)
    merror("Error 5 en MPROVECT. El n\xa3mero de filas de 'b' debe ser 3.");
  if (c.nr != 3)
    merror("Error 6 en MPROVECT. El n\xa3mero de filas de 'c' debe ser 3.");
  // All six components are read before c is written, so c may share storage with a or b.
  const double a1 = a.m[1][1], a2 = a.m[2][1], a3 = a.m[3][1];
  const double b1 = b.m[1][1], b2 = b.m[2][1], b3 = b.m[3][1];
  c.m[1][1] = a2 * b3 - a3 * b2;
  c.m[2][1] = a3 * b1 - a1 * b3;
  c.m[3][1] = a1 * b2 - a2 * b1;
}

void MNORMA(MATRIZ a, double* s)
{
  if (a.nc != 1)
    merror("Error 1 en MNORMA. El n\xa3mero de columnnas de 'a' debe ser 1.");
  double sum = 0.0;
  for (int i = 1; i <= a.nr; ++i)
    sum += a.m[i][1] * a.m[i][1];
  *s = std::sqrt(sum);
}

void MNORMALIZA(MATRIZ a)
{
  if (a.nc != 1)
    merror("Error 1 en MNORMALIZA. El n\xa3mero de columnnas de 'a' debe ser 1.");
  double norma = 0.0;
  MNORMA(a, &norma);
  // The scaled vector is built in a temporary and copied back, so a is replaced in place.
  MATRIZ t = MCREA(a.nr, 1);
  MPRODEXT(a, t, 1.0 / norma);
  MIGUAL(t, a);
  MLIBERA(t);
}

// b needs storage of its own. With a square matrix transposed onto itself, writing b[2][1] would
// destroy a[2][1] before it is read.
void MTRASP(MATRIZ a, MATRIZ b)
{
  if (a.nr != b.nc)
    merror("Error 1 en MTRASP. 'a.nr'  debe ser = a 'b.nc' ");
  if (a.nc != b.nr)
    merror("Error 2 en MTRASP. 'a.nc'  debe ser = a 'b.nr' ");
  for (int i = 1; i <= a.nr; ++i) {
    for (int j = 1; j <= a.nc; ++j)
      b.m[j][i] = a.m[i][j];
  }
}

void MPRODMAT(MATRIZ a, MATRIZ b, MATRIZ c)
{
  if (a.nc != b.nr)
    merror("Error 1 en MPRODMAT. 'a.nc' debe ser = a 'b.nr'");
  if (a.nr != c.nr)
    merror("Error 2 en MPRODMAT. 'a.nr' debe ser = a 'c.nr'");
  if (b.nc != c.nc)
    merror("Error 3 en MPRODMAT. 'b.nc' debe ser = a 'c.nc'");
  // Row by row (i, k, j order) so the inner loop runs along contiguous rows.
  for (int i = 1; i <= a.nr; ++i) {
    // c must not share storage with a or b, because its row is cleared before the inputs for it
    // are read. The clearing also means c may hold old values on entry, as r does in JACOBI.
    double* ci = c.m[i];
    for (int j = 1; j <= c.nc; ++j)
      ci[j] = 0.0;
    for (int k = 1; k <= a.nc; ++k) {
      const double aik = a.m[i][k];
      const double* bk = b.m[k];
      for (int j = 1; j <= c.nc; ++j)
        ci[j] += aik * bk[j];
    }
  }
}

// Puts the mean of each row of a into column 1 of b; further columns of b stay as they are.
void MMEAN(MATRIZ a, MATRIZ b)
{
  if (a.nr != b.nr)
    merror("Error 1 en MMEAN. Deben tener el mismo n\xa3mero de filas.");
  for (int i = 1; i <= a.nr; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= a.nc; ++j)
      sum += a.m[i][j];
    b.m[i][1] = sum / a.nc;
  }
}

void INV3(double** a, double** b)
{
  const double det = a[1][2] * a[2][3] * a[3][1] + a[1][3] * a[2][1] * a[3][2] + a[1][1] * a[2][2] * a[3][3] -
                     a[1][3] * a[2][2] * a[3][1] - a[1][1] * a[2][3] * a[3][2] - a[1][2] * a[2][1] * a[3][3];
  // The bound is absolute and so depends on the scale of the entries: 0.05 times the identity has
  // determinant 0.000125 and is rejected, although it has an inverse.
  if (-0.001 < det && det < 0.001)
    merror("Error en INV3()");
  // b first receives the transposed cofactors and is divided by the determinant afterwards. Every
  // cofactor reads a, so b must be separate storage.
  b[1][1] = a[2][2] * a[3][3] - a[2][3] * a[3][2];
  b[1][2] = -(a[1][2] * a[3][3] - a[1][3] * a[3][2]);
  b[1][3] = a[1][2] * a[2][3] - a[1][3] * a[2][2];
  b[2][1] = -(a[2][1] * a[3][3] - a[2][3] * a[3][1]);
  b[2][2] = a[1][1] * a[3][3] - a[1][3] * a[3][1];
  b[2][3] = -(a[1][1] * a[2][3] - a[1][3] * a[2][1]);
  b[3][1] = a[2][1] * a[3][2] - a[2][2] * a[3][1];
  b[3][2] = -(a[1][1] * a[3][2] - a[1][2] * a[3][1]);
  b[3][3] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  const double inv = 1.0 / det;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j)
      b[i][j] *= inv;
  }
}

// INV3 gets bare row pointers and cannot check sizes, so they are checked here.
void MINV3(MATRIZ a, MATRIZ b)
{
  if (a.nr != 3)
    merror("Error 1 en MINV3. El n\xa3mero de filas de 'a' debe ser 3.");
  if (a.nc != 3)
    merror("Error 2 en MINV3. El n\xa3mero de columnas de 'a' debe ser 3.");
  if (b.nr != 3)
    merror("Error 3 en MINV3. El n\xa3mero de filas de 'b' debe ser 3.");
  if (b.nc != 3)
    merror("Error 4 en MINV3. El n\xa3mero de columnas de 'b' debe ser 3.");
  INV3(a.m, b.m);
}

void MMUESTRA(MATRIZ a)
{
  std::printf("\n--------------------------------\n");
  // The longer dimension runs down the page: a 2 x 5 matrix prints as five numbered lines of two
  // values.
  const bool por_columnas = a.nr < a.nc;
  const int lineas = por_columnas ? a.nc : a.nr;
  const int valores = por_columnas ? a.nr : a.nc;
  for (int l = 1; l <= lineas; ++l) {
    std::printf("\n%d\t", l);
    for (int k = 1; k <= valores; ++k) {
      std::printf("%f\t", por_columnas ? a.m[k][l] : a.m[l][k]);
    }
    if (l % 24 == 0) {
      // The output is flushed before waiting, so the lines are visible when the pause begins.
      std::fflush(stdout);
      espera_tecla();
    }
  }
  std::fflush(stdout);
  espera_tecla();
}

}  // namespace panel
