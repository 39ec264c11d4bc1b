#include "ground/linalg/preconditioner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "ground/linalg/sparsematrix.h"
#include "testing/fatal.h"

namespace fluvane {
namespace {

// Matrices on patterns where no-fill factorisations are exact: a
// tridiagonal one, a tree (leaves numbered before their parents) and a band.
struct Pattern {
  int n;
  std::vector<std::pair<int, int>> edges;
  std::unique_ptr<SparseMatrixStruct> structure;
  double diagonal = 4.0;

  Pattern(int size, std::vector<std::pair<int, int>> e, int sorted = 1) : n(size), edges(std::move(e))
  {
    structure = std::make_unique<SparseMatrixStruct>(n, n, 1, sorted, 0);
    for (auto [i, j] : edges) {
      structure->AddPosition(i, j);
      structure->AddPosition(j, i);
    }
  }
  // Symmetric (lower = upper) or not; the diagonal keeps every row dominant.
  template <class M>
  void Fill(M& m, bool symmetric) const
  {
    for (int i = 0; i < n; ++i)
      m.addValue(i, i, diagonal + 0.5 * i);
    for (std::size_t k = 0; k < edges.size(); ++k) {
      auto [i, j] = edges[k];
      m.addValue(i, j, -1.0 - 0.1 * k);
      m.addValue(j, i, symmetric ? -1.0 - 0.1 * k : 0.7 + 0.05 * k);
    }
  }
};

Pattern Tridiagonal(int n, int sorted = 1)
{
  std::vector<std::pair<int, int>> e;
  for (int i = 0; i + 1 < n; ++i)
    e.push_back({i, i + 1});
  return Pattern(n, e, sorted);
}

// Every node's parent has a higher number: elimination creates no fill.
Pattern Tree()
{
  return Pattern(8, {{0, 4}, {1, 4}, {2, 5}, {3, 5}, {4, 6}, {5, 6}, {6, 7}});
}

// Full band of half-width 2: the neighbours of each eliminated row are
// coupled already, so no fill either; rows hold two entries beyond the
// diagonal, and the update from the first of them is not the row's last.
Pattern Band(int n)
{
  std::vector<std::pair<int, int>> e;
  for (int i = 0; i + 1 < n; ++i) {
    e.push_back({i, i + 1});
    if (i + 2 < n)
      e.push_back({i, i + 2});
  }
  Pattern p(n, e);
  p.diagonal = 12.0;
  return p;
}

std::vector<double> Ramp(int n)
{
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i)
    x[i] = std::sin(1.0 + i);
  return x;
}

// M^-1 (A x) = x when the factorisation is exact.
void ExpectExactInverse(const SparseMatrix& A, const Preconditioner& M)
{
  const int n = A.Dimension();
  const auto x = Ramp(n);
  std::vector<double> b(n), z(n), bt(n);
  A.Multiply(x.data(), b.data());
  M.Solve(b.data(), z.data());
  for (int i = 0; i < n; ++i)
    EXPECT_NEAR(z[i], x[i], 1e-12);
  A.TransMultiply(x.data(), bt.data());
  M.TransSolve(bt.data(), z.data());
  for (int i = 0; i < n; ++i)
    EXPECT_NEAR(z[i], x[i], 1e-12);
}

TEST(Preconditioner, IncompleteFactorsAreExactWithoutFill)
{
  for (const Pattern& p : {Tridiagonal(9), Tree(), Band(9)}) {
    SymmetricSparseMatrix S(*p.structure);
    p.Fill(S, true);
    SystemSparseMatrix A(*p.structure);
    p.Fill(A, true);
    ExpectExactInverse(S, ICPreconditioner(S));
    ExpectExactInverse(A, ICPreconditioner(A));
    ExpectExactInverse(S, ILUPreconditioner(S));
    SystemSparseMatrix U(*p.structure);
    p.Fill(U, false);
    ExpectExactInverse(U, ILUPreconditioner(U));
  }
}

TEST(Preconditioner, ICOfTridiagonalIsTheCholeskyFactor)
{
  // [4 -1; -1 4 -1; -1 4]: U = chol(A), computed by hand row by row.
  const Pattern p = Tridiagonal(3);
  SymmetricSparseMatrix S(*p.structure);
  for (int i = 0; i < 3; ++i)
    S.addValue(i, i, 4.0);
  S.addValue(0, 1, -1.0);
  S.addValue(1, 2, -1.0);
  ICPreconditioner ic(S);
  const double u00 = 2.0, u01 = -0.5, u11 = std::sqrt(4.0 - 0.25), u12 = -1.0 / u11;
  const double u22 = std::sqrt(4.0 - u12 * u12);
  const std::vector<double> expected{u00, u01, u11, u12, u22};
  ASSERT_EQ(ic.Values().size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k)
    EXPECT_NEAR(ic.Values()[k], expected[k], 1e-15);
}

TEST(Preconditioner, ICOfDiagonalMatrixIsItsSquareRoot)
{
  SparseMatrixStruct s(3, 3, 1, 1, 0);
  SymmetricSparseMatrix S(s);
  for (int i = 0; i < 3; ++i)
    S.addValue(i, i, (i + 1.0) * (i + 1.0));
  ICPreconditioner ic(S);
  EXPECT_EQ(ic.Values(), (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST(Preconditioner, UnsortedRowsGiveTheSameFactors)
{
  const Pattern sorted = Tridiagonal(6, 1);
  const Pattern unsorted = Tridiagonal(6, 0);
  SystemSparseMatrix A(*sorted.structure), B(*unsorted.structure);
  sorted.Fill(A, false);
  unsorted.Fill(B, false);
  ILUPreconditioner a(A), b(B);
  EXPECT_EQ(a.Lower().values, b.Lower().values);
  EXPECT_EQ(a.Upper().values, b.Upper().values);
  EXPECT_EQ(a.Upper().columns, b.Upper().columns);
}

TEST(Preconditioner, RefreshFollowsNewValues)
{
  const Pattern p = Tridiagonal(7);
  SystemSparseMatrix A(*p.structure);
  p.Fill(A, false);
  ILUPreconditioner ilu(A);
  DiagPreconditioner diag(A);
  A.DivideValues(2.0);
  ilu.New_Matrix(A);
  diag.New_Matrix(A);
  ExpectExactInverse(A, ilu);
  std::vector<double> r(7, 1.0), z(7);
  diag.Solve(r.data(), z.data());
  EXPECT_DOUBLE_EQ(z[3], 1.0 / ((4.0 + 1.5) / 2.0));
}

// A refresh reuses where each stored entry went in the sorted rows; over
// rows stored out of order, with values that change, return and stay, then
// the same rows stored in another order, then a pattern of the same counts
// but other columns, every refresh must be the factorisation built afresh,
// to the bit.
TEST(Preconditioner, RefreshOfUnsortedRowsIsAFreshFactorisation)
{
  const int n = 9;
  std::vector<std::pair<int, int>> band, other;
  for (int i = 0; i + 1 < n; ++i)
    band.push_back({i, i + 1});
  for (int i = 0; i + 2 < n; ++i)
    other.push_back({i, i + 2});
  other.push_back({0, n - 1});
  const Pattern p(n, band, 0), reversed(n, {band.rbegin(), band.rend()}, 0), q(n, other, 0);
  SystemSparseMatrix A(*p.structure), B(*p.structure), R(*reversed.structure), C(*q.structure);
  p.Fill(A, false);
  p.Fill(B, false);
  B.DivideValues(3.0);
  reversed.Fill(R, false);
  q.Fill(C, false);
  const auto expectFresh = [&](const ILUPreconditioner& m, const SparseMatrix& matrix) {
    const ILUPreconditioner fresh(matrix);
    EXPECT_EQ(m.Lower().columns, fresh.Lower().columns);
    EXPECT_EQ(m.Upper().columns, fresh.Upper().columns);
    EXPECT_EQ(m.Lower().values, fresh.Lower().values);
    EXPECT_EQ(m.Upper().values, fresh.Upper().values);
    const auto r = Ramp(n);
    std::vector<double> z(n), zFresh(n);
    m.Solve(r.data(), z.data());
    fresh.Solve(r.data(), zFresh.data());
    EXPECT_EQ(z, zFresh);
  };
  ILUPreconditioner ilu(A);
  for (const SparseMatrix* next : {&B, &A, &A, &R, &C, &C}) {
    ilu.New_Matrix(*next);
    expectFresh(ilu, *next);
  }
}

TEST(Preconditioner, IdentityAndDiagonal)
{
  const Pattern p = Tridiagonal(4);
  SystemSparseMatrix A(*p.structure);
  p.Fill(A, true);
  const std::vector<double> r{1.0, -2.0, 3.0, 0.5};
  std::vector<double> z(4);
  IdentityPreconditioner id(A);
  id.Solve(r.data(), z.data());
  EXPECT_EQ(z, r);
  id.TransSolve(r.data(), z.data());
  EXPECT_EQ(z, r);
  DiagPreconditioner d(A);
  d.Solve(r.data(), z.data());
  for (int i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(z[i], r[i] / (4.0 + 0.5 * i));
}

TEST(PreconditionerFatal, Failures)
{
  const Pattern p = Tridiagonal(5);
  SystemSparseMatrix A(*p.structure);
  p.Fill(A, true);
  *A(3, 3) = 0.0;
  EXPECT_FATAL(DiagPreconditioner{A}, 1, "Diagonal preconditioner failure.\nZero detected in element 3\n");

  SparseMatrixStruct noDiagonal(6, 6, 0, 1, 0);
  for (int i = 0; i < 6; ++i)
    if (i != 5)
      noDiagonal.AddPosition(i, i);
  noDiagonal.AddPosition(4, 5);
  noDiagonal.AddPosition(5, 4);
  SymmetricSparseMatrix S(noDiagonal);
  EXPECT_FATAL(ICPreconditioner{S}, 1, "IC Preconditioner: diagonal not found! 5");

  SystemSparseMatrix B(*p.structure);
  p.Fill(B, true);
  DiagPreconditioner diag(B);
  ICPreconditioner ic(B);
  ILUPreconditioner ilu(B);
  const Pattern other = Tridiagonal(6);
  SystemSparseMatrix C(*other.structure);
  other.Fill(C, true);
  EXPECT_FATAL(diag.New_Matrix(C), 1, "Wrong use of DiagPreconditioner::New_Matrix");
  SparseMatrixStruct wider(5, 5, 1, 1, 0);
  for (int i = 0; i + 1 < 5; ++i) {
    wider.AddPosition(i, i + 1);
    wider.AddPosition(i + 1, i);
  }
  wider.AddPosition(0, 4);
  SystemSparseMatrix W(wider);
  EXPECT_FATAL(ic.New_Matrix(W), 1, "Wrong use of ICPreconditioner::New_Matrix");
  EXPECT_FATAL(ilu.New_Matrix(W), 1, "Wrong use of ILUPreconditioner::New_Matrix");
}

}  // namespace
}  // namespace fluvane
