/*
 * Inverts square matrices, computes determinants and solves linear systems. Up to order 4 the
 * inverse comes from cofactors, above that from elimination in place; determinants stop at order
 * 4. A system is solved either directly, overwriting the matrix and the right-hand side, or by a
 * Crout factorisation that leaves its matrix alone, followed by a substitution for one right-hand
 * side at a time. Wrong shapes end in FatalMessage before any arithmetic, while a vanishing pivot
 * makes the solvers return 1 instead of 0.
 */
#include <cmath>
#include <utility>

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"

namespace strakon {

namespace {

// Sizes the index arrays too; a larger value also needs more entries in the list of
// ClosedDeterminant.
constexpr int MaxClosedOrder = 4;

// Determinant of the submatrix of rows rows[0..n-1] and columns
// cols[0..n-1], by cofactor expansion along its first column.
double Laplace(const Matriu& a, const int* rows, const int* cols, int n)
{
  if (n == 1)
    return a(rows[0], cols[0]);
  // For rows 1, 2 and 3, 4 this gives 1 * 4 - 3 * 2 = -2.
  if (n == 2)
    return a(rows[0], cols[0]) * a(rows[1], cols[1]) - a(rows[1], cols[0]) * a(rows[0], cols[1]);
  double d = 0.0;
  int minorRows[MaxClosedOrder];
  for (int k = 0; k < n; k++) {
    // Dropping row k keeps the remaining rows in order, on which the alternating sign below
    // relies.
    for (int i = 0, m = 0; i < n; i++)
      if (i != k)
        minorRows[m++] = rows[i];
    double term = a(rows[k], cols[0]) * Laplace(a, minorRows, cols + 1, n - 1);
    d += k % 2 == 0 ? term : -term;
  }
  return d;
}

double ClosedDeterminant(const Matriu& a)
{
  const int all[MaxClosedOrder] = {1, 2, 3, 4};
  return Laplace(a, all, all, a.Rows());
}

void CheckSquare(const Matriu& a, const char* what)
{
  if (a.Size() == 0)
    FatalMessage("Can't compute the ", what, " of a zero size Matriu");
  if (a.Rows() != a.Cols())
    FatalMessage("Can't compute the ", what, " of a rectangular Matriu\n", "\tnrows =", a.Rows(),
                 ", ncols =", a.Cols());
}

// Components a solver may address: the inline storage of a ReaVec3 whatever
// its count, the length of a ReaVec.
int32_t Components(const ReaVec3&)
{
  return ReaVec3::Capacity;
}
int32_t Components(const ReaVec& v)
{
  return v.Length();
}

// A system must be square and its vectors must hold its order of components:
// anything else would reach outside their storage.
void CheckSystem(const Matriu& a, const char* what, int32_t nb, int32_t nx)
{
  CheckSquare(a, what);
  if (nb < a.Rows() || nx < a.Rows())
    FatalMessage("Can't compute the ", what, " of a Matriu of size ", a.Rows(), " with vectors of size ", nb, " and ",
                 nx);
}

[[noreturn]] void Singular(int n)
{
  FatalMessage("Inverse of a singular Matriu. Size = (", n, " X ", n, ")");
}

// Cofactor (i, j) of a matrix of order 2 to 4.
double Cofactor(const Matriu& a, int i, int j)
{
  const int n = a.Rows();
  int rows[MaxClosedOrder], cols[MaxClosedOrder];
  for (int k = 1, m = 0; k <= n; k++)
    if (k != i)
      rows[m++] = k;
  for (int k = 1, m = 0; k <= n; k++)
    if (k != j)
      cols[m++] = k;
  double minor = Laplace(a, rows, cols, n - 1);
  return (i + j) % 2 == 0 ? minor : -minor;
}

MatriuT ClosedInverse(const Matriu& a)
{
  const int n = a.Rows();
  double d = ClosedDeterminant(a);
  // NaN compares unequal to zero, so it needs its own test.
  if (d == 0.0 || std::isnan(d))
    Singular(n);
  double r = 1.0 / d;
  MatriuT inv(n, n);
  // Order 1 would leave Cofactor an empty minor.
  if (n == 1) {
    inv(1, 1) = r;
    return inv;
  }
  // The indices are exchanged because the inverse is the transposed cofactor matrix over the
  // determinant.
  for (int i = 1; i <= n; i++)
    for (int j = 1; j <= n; j++)
      inv(i, j) = Cofactor(a, j, i) * r;
  return inv;
}

// Gauss-Jordan elimination on the diagonal, without exchanges.
MatriuT GaussJordanInverse(const Matriu& a)
{
  const int n = a.Rows();
  MatriuT b(a.Rows(), a.Cols());
  b = a;
  // Pass k exchanges the roles of x(k) and y(k) in y = A·x, so after n passes the same storage
  // maps y to x.
  for (int k = 1; k <= n; k++) {
    double p = b(k, k);
    if (p == 0.0)
      Singular(n);
    for (int j = 1; j <= n; j++)
      b(k, j) = -b(k, j) / p;
    for (int i = 1; i <= n; i++) {
      if (i == k)
        continue;
      // Column k still holds the factor b(i, k) for the whole row, so it is skipped here and
      // scaled afterwards.
      for (int j = 1; j <= n; j++)
        if (j != k)
          b(i, j) += b(k, j) * b(i, k);
    }
    for (int i = 1; i <= n; i++)
      b(i, k) /= p;
    // The row and column scalings have left -1 / p here.
    b(k, k) = 1.0 / p;
  }
  return b;
}

template <typename Vector>
int SolveSystem(Matriu& a, Vector& b, Vector& x)
{
  constexpr double eps = 1e-15;
  CheckSystem(a, "solution", Components(b), Components(x));
  const int n = a.Rows();
  const int nc = a.Cols();
  if (n == 1) {
    if (std::fabs(a(1, 1)) < eps)
      return 1;
    x[0] = b[0] / a(1, 1);
    return 0;
  }
  for (int k = 1; k < n; k++) {
    // Rows are exchanged only for a pivot below eps, with the first lower row whose element is
    // usable, not the largest.
    if (std::fabs(a(k, k)) < eps) {
      int r = k + 1;
      while (r <= n && std::fabs(a(r, k)) < eps)
        r++;
      if (r > n)
        return 1;
      for (int j = 1; j <= nc; j++)
        std::swap(a(k, j), a(r, j));
      std::swap(b[k - 1], b[r - 1]);
    }
    for (int i = k + 1; i <= n; i++) {
      double f = a(i, k) / a(k, k);
      // Elements under the pivot are not cleared, as the back substitution reads only above the
      // diagonal.
      for (int j = k + 1; j <= nc; j++)
        a(i, j) -= f * a(k, j);
      b[i - 1] -= f * b[k - 1];
    }
  }
  // x is first written after this test, so a return of 1 leaves it untouched, though a and b may
  // have changed.
  if (std::fabs(a(n, n)) < eps)
    return 1;
  x[n - 1] = b[n - 1] / a(n, n);
  for (int i = n - 1; i >= 1; i--) {
    double s = b[i - 1];
    for (int j = i + 1; j <= nc; j++)
      s -= a(i, j) * x[j - 1];
    x[i - 1] = s / a(i, i);
  }
  return 0;
}

}  // namespace

MatriuT Matriu::Inverse() const
{
  CheckSquare(*this, "inverse");
  return nrows_ <= MaxClosedOrder ? ClosedInverse(*this) : GaussJordanInverse(*this);
}

// Inverts a copy of the stored matrix S and makes the view own the result. The transpose of the
// inverse of S is the inverse of its transpose, so the view then stands for its own inverse, and a
// borrowed S is not written.
MatriuTransp& MatriuTransp::Inverse()
{
  Matriu stored(nrows_, ncols_);
  std::copy(data_, data_ + size_, stored.data_.get());
  MatriuT inv = stored.Inverse();
  Own(std::move(inv.data_));
  // The buffer has left inv, so its counts must no longer claim elements.
  inv.nrows_ = inv.ncols_ = inv.size_ = 0;
  return *this;
}

double Matriu::Determinant() const
{
  CheckSquare(*this, "determinant");
  if (nrows_ > MaxClosedOrder)
    FatalMessage("Not implemented yet determinant for a Matriu greater than 4");
  return ClosedDeterminant(*this);
}

int Matriu::Solve(ReaVec3& b, ReaVec3& x)
{
  return SolveSystem(*this, b, x);
}

int Matriu::Solve(ReaVec& b, ReaVec& x)
{
  return SolveSystem(*this, b, x);
}

// Packs both factors into one matrix: L on and below the diagonal, U above it, with U's unit
// diagonal not stored. Pass i fills column i + 1 of U, then row i + 1 of L, then the diagonal
// element, because each step needs the entries before it. No rows are exchanged, so SolveCrout
// needs no permutation. Rows 4, 2 and 2, 3 give 4, 0.5 and 2, 3 - 2 * 0.5 = 2.
MatriuT Matriu::CroutDecomposition() const
{
  CheckSquare(*this, "crout decomposition");
  const int n = nrows_;
  const Matriu& a = *this;
  MatriuT f(n, n);
  f = 0.0;
  f(1, 1) = a(1, 1);
  for (int i = 1; i < n; i++) {
    f(1, i + 1) = a(1, i + 1) / f(1, 1);
    for (int k = 2; k <= i; k++) {
      double s = a(k, i + 1);
      for (int m = 1; m < k; m++)
        s -= f(k, m) * f(m, i + 1);
      f(k, i + 1) = s / f(k, k);
    }
    f(i + 1, 1) = a(i + 1, 1);
    for (int k = 2; k <= i; k++) {
      double s = a(i + 1, k);
      for (int m = 1; m < k; m++)
        s -= f(i + 1, m) * f(m, k);
      f(i + 1, k) = s;
    }
    double s = a(i + 1, i + 1);
    for (int m = 1; m <= i; m++)
      s -= f(i + 1, m) * f(m, i + 1);
    f(i + 1, i + 1) = s;
  }
  return f;
}

int SolveCrout(const Matriu& lu, ReaVec& b)
{
  constexpr double tiny = 1e-30;
  CheckSystem(lu, "crout solution", b.Length(), b.Length());
  const int n = lu.Rows();
  for (int i = 1; i <= n; i++) {
    // A return of 1 here leaves the components before i already replaced in b.
    if (std::fabs(lu(i, i)) < tiny)
      return 1;
    double s = b[i - 1];
    for (int m = 1; m < i; m++)
      s -= lu(i, m) * b[m - 1];
    b[i - 1] = s / lu(i, i);
  }
  // U has a unit diagonal, so this pass divides by nothing.
  for (int i = n - 1; i >= 1; i--)
    for (int m = i + 1; m <= n; m++)
      b[i - 1] -= lu(i, m) * b[m - 1];
  return 0;
}

}  // namespace strakon
