/*
 * Checks the inverses, determinants and solvers against results known in advance: identities,
 * permutations, chosen eigenvalues and small systems worked by hand. The helpers build matrices
 * whose properties are known by construction, and the orders tested lie on both sides of the
 * change from cofactors to elimination. One table of cases pins the fatal messages, and the
 * remaining tests also fix what the solvers leave behind in their arguments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "strakon/base/fatal_testing.h"
#include "strakon/base/matriu.h"

namespace strakon {
namespace {

// Diagonally dominant, non-symmetric test matrix of order n.
Matriu Dominant(int n)
{
  // The diagonal is at least 2n + 1 while the other n - 1 elements of a row are at most 1 in size,
  // so elimination without row exchanges meets no zero pivot.
  Matriu a(n, n);
  for (int i = 1; i <= n; i++)
    for (int j = 1; j <= n; j++)
      a(i, j) = i == j ? 2.0 * n + i : std::sin(3.0 * i + 7.0 * j);
  return a;
}

// Returns the largest absolute deviation of an element from the identity, so one bad element is
// enough to fail a bound.
double DistanceToIdentity(const Matriu& m)
{
  double d = 0;
  for (int i = 1; i <= m.Rows(); i++)
    for (int j = 1; j <= m.Cols(); j++)
      d = std::max(d, std::fabs(m(i, j) - (i == j ? 1.0 : 0.0)));
  return d;
}

// Rotation by angle t in the plane of axes p and q.
Matriu Givens(int n, int p, int q, double t)
{
  // The result is orthogonal, so its transpose is its inverse; the determinant test builds on
  // this.
  Matriu g = Matriu::Identity(n);
  g(p, p) = g(q, q) = std::cos(t);
  g(p, q) = -std::sin(t);
  g(q, p) = std::sin(t);
  return g;
}

// Row i gets its single 1 in column image[i - 1]; the entries of image count from 1.
Matriu Permutation(int n, const int* image)
{
  Matriu p(n, n);
  p = 0.0;
  for (int i = 1; i <= n; i++)
    p(i, image[i - 1]) = 1.0;
  return p;
}

// Orders 1 to 4 take the cofactor path and 5 to 8 the elimination path. Both products are checked,
// since the inverse must hold from either side.
TEST(DenseSolvers, InverseTimesMatrixIsIdentityUpToOrder8)
{
  for (int n = 1; n <= 8; n++) {
    Matriu a = Dominant(n);
    Matriu inv = a.Inverse();
    EXPECT_LT(DistanceToIdentity(a * inv), 1e-13) << "n = " << n;
    EXPECT_LT(DistanceToIdentity(inv * a), 1e-13) << "n = " << n;
  }
  Matriu two(1, 1);
  two = 2.0;
  EXPECT_EQ(Matriu(two.Inverse())(1, 1), 0.5);

  // This matrix has a zero diagonal, which the cofactor path handles without a pivot. The inverse
  // of a permutation is its transpose, and the comparison is exact.
  const int shift4[] = {2, 3, 4, 1};
  Matriu p4 = Permutation(4, shift4);
  EXPECT_EQ(Matriu(p4.Inverse()) == p4.TransposeCopy(), 1);

  // Order 6 goes through elimination, where the pivots are simply 1 to 6.
  Matriu d(6, 6);
  d = 0.0;
  for (int i = 1; i <= 6; i++)
    d(i, i) = i;
  Matriu dinv = d.Inverse();
  for (int i = 1; i <= 6; i++)
    EXPECT_DOUBLE_EQ(dinv(i, i), 1.0 / i);
}

// The view must end up owning its elements, leaving s as it was; s.TransposeCopy() can therefore
// still supply the original transpose for the product.
TEST(DenseSolvers, TransposedViewInverseStandsForTheInverseOfTheTranspose)
{
  Matriu s = Dominant(3);
  MatriuTransp v = s.Transposed();
  v.Inverse();
  EXPECT_EQ(v.Owner(), 1);
  EXPECT_LT(DistanceToIdentity(Matriu(v.Evaluate()) * s.TransposeCopy()), 1e-13);
}

TEST(DenseSolvers, DeterminantIsTheProductOfKnownEigenvalues)
{
  const double eigen[] = {2.0, -0.5, 3.0, 1.5};
  for (int n = 1; n <= 4; n++) {
    // Rotations in neighbouring planes mix the axes. With q orthogonal, q * diag * qᵀ keeps the
    // eigenvalues of diag, so the determinants for n = 1 to 4 are 2, -1, -3 and -4.5.
    Matriu q = Matriu::Identity(n);
    for (int p = 1; p < n; p++)
      q = q * Givens(n, p, p + 1, 0.3 * p + 0.2);
    Matriu diag(n, n);
    diag = 0.0;
    double product = 1;
    for (int i = 1; i <= n; i++) {
      diag(i, i) = eigen[i - 1];
      product *= eigen[i - 1];
    }
    Matriu a = q * diag * q.Transposed();
    EXPECT_NEAR(a.Determinant(), product, 1e-12) << "n = " << n;
  }
  Matriu m(2, 2);
  m(1, 1) = 1, m(1, 2) = 2, m(2, 1) = 3, m(2, 2) = 4;
  EXPECT_EQ(m.Determinant(), -2);
}

// Each case must end with code 2 and exactly its message. The order of the checks matters too: an
// empty matrix is reported before its shape or its vectors are looked at.
TEST(DenseSolvers, FatalChecks)
{
  struct Case {
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {[] { Matriu().Inverse(); }, "Can't compute the inverse of a zero size Matriu"},
      {[] { Matriu(2, 3).Inverse(); }, "Can't compute the inverse of a rectangular Matriu\n\tnrows =2, ncols =3"},
      {[] {
         Matriu z(1, 1);
         z = 0.0;
         z.Inverse();
       },
       "Inverse of a singular Matriu. Size = (1 X 1)"},
      {[] {
         // The first diagonal element is 0 and order 5 uses elimination without exchanges, so it
         // stops at the first pivot.
         const int shift5[] = {2, 3, 4, 5, 1};
         Permutation(5, shift5).Inverse();
       },
       "Inverse of a singular Matriu. Size = (5 X 5)"},
      {[] { Matriu().Determinant(); }, "Can't compute the determinant of a zero size Matriu"},
      {[] { Matriu(3, 2).Determinant(); },
       "Can't compute the determinant of a rectangular Matriu\n\tnrows =3, ncols =2"},
      {[] { Dominant(5).Determinant(); }, "Not implemented yet determinant for a Matriu greater than 4"},
      {[] { Matriu().CroutDecomposition(); }, "Can't compute the crout decomposition of a zero size Matriu"},
      {[] { Matriu(1, 2).CroutDecomposition(); },
       "Can't compute the crout decomposition of a rectangular Matriu\n\tnrows =1, ncols =2"},
      // Systems whose matrix or vectors would be read or written past their storage.
      {[] {
         ReaVec b, x;
         Matriu().Solve(b, x);
       },
       "Can't compute the solution of a zero size Matriu"},
      {[] {
         // The vectors are long enough for two rows, so only the shape can be the cause.
         ReaVec b(2), x(2);
         Matriu(2, 3).Solve(b, x);
       },
       "Can't compute the solution of a rectangular Matriu\n\tnrows =2, ncols =3"},
      {[] {
         // A ReaVec3 counts with its capacity of 3, one short of the order.
         ReaVec3 b(1, 2, 3), x(1, 2, 3);
         Dominant(4).Solve(b, x);
       },
       "Can't compute the solution of a Matriu of size 4 with vectors of size 3 and 3"},
      {[] {
         ReaVec b(3), x(2);
         Dominant(3).Solve(b, x);
       },
       "Can't compute the solution of a Matriu of size 3 with vectors of size 3 and 2"},
      {[] {
         // SolveCrout reads and writes the same vector, so the message gives its length twice.
         ReaVec b(2);
         SolveCrout(Dominant(3).CroutDecomposition(), b);
       },
       "Can't compute the crout solution of a Matriu of size 3 with vectors of size 2 and 2"},
  };
  for (const Case& c : cases)
    EXPECT_FATAL(c.run(), 2, FatalOutput(c.message)) << c.message;
}

// The zero pivot forces one exchange, which turns a into the identity and b into (3, 2). The test
// also fixes that Solve works in its arguments.
TEST(DenseSolvers, SolveExchangesRowsOnlyForVanishingPivots)
{
  Matriu a(2, 2);
  a(1, 1) = 0, a(1, 2) = 1, a(2, 1) = 1, a(2, 2) = 0;
  ReaVec3 b(2, 3), x(0, 0);
  EXPECT_EQ(a.Solve(b, x), 0);
  EXPECT_EQ(x == ReaVec3(3, 2), 1);
  EXPECT_EQ(Matriu(a) == Matriu::Identity(2), 1);
  EXPECT_EQ(b == ReaVec3(3, 2), 1);

  Matriu tiny(1, 1);
  // 1e-16 lies below the pivot limit of 1e-15, so even a nonzero element counts as vanishing.
  tiny = 1e-16;
  ReaVec3 b1(1, 0), x1(0, 0);
  b1.SetCount(1), x1.SetCount(1);
  EXPECT_EQ(tiny.Solve(b1, x1), 1);

  Matriu singular(2, 2);
  // With all elements 1 the first pivot is usable, but the second becomes 1 - 1 * 1 = 0.
  singular = 1.0;
  ReaVec3 b2(1, 2), x2(0, 0);
  EXPECT_EQ(singular.Solve(b2, x2), 1);
}

TEST(DenseSolvers, CroutAgreesWithSolve)
{
  Matriu s(2, 2);
  s(1, 1) = 4, s(1, 2) = 2, s(2, 1) = 2, s(2, 2) = 3;
  Matriu f = s.CroutDecomposition();
  EXPECT_EQ(f(1, 1), 4);
  EXPECT_EQ(f(1, 2), 0.5);
  EXPECT_EQ(f(2, 1), 2);
  EXPECT_EQ(f(2, 2), 2);
  // Forward substitution gives 6 / 4 = 1.5 and (5 - 2 * 1.5) / 2 = 1, then the backward pass gives
  // 1.5 - 0.5 * 1 = 1.
  ReaVec b(ReaVec3(6, 5));
  EXPECT_EQ(SolveCrout(f, b), 0);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 1);

  for (int n = 1; n <= 7; n++) {
    Matriu a = Dominant(n);
    Matriu lu = a.CroutDecomposition();
    ReaVec rhs(n), x(n);
    for (int i = 0; i < n; i++)
      rhs[i] = i + 1.0;
    // Both solvers overwrite their right-hand side, and Solve its matrix as well, so each gets its
    // own copy.
    ReaVec viaCrout = rhs;
    ASSERT_EQ(SolveCrout(lu, viaCrout), 0);
    Matriu work = a;
    ASSERT_EQ(work.Solve(rhs, x), 0);
    for (int i = 0; i < n; i++)
      EXPECT_NEAR(viaCrout[i], x[i], 1e-13) << "n = " << n;
  }

  // These are factors, not a matrix to factorise. The first step stores 4 / 2 = 2 before the zero
  // on the diagonal ends the second.
  Matriu zero(2, 2);
  zero(1, 1) = 2, zero(1, 2) = 0.5, zero(2, 1) = 1, zero(2, 2) = 0;
  ReaVec b3(ReaVec3(4, 1));
  EXPECT_EQ(SolveCrout(zero, b3), 1);
  EXPECT_EQ(b3[0], 2);
}

}  // namespace
}  // namespace strakon
