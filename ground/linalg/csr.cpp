/*
 * Solves sparse triangular systems for several right-hand sides, overwriting the output column by
 * column. Both public drivers forward to Solve, which checks the request, picks one of four sweeps
 * and, for each right-hand side, copies b into c, scales it by alpha and sweeps in place. The row
 * driver has no sweeps of its own: the rows of T are the columns of T^T, so its request is
 * restated as one on columns. The sweeps find the diagonal by its position in the line, not by its
 * index, so the order of entries within a line matters.
 */
#include "ground/linalg/csr.h"

#include <cstdio>

#include "platform/fatal/fatal.h"

namespace fluvane {

namespace {

[[noreturn]] void KernelFail(const char* text)
{
  std::fputs(text, stderr);
  std::fputs("\n", stderr);
  std::fflush(stderr);
  platform::EndFatal(1);
}

// Arrays shifted so that index 0 is the first line pointer's base.
struct Triangle {
  int m;
  const double* val;
  const int* indx;
  const int* pntr;
  int base;
  int begin(int i) const { return pntr[i] - base; }
  int end(int i) const { return pntr[i + 1] - base; }
  int index(int p) const { return indx[p] - base; }
};

// Lines read as columns, diagonal first in each line: forward sweep.
template <bool Unit>
void ColumnForward(const Triangle& t, double* x)
{
  for (int i = 0; i < t.m; ++i) {
    int p = t.begin(i);
    const int e = t.end(i);
    if (!Unit)
      x[i] /= t.val[p++];
    // x[i] is final here because the earlier columns have already subtracted their share; its
    // multiples now go to the later unknowns.
    const double xi = x[i];
    for (; p < e; ++p)
      x[t.index(p)] -= t.val[p] * xi;
  }
}

// Lines read as columns, diagonal last in each line: backward sweep.
template <bool Unit>
void ColumnBackward(const Triangle& t, double* x)
{
  for (int i = t.m - 1; i >= 0; --i) {
    const int p0 = t.begin(i);
    int e = t.end(i);
    // Taking the diagonal off the end leaves p0 to e - 1 as the off-diagonal entries.
    if (!Unit)
      x[i] /= t.val[--e];
    const double xi = x[i];
    for (int p = p0; p < e; ++p)
      x[t.index(p)] -= t.val[p] * xi;
  }
}

// Lines read as rows, diagonal last in each line: forward sweep.
template <bool Unit>
void RowForward(const Triangle& t, double* x)
{
  for (int i = 0; i < t.m; ++i) {
    const int p0 = t.begin(i);
    int e = t.end(i);
    // After the decrement e is the position of the diagonal, which the final division reads; with
    // a unit diagonal nothing is stored and e stays the end of the line.
    if (!Unit)
      --e;
    double s = x[i];
    for (int p = p0; p < e; ++p)
      s -= t.val[p] * x[t.index(p)];
    x[i] = Unit ? s : s / t.val[e];
  }
}

// Lines read as rows, diagonal first in each line: backward sweep.
template <bool Unit>
void RowBackward(const Triangle& t, double* x)
{
  for (int i = t.m - 1; i >= 0; --i) {
    int p = t.begin(i);
    const int e = t.end(i);
    const double d = Unit ? 1.0 : t.val[p++];
    double s = x[i];
    for (; p < e; ++p)
      s -= t.val[p] * x[t.index(p)];
    x[i] = Unit ? s : s / d;
  }
}

enum class Kernel { ColumnForward, ColumnBackward, RowForward, RowBackward };

void RunKernel(Kernel k, bool unit, const Triangle& t, double* x)
{
  switch (k) {
    case Kernel::ColumnForward:
      unit ? ColumnForward<true>(t, x) : ColumnForward<false>(t, x);
      break;
    case Kernel::ColumnBackward:
      unit ? ColumnBackward<true>(t, x) : ColumnBackward<false>(t, x);
      break;
    case Kernel::RowForward:
      unit ? RowForward<true>(t, x) : RowForward<false>(t, x);
      break;
    case Kernel::RowBackward:
      unit ? RowBackward<true>(t, x) : RowBackward<false>(t, x);
      break;
  }
}

void Solve(bool columns, const int* transa, const int* m, const int* n, const int* unitd, const double* alpha,
           const int* descra, const double* val, const int* indx, const int* pntr, const double* b, const int* ldb,
           const double* beta, double* c, const int* ldc)
{
  if (descra[0] != 0)
    KernelFail("Must have general matrix");
  if (*beta != 0.0)
    KernelFail("beta != 0 not implemented");
  if (*transa < 0 || *transa > 2)
    KernelFail("Bad transa");
  if (descra[1] != 1 && descra[1] != 2)
    KernelFail("Bad descra[1]");
  if (descra[2] != 0 && descra[2] != 1)
    KernelFail("Bad descra[2]");
  // This return comes before the unitd check and before pntr is read, so a zero alpha leaves c
  // untouched even when unitd is not 1.
  if (*alpha == 0.0)
    return;
  if (*unitd != 1)
    KernelFail("unitd != 1 not implemented");

  // Map a row-driver request onto the column-driver table: the arrays read as
  // rows hold the transpose of the same arrays read as columns.
  const bool lower = (descra[1] == 1) == columns;
  // Example: a lower triangle by rows with transa 0 gives lower false and transposed true, hence
  // RowForward, which needs the diagonal last in each row.
  const bool transposed = (*transa != 0) == columns;
  const Kernel kernel = transposed ? (lower ? Kernel::RowBackward : Kernel::RowForward)
                                   : (lower ? Kernel::ColumnForward : Kernel::ColumnBackward);

  const Triangle t{*m, val, indx, pntr, pntr[0]};
  const bool unit = descra[2] == 1;
  for (int k = 0; k < *n; ++k) {
    const double* bk = b + static_cast<long>(k) * *ldb;
    double* ck = c + static_cast<long>(k) * *ldc;
    // For an in-place solve b and c name the same column, which then already holds the right-hand
    // side.
    if (bk != ck)
      for (int i = 0; i < *m; ++i)
        ck[i] = bk[i];
    if (*alpha != 1.0)
      for (int i = 0; i < *m; ++i)
        ck[i] *= *alpha;
    RunKernel(kernel, unit, t, ck);
  }
}

}  // namespace

void SparseTriangularSolveColumns(const int* transa, const int* m, const int* n, const int* unitd, const double*,
                                  const double* alpha, const int* descra, const double* val, const int* indx,
                                  const int* pntr, const double* b, const int* ldb, const double* beta, double* c,
                                  const int* ldc)
{
  Solve(true, transa, m, n, unitd, alpha, descra, val, indx, pntr, b, ldb, beta, c, ldc);
}

void SparseTriangularSolveRows(const int* transa, const int* m, const int* n, const int* unitd, const double*,
                               const double* alpha, const int* descra, const double* val, const int* indx,
                               const int* pntr, const double* b, const int* ldb, const double* beta, double* c,
                               const int* ldc)
{
  Solve(false, transa, m, n, unitd, alpha, descra, val, indx, pntr, b, ldb, beta, c, ldc);
}

}  // namespace fluvane
