/*
 * Checks the dense matrix by properties that need no reference data: an inverse times its matrix
 * gives the identity, determinants are known by hand, and the product routines must agree with a *
 * b. Sizes are picked to reach both inversion routes. Small integer data allows exact comparison;
 * tolerances appear where rounding enters. The last test runs calls that must stop with a given
 * message.
 */
#include "ground/linalg/matrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ground/base/reavec.h"
#include "testing/fatal.h"

namespace fluvane {
namespace {

// A regular matrix whose (1, 1) element is not 0: diagonally dominant with
// varied off-diagonal terms.
Matrix Regular(int n)
{
  // Row r has 2n + r on the diagonal against n - 1 terms of size at most 1: for n = 5, row 1 sets
  // 11 against at most 4. Such dominance survives elimination, so pivots stay away from zero
  // without row exchanges.
  Matrix a(n, n);
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c)
      a(r, c) = r == c ? 2.0 * n + r : std::sin(1.0 + r * 3.0 + c);
  return a;
}

void ExpectIdentity(const Matrix& m, double tol)
{
  for (int r = 1; r <= m.Rows(); ++r)
    for (int c = 1; c <= m.Columns(); ++c)
      EXPECT_NEAR(m(r, c), r == c ? 1.0 : 0.0, tol) << r << "," << c;
}

TEST(Matrix, InverseTimesMatrixIsIdentity)
{
  // Sizes 1 to 4 take the closed forms, 5 and 6 the elimination.
  for (int n = 1; n <= 6; ++n) {
    const Matrix a = Regular(n);
    ExpectIdentity(a.Inverse() * a, 1e-13);
    Matrix b(n, n);
    b.Invert(a, 1);
    ExpectIdentity(a * b, 1e-13);
  }
}

TEST(Matrix, DeterminantByCofactors)
{
  Matrix a(3, 3);
  const double v[9] = {2, -1, 0, -1, 2, -1, 0, -1, 2};
  for (int k = 0; k < 9; ++k)
    a(k / 3 + 1, k % 3 + 1) = v[k];
  // Along the first row: 2 (4 - 1) + 1 (-2 - 0) + 0 = 4.
  EXPECT_DOUBLE_EQ(a.Determinant(), 4.0);
  Matrix d(4, 4);
  d = 0.0;
  for (int k = 1; k <= 4; ++k)
    d(k, 5 - k) = k;  // anti-diagonal: sign of the reversal is +1
  EXPECT_DOUBLE_EQ(d.Determinant(), 24.0);
}

TEST(Matrix, NonFatalInversionOfSingularMatricesEmptiesTheResult)
{
  for (int n : {2, 5}) {
    Matrix s(n, n);
    // All ones has rank 1: in the elimination the second pivot becomes 1 - 1 = 0 exactly.
    s = 1.0;
    Matrix inv(n, n);
    inv.Invert(s, 0);
    EXPECT_TRUE(inv.IsEmpty());
    EXPECT_EQ(inv.Rows(), 0);
    EXPECT_EQ(inv.Size(), 0);
  }
}

TEST(Matrix, ArithmeticAndProducts)
{
  Matrix a(2, 3), b(3, 2);
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 3; ++c) {
      a(r, c) = r + 2.0 * c;
      b(c, r) = r - c;
    }
  // a has rows (3, 5, 7) and (4, 6, 8), b has first column (0, -1, -2), so ab(1, 1) = -19. These
  // integers are exact in a double, hence EXPECT_EQ.
  const Matrix ab = a * b;
  Matrix p(2, 2);
  p.SetProduct(a, b, 1.0);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(p.Data()[k], ab.Data()[k]);
  p.SetProduct(a, b, 2.0);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(p.Data()[k], 2.0 * ab.Data()[k]);
  p.AddProductTrans(a, b.Transpose(), -2.0);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(p.Data()[k], 0.0);
  Matrix q(2, 2);
  q.SetTransProduct(a.Transpose(), b, 1.0);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(q.Data()[k], ab.Data()[k]);

  Matrix sum;
  sum += a;  // an empty matrix becomes a copy
  EXPECT_EQ(sum.Rows(), 2);
  EXPECT_EQ(sum.Columns(), 3);
  sum.AddScaled(a, -1.0);
  EXPECT_EQ(sum.SquaredNorm(), 0.0);

  ReaVec v(3, 1.0);
  const ReaVec av = a * v;
  EXPECT_EQ(av.Length(), 2u);
  EXPECT_EQ(av.Data()[0], 1.0 * 3 + 2.0 * 6);

  Matrix s(2, 2);
  s(1, 1) = 1;
  s(1, 2) = 4;
  s(2, 1) = 2;
  s(2, 2) = 5;
  s.Symmetrize();
  EXPECT_EQ(s(1, 2), 3.0);
  EXPECT_EQ(s(2, 1), 3.0);
  Matrix moved(std::move(s));
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.Rows(), 0);
  EXPECT_EQ(moved(2, 2), 5.0);
}

// Local axes are orthonormal and right-handed (t1 x t2 = n); the auxiliary
// axis switches when the normal lies nearly along the third axis.
TEST(Matrix, LocalAxesFromANormal)
{
  struct Case {
    double n[3];
    bool alongThird;
  };
  // The first two normals bracket the switch: a tilt of 0.01 counts as along the third axis, 0.02
  // does not. The last shows that the normal may also point backwards.
  for (const Case& k : {Case{{0.01, 0.01, 1.0}, true}, Case{{0.02, 0.0, 1.0}, false}, Case{{1.0, 2.0, -2.0}, false},
                        Case{{0.0, 0.0, -1.0}, true}}) {
    ReaVec n(3, 0.0);
    const double norm = std::sqrt(k.n[0] * k.n[0] + k.n[1] * k.n[1] + k.n[2] * k.n[2]);
    for (int i = 0; i < 3; ++i)
      n.Data()[i] = k.n[i] / norm;
    Matrix z, x;
    z.LocalAxesNormalZ(n);
    x.LocalAxesNormalX(n);
    ExpectIdentity(z.Transpose() * z, 1e-14);
    EXPECT_NEAR(z.Determinant(), 1.0, 1e-14);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_DOUBLE_EQ(z(i, 3), n.Data()[i - 1]);
      EXPECT_DOUBLE_EQ(x(i, 1), n.Data()[i - 1]);
      // Putting the normal first is a cyclic shift of the columns, which keeps the axes
      // right-handed.
      EXPECT_DOUBLE_EQ(x(i, 2), z(i, 1));
      EXPECT_DOUBLE_EQ(x(i, 3), z(i, 2));
    }
    // t1 is perpendicular to the auxiliary axis.
    EXPECT_NEAR(k.alongThird ? z(2, 1) : z(3, 1), 0.0, 1e-15);
  }
}

TEST(MatrixFatal, Failures)
{
  struct Case {
    void (*run)();
    const char* message;
  };
  const Case cases[] = {
      {[] { Matrix(-1, 2); }, "Can't create a Matrix of size -1,2\n"},
      {[] { Regular(5).Determinant(); }, "Not implemented yet determinant for a Matrix greater than 4\n"},
      {[] {
         // Rows are not exchanged, so a zero first pivot alone gets the matrix reported as
         // singular.
         Matrix a = Regular(5);
         a(1, 1) = 0.0;
         a.Inverse();
       },
       "Inverse of a singular Matrix. Size = \\(5 X 5\\)\n"},
      {[] { Matrix(2, 3).Inverse(); }, "Can't compute the inverse of a rectangular Matrix\n\tnrows =2, ncols =3\n"},
      {[] {
         Matrix a, b;
         a += b;
       },
       "Can't add zero sized matrices\n"},
      {[] { Matrix(2, 3) * Matrix(2, 3); },
       "Incompatible dimensions for multiply -A-\n\tMatrix 1 : nrows=2, ncols=3\n\tMatrix 2 : nrows=2, ncols=3\n"},
      {[] {
         Matrix a;
         a /= 0.0;
       },
       "Matrix division by zero scalar error\n"},
      {[] {
         Matrix a;
         a *= 2.0;
       },
       "Can't multiply by 2 a zero size Matrix\n"},
  };
  for (const Case& c : cases)
    EXPECT_FATAL(c.run(), 1, c.message);
}

}  // namespace
}  // namespace fluvane
