/*
 * Checks the sparse matrices against results worked out by hand or against a dense copy. A test
 * puts its positions into a SparseMatrixStruct first and then builds matrices on it. The matrices
 * never own the structure, so it has to outlive them. The general matrix stores the full pattern
 * and the symmetric one its upper triangle, so both can sit on one structure and be compared value
 * by value. The random cases use fixed seeds and fill the matrices from the dense copy. Sums taken
 * in another order are compared within a tolerance, while the thread and flux tests also demand
 * exact equality.
 */
#include "ground/linalg/sparsematrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "ground/base/bitvec.h"
#include "ground/base/intvec.h"
#include "ground/base/reavec.h"
#include "ground/base/threads.h"
#include "ground/linalg/matrix.h"
#include "testing/fatal.h"

namespace fluvane {
namespace {

// A symmetric random pattern of n nodes with a diagonally dominant
// symmetric matrix on it, held densely for reference.
struct Fixture {
  int n;
  std::unique_ptr<SparseMatrixStruct> structure;
  // Row by row: entry (i, j) sits at i * n + j, so with n = 5 entry (2, 3) is element 13. A zero
  // off the diagonal stands for a position the pattern does not hold.
  std::vector<double> dense;
  double& at(int i, int j) { return dense[i * n + j]; }

  explicit Fixture(int size, unsigned seed = 5, int diagonalFirst = 1, int sorted = 1) : n(size), dense(size * size)
  {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    structure = std::make_unique<SparseMatrixStruct>(n, n, diagonalFirst, sorted, 0);
    // The inner loop meets each pair once, and about one pair in three gets both positions and one
    // shared value. Pattern and values draw from the same generator, so an extra or moved draw
    // changes everything after it.
    for (int i = 0; i < n; ++i) {
      structure->AddPosition(i, i);
      for (int j = 0; j < i; ++j)
        if (gen() % 3 == 0) {
          structure->AddPosition(i, j);
          structure->AddPosition(j, i);
          at(i, j) = at(j, i) = u(gen);
        }
      at(i, i) = 4.0 + i;
    }
  }
  // Offers both triangles to either kind of matrix. The symmetric one turns away entries below the
  // diagonal, so no value is counted twice. Zeros off the diagonal are skipped because addValue
  // ends the program on a position that is absent.
  template <class M>
  void Fill(M& m)
  {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (at(i, j) != 0.0 || i == j)
          m.addValue(i, j, at(i, j));
  }
  std::vector<double> Product(const std::vector<double>& x, bool transposed = false)
  {
    std::vector<double> y(n, 0.0);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        y[i] += (transposed ? at(j, i) : at(i, j)) * x[j];
    return y;
  }
};

// A vector that is not constant: it climbs from 1 to 2.56 at i = 12 and 13 and then falls, so
// entries taken from the wrong column tend to show in a product.
std::vector<double> Ramp(int n)
{
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i)
    x[i] = 1.0 + 0.25 * i - 0.01 * i * i;
  return x;
}

void ExpectNear(const std::vector<double>& a, const std::vector<double>& b, double tol = 1e-12)
{
  // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test runs
  // on.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    EXPECT_NEAR(a[i], b[i], tol) << "entry " << i;
}

// A system and a symmetric matrix holding the same values on one structure
// give the same products and sweeps, and both match the dense matrix.
TEST(SparseMatrix, SystemAndSymmetricAgreeOnOneStructure)
{
  // The four layouts change the order of the entries within a row, and with it the order of the
  // sums, hence the comparison within a tolerance.
  for (int diagonalFirst = 0; diagonalFirst <= 1; ++diagonalFirst)
    for (int sorted = 0; sorted <= 1; ++sorted) {
      Fixture f(17, 11, diagonalFirst, sorted);
      SystemSparseMatrix A(*f.structure);
      SymmetricSparseMatrix S(*f.structure);
      f.Fill(A);
      f.Fill(S);
      const auto x = Ramp(f.n);
      const auto expected = f.Product(x);
      std::vector<double> ya(f.n), ys(f.n);
      A.Multiply(x.data(), ya.data());
      S.Multiply(x.data(), ys.data());
      ExpectNear(ya, expected);
      ExpectNear(ys, expected);
      // The dense matrix is symmetric, so the transposed product must equal the plain one. The
      // output still holds the previous product, so a transposed product that added to it would
      // give twice the expected values.
      A.TransMultiply(x.data(), ya.data());
      S.TransMultiply(x.data(), ys.data());
      ExpectNear(ya, expected);
      ExpectNear(ys, expected);

      // Starting from 1 instead of 0 tells adding from overwriting. Subtracting the same product
      // afterwards must lead back to 1.
      std::vector<double> acc(f.n, 1.0), accS(f.n, 1.0);
      A.MultiplyAddTo(x.data(), acc.data());
      S.MultiplyAddTo(x.data(), accS.data());
      for (int i = 0; i < f.n; ++i)
        EXPECT_NEAR(acc[i], 1.0 + expected[i], 1e-12);
      ExpectNear(accS, acc);
      A.MultiplySubtractFrom(x.data(), acc.data());
      S.MultiplySubtractFrom(x.data(), accS.data());
      ExpectNear(acc, std::vector<double>(f.n, 1.0));
      ExpectNear(accS, acc);

      A.OffDiagonalMultiply(x.data(), ya.data());
      S.OffDiagonalMultiply(x.data(), ys.data());
      for (int i = 0; i < f.n; ++i)
        EXPECT_NEAR(ya[i], expected[i] - f.at(i, i) * x[i], 1e-12);
      ExpectNear(ys, ya);

      A.RowSums(ya.data());
      S.RowSums(ys.data());
      ExpectNear(ys, ya);
      // A row sum is the product with a vector of ones, which gives the dense reference.
      ExpectNear(ya, f.Product(std::vector<double>(f.n, 1.0)));

      auto ga = x, gs = x;
      A.GaussSeidelForward(ga.data(), expected.data());
      S.GaussSeidelForward(gs.data(), expected.data());
      A.GaussSeidelBackward(ga.data(), expected.data());
      S.GaussSeidelBackward(gs.data(), expected.data());
      ExpectNear(gs, ga);
      ExpectNear(ga, x);  // x solves A x = A x: the sweeps keep it

      // The full view of both presents every position with the same value.
      for (int k = 0; k < f.structure->Entries(); ++k)
        EXPECT_EQ(*A.Value(k), *S.Value(k));
    }
}

// The products that add into y[column] row by row (A^T x, the mirrored
// triangle of a symmetric matrix) run column by column on several threads:
// the same sums in the same order, so the same bits as on one thread, with
// the diagonal first or among its row.
TEST(SparseMatrix, ScatterProductsAreTheSameOnOneAndTwoThreads)
{
  // Has to be large: the pass over the columns is taken only with several threads and enough
  // columns for them. With a small n both runs would take the pass over the rows and the
  // comparison would show nothing.
  const int n = 8 * kBlockLength + 77;
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int threads = ThreadCount();
  for (int diagonalFirst = 0; diagonalFirst <= 1; ++diagonalFirst) {
    SparseMatrixStruct structure(n, n, diagonalFirst, 1, 0);
    // Besides the diagonal and the next node, each row reaches far columns, so distant rows add
    // into the same y[column]. Pairs can repeat (i = 0 gives j = 0 twice), so AddPosition has to
    // accept a position it already holds.
    for (int i = 0; i < n; ++i)
      for (const int j : {i, (i * 7 + 3) % n, (i + 1) % n, (i * 131) % n}) {
        structure.AddPosition(i, j);
        structure.AddPosition(j, i);
      }
    SystemSparseMatrix general(structure);
    SymmetricSparseMatrix symmetric(structure);
    // Each stored position gets its own value, so this matrix is not symmetric and its transposed
    // product differs from the plain one.
    for (int k = 0; k < general.StoredCount(); ++k)
      general.StoredValues()[k] = u(gen);
    for (int k = 0; k < symmetric.StoredCount(); ++k)
      symmetric.StoredValues()[k] = u(gen);
    ReaVec x(static_cast<std::uint32_t>(n)), w(x);
    for (int i = 0; i < n; ++i) {
      x.Data()[i] = u(gen);
      w.Data()[i] = u(gen);
    }
    // One list for each team size, at team - 1. The index k reported on failure follows the order
    // of the calls below: 0 is the transposed product, 1 the transposed add and subtract, 2 the
    // weighted one, 3 the symmetric pair.
    std::vector<std::vector<double>> results[2];
    for (const int team : {1, 2}) {
      SetThreadCount(team);
      std::vector<std::vector<double>>& r = results[team - 1];
      ReaVec y(w);
      general.TransMultiply(x, y);
      r.emplace_back(y.begin(), y.end());
      y = w;
      general.TransMultiplyAdd(x, y);
      symmetric.TransMultiplySub(x, y);
      r.emplace_back(y.begin(), y.end());
      y = w;
      general.TransMultiplyWeighted(x, w, y);
      r.emplace_back(y.begin(), y.end());
      y = w;
      symmetric.MultiplyAddTo(x, y);
      symmetric.MultiplySubtractFrom(w, y);
      r.emplace_back(y.begin(), y.end());
    }
    // Put back before the ASSERT, which would leave the test early and pass the changed thread
    // count on to later tests.
    SetThreadCount(threads);
    ASSERT_EQ(results[0].size(), results[1].size());
    // Exact comparison on purpose: floating-point addition depends on its order, and a tolerance
    // would hide terms added in a different one.
    for (std::size_t k = 0; k < results[0].size(); ++k)
      EXPECT_TRUE(results[0][k] == results[1][k]) << "product " << k << ", diagonal first " << diagonalFirst;
  }
}

TEST(SparseMatrix, SymmetricStoresTheUpperTriangle)
{
  // With the diagonal first the structure holds the diagonal positions from the start, so only (0,
  // 1) and (1, 0) are added. The upper triangle then has 3 entries.
  SparseMatrixStruct s(2, 2, 1, 1, 0);
  s.AddPosition(0, 1);
  s.AddPosition(1, 0);
  SymmetricSparseMatrix S(s);
  // The position exists in the structure but lies below the diagonal: the call returns -1 and the
  // 9 is dropped. Reading (1, 0) later gives the 1 stored at (0, 1).
  EXPECT_EQ(S.addValue(1, 0, 9.0), -1);
  EXPECT_EQ(S.addValue(0, 1, 1.0), 1);
  S.addValue(0, 0, 4.0);
  S.addValue(1, 1, 3.0);
  EXPECT_EQ(*S(1, 0), 1.0);
  EXPECT_EQ(S.StoredCount(), 3);
  const double x[2] = {1.0, 1.0};
  double y[2];
  // The matrix is {4 1; 1 3}, so ones give 4 + 1 = 5 and 1 + 3 = 4. The second row gets its 1 only
  // through the mirrored entry.
  S.Multiply(x, y);
  EXPECT_EQ(y[0], 5.0);
  EXPECT_EQ(y[1], 4.0);
  S.RowSums(y);
  EXPECT_EQ(y[0], 5.0);
  EXPECT_EQ(y[1], 4.0);
  EXPECT_EQ(S.AddEntry(1, 0, 2.0), -1);

  SystemSparseMatrix A(s);
  A.CopyValuesMapped(S);
  EXPECT_EQ(*A(1, 0), 1.0);
  EXPECT_EQ(*A(0, 1), 1.0);
  A.AddValuesMapped(S);
  EXPECT_EQ(*A(1, 1), 6.0);
  // Overwrites instead of adding: (0, 0) held 4 + 4 = 8 and becomes 3 x 4 = 12.
  A.SetScaledMapped(S, 3.0);
  EXPECT_EQ(*A(0, 0), 12.0);
}

// The diffusion operator of a nodal coefficient x on a Laplacian L (rows
// summing to 0): a uniform x gives x L to the last bit; a varying one keeps
// the operator symmetric with each flux weighted by 0.5 (x_i + x_j), so that
// its columns sum to 0 as well (nothing is created between two nodes), as
// the row-scaled x_i L_ij does not.
TEST(SparseMatrix, FluxMeanDiffusionIsConservative)
{
  Fixture f(9);
  for (int i = 0; i < f.n; ++i) {
    // Cleared first, as the fixture left 4 + i here. The diagonal then becomes minus the sum of
    // the row's other entries, and this must be done before Fill copies the values.
    f.at(i, i) = 0.0;
    for (int j = 0; j < f.n; ++j)
      if (j != i)
        f.at(i, i) -= f.at(i, j);
  }
  SymmetricSparseMatrix L(*f.structure);
  f.Fill(L);
  ReaVec uniform(static_cast<std::uint32_t>(f.n), 2.5), varying(static_cast<std::uint32_t>(f.n));
  for (int i = 0; i < f.n; ++i)
    varying.Data()[i] = 1.0 + 0.5 * i;
  SystemSparseMatrix a(*f.structure), b(*f.structure);
  a.Zero();
  b.Zero();
  a.AddFluxMeanMapped(uniform, L);
  b.AddScaledRowsMapped(uniform, L);
  for (int i = 0; i < f.n; ++i)
    for (int j = 0; j < f.n; ++j)
      if (f.at(i, j) != 0.0) {
        EXPECT_EQ(*a(i, j), *b(i, j)) << i << " " << j;
      }
  a.Zero();
  b.Zero();
  a.AddFluxMeanMapped(varying, L);
  b.AddScaledRowsMapped(varying, L);
  double rowScaledLoss = 0.0;
  for (int j = 0; j < f.n; ++j) {
    double column = 0.0, rowScaled = 0.0;
    for (int i = 0; i < f.n; ++i)
      if (f.at(i, j) != 0.0) {
        column += *a(i, j);
        rowScaled += *b(i, j);
        // The diagonal is left out because it is not x_i L_ii when x varies: it holds minus the
        // sum of the fluxes, which the column sum checks. For nodes 2 and 4, x is 2 and 3, so
        // their entry is 2.5 L.
        if (i != j) {
          EXPECT_DOUBLE_EQ(*a(i, j), 0.5 * (varying.Data()[i] + varying.Data()[j]) * f.at(i, j));
        }
      }
    EXPECT_NEAR(column, 0.0, 1e-12) << "column " << j;
    // Keeps the largest loss over the columns, since row scaling may happen to balance in a single
    // column. It shows that the data can tell the two operators apart.
    rowScaledLoss = std::max(rowScaledLoss, std::fabs(rowScaled));
  }
  EXPECT_GT(rowScaledLoss, 0.1);
  // L stored on the full pattern gives the same entries.
  SystemSparseMatrix full(*f.structure), c(*f.structure);
  full.CopyValuesMapped(L);
  c.Zero();
  c.AddFluxMean(varying, full);
  for (int i = 0; i < f.n; ++i)
    for (int j = 0; j < f.n; ++j)
      if (f.at(i, j) != 0.0) {
        EXPECT_EQ(*c(i, j), *a(i, j)) << i << " " << j;
      }
}

TEST(SparseMatrix, AssemblyThroughRememberedPosition)
{
  Fixture f(6);
  SystemSparseMatrix A(*f.structure);
  SymmetricSparseMatrix S(*f.structure);
  for (int i = 0; i < f.n; ++i)
    for (int j = 0; j < f.n; ++j)
      if (f.at(i, j) != 0.0) {
        // Looks the position up once and leaves it remembered in the structure. Both AddAtLast
        // calls use it, so no other look-up on this structure may come between.
        f.structure->Position(i, j);
        A.AddAtLast(f.at(i, j));
        S.AddAtLast(f.at(i, j));  // entries below the diagonal add nothing
      }
  for (int i = 0; i < f.n; ++i)
    for (int j = 0; j < f.n; ++j)
      if (f.at(i, j) != 0.0) {
        EXPECT_EQ(*A(i, j), f.at(i, j));
        EXPECT_EQ(*S(i, j), f.at(i, j));
      }
}

// The element {1 2; 3 4} on global nodes 2 and 0 of a full 3 x 3 pattern.
struct TwoNodeElement {
  TwoNodeElement() : s(3, 3, 1, 1, 0), index(2), local(2, 2)
  {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        s.AddPosition(i, j);
    // Local numbers start at 1 and global nodes at 0, so local(1, 2) belongs to the global entry
    // (2, 0).
    index[1] = 2;
    index[2] = 0;
    local(1, 1) = 1.0;
    local(1, 2) = 2.0;
    local(2, 1) = 3.0;
    local(2, 2) = 4.0;
  }
  SparseMatrixStruct s;
  IntVec index;
  Matrix local;
};

TEST(SparseMatrix, AssembleElementMatrix)
{
  TwoNodeElement e;
  SystemSparseMatrix A(e.s);
  A.Assemble(e.index, e.local);
  // The second pass must add to the first: each entry doubles, and the sum is 2 x (1 + 2 + 3 + 4)
  // = 20.
  A.Assemble(e.index, e.local);
  EXPECT_EQ(*A(2, 2), 2.0);
  EXPECT_EQ(*A(2, 0), 4.0);
  EXPECT_EQ(*A(0, 2), 6.0);
  EXPECT_EQ(*A(0, 0), 8.0);
  EXPECT_EQ(A.SumValues(), 20.0);
}

// The symmetric matrix keeps the upper triangle of the element; an element
// naming a node twice adds both entries into the one position.
TEST(SparseMatrix, AssembleUpperTriangleAndRepeatedNodes)
{
  TwoNodeElement e;
  SymmetricSparseMatrix S(e.s);
  S.Assemble(e.index, e.local);
  EXPECT_EQ(*S(2, 2), 1.0);
  EXPECT_EQ(*S(0, 2), 3.0);
  EXPECT_EQ(*S(0, 0), 4.0);
  // Only the stored triangle is summed: 1 + 3 + 4 = 8. The element's 2 falls on (2, 0), below the
  // diagonal, and is dropped.
  EXPECT_EQ(S.SumValues(), 8.0);
  SystemSparseMatrix A(e.s);
  // Both local nodes now name global node 2, so all four entries meet at (2, 2): 1 + 2 + 3 + 4 =
  // 10.
  e.index[2] = 2;
  A.Assemble(e.index, e.local);
  EXPECT_EQ(*A(2, 2), 10.0);
  EXPECT_EQ(A.SumValues(), 10.0);
}

TEST(SparseMatrix, DiagonalOperations)
{
  SparseMatrixStruct s(2, 2, 1, 1, 0);
  s.AddPosition(0, 1);
  SystemSparseMatrix A(s);
  A.addValue(0, 0, 4.0);
  A.addValue(1, 1, 9.0);
  A.addValue(0, 1, 2.0);
  // The expected 6 is the square root of 4 x 9; an arithmetic mean would give 6.5.
  EXPECT_DOUBLE_EQ(A.DiagonalScale(), 6.0);
  ReaVec v(2, 0.0);
  A.GetDiagonal(v, 0);
  EXPECT_EQ(v.Data()[0], 4.0);
  EXPECT_EQ(v.Data()[1], 9.0);
  A.AddDiagonal(v);
  EXPECT_EQ(*A(1, 1), 18.0);
  // Returns the row's diagonal, 4 + 4 = 8 after AddDiagonal, and leaves it unscaled, while the
  // entry at (0, 1) goes from 2 to 1.
  EXPECT_EQ(A.ScaleRowOffDiagonal(0, 0.5), 8.0);
  EXPECT_EQ(*A(0, 1), 1.0);
  // With clear set, the diagonal is zeroed in the matrix once it has been read. The scale of a
  // zero diagonal is then 1, not 0.
  A.GetDiagonal(v, 1);
  EXPECT_EQ(*A(0, 0), 0.0);
  EXPECT_DOUBLE_EQ(A.DiagonalScale(), 1.0);
}

TEST(SparseMatrix, FixValueAndElimination)
{
  Fixture f(5);
  SystemSparseMatrix A(*f.structure);
  f.Fill(A);
  ReaVec b(5, 1.0);
  A.FixValue(2, 7.0, b);
  EXPECT_EQ(b.Data()[2], 7.0);
  for (int p = *A.RowPointer(2); p < *A.RowPointer(3); ++p)
    EXPECT_EQ(*A.Value(p), *A.ColumnIndex(p) == 2 ? 1.0 : 0.0);

  SystemSparseMatrix E(*f.structure);
  f.Fill(E);
  ReaVec c(5, 1.0);
  // The known value moves to the right-hand side: each other row j loses 2 x a(j, 3). Where a(j,
  // 3) is 0 the right-hand side stays 1.
  E.FixValueEliminate(3, 2.0, c);
  for (int j = 0; j < 5; ++j) {
    if (j != 3) {
      EXPECT_DOUBLE_EQ(c.Data()[j], 1.0 - 2.0 * f.at(j, 3));
    }
  }
  EXPECT_EQ(c.Data()[3], 2.0);
}

TEST(SparseMatrix, RowMeansAndNeighbourValues)
{
  SparseMatrixStruct s(3, 3, 1, 1, 0);
  s.AddPosition(0, 1);
  s.AddPosition(0, 2);
  SystemSparseMatrix A(s);
  A.addValue(0, 0, 2.0);
  A.addValue(0, 1, 1.0);
  A.addValue(0, 2, 1.0);
  ReaVec x(3, 0.0);
  x.Data()[0] = 1.0;
  x.Data()[1] = 4.0;
  x.Data()[2] = -2.0;
  EXPECT_NEAR(A.RowWeightedMean(0, x), (2.0 + 4.0 - 2.0) / 4.0, 1e-12);
  EXPECT_NEAR(A.NeighbourWeightedMean(0, x), 1.0, 1e-12);
  // The weights are the inverse entries 1/2, 1 and 1, so the sum is 0.5 x 1 + 4 - 2 over a total
  // weight of 2.5.
  EXPECT_NEAR(A.RowHarmonicMean(0, x), (0.5 + 4.0 - 2.0) / 2.5, 1e-12);
  // x_0 = 1 already lies between its neighbours' values -2 and 4 and comes back unchanged.
  EXPECT_EQ(A.ClampToNeighbours(0, x), 1.0);
  EXPECT_EQ(A.NearestNeighbourValue(0, x), -2.0);  // |-3| = |3|: the later column wins
  EXPECT_EQ(A.RowProduct(0, x), 4.0);
  // Row 1 holds only its diagonal. Without a neighbour the result is -1e100 and not x_1 = 4, so
  // callers have to expect that value.
  EXPECT_EQ(A.ClampToNeighbours(1, x), -1e100);
}

// Compaction gives the matrix its own pattern: the structure and another
// matrix on it are not touched, and products stay right.
TEST(SparseMatrix, CompactionKeepsTheSharedPattern)
{
  SparseMatrixStruct s(1, 3, 0, 1, 0);
  for (int c = 0; c < 3; ++c)
    s.AddPosition(0, c);
  SystemSparseMatrix A(s), B(s);
  A.addValue(0, 0, 0.1);
  A.addValue(0, 1, 2.0);
  A.addValue(0, 2, -0.7);
  B.addValue(0, 2, 5.0);
  // The threshold applies to the magnitude: 0.1 goes, -0.7 stays. The entry at (0, 0) gets no
  // exception for being on the diagonal.
  A.DropSmall(0.5);
  EXPECT_EQ(A.RowLength(0), 2);
  EXPECT_EQ(A.StoredCount(), 2);
  EXPECT_EQ(A.RowColumns(0)[0], 1);
  EXPECT_EQ(A.RowValues(0)[1], -0.7);
  EXPECT_EQ(s.RowLength(0), 3);
  EXPECT_EQ(B.RowLength(0), 3);
  EXPECT_EQ(*B(0, 2), 5.0);
  const double x[3] = {1.0, 2.0, 3.0};
  double y[1];
  A.Multiply(x, y);
  EXPECT_NEAR(y[0], 4.0 - 2.1, 1e-12);
}

TEST(SparseMatrix, SymmetricCompactionRebuildsTheFullView)
{
  Fixture f(12, 3);
  SymmetricSparseMatrix S(*f.structure);
  f.Fill(S);
  *S(0, 0) = 1e-3;  // dropped with the small off-diagonal values
  f.at(0, 0) = 0.0;
  // Applies the same cut to the dense copy, in both triangles. The remaining diagonal entries are
  // 5 or more and stay.
  for (int i = 0; i < f.n; ++i)
    for (int j = 0; j < f.n; ++j)
      if (std::fabs(f.at(i, j)) < 0.3)
        f.at(i, j) = 0.0;
  S.DropSmall(0.3);
  const auto x = Ramp(f.n);
  std::vector<double> y(f.n), t(f.n);
  S.Multiply(x.data(), y.data());
  ExpectNear(y, f.Product(x));
  // Row 0 has lost its diagonal, so this product must not take the row's first entry for one. With
  // f.at(0, 0) = 0 both products agree there.
  S.OffDiagonalMultiply(x.data(), t.data());
  for (int i = 0; i < f.n; ++i)
    EXPECT_NEAR(t[i], y[i] - f.at(i, i) * x[i], 1e-12);
}

TEST(SparseMatrix, SortRowsCarriesValues)
{
  // Unsorted, so the row keeps the order of adding, 3, 0, 2. The structure must still show 3 first
  // after the matrix has sorted its own copy.
  SparseMatrixStruct s(1, 4, 0, 0, 0);
  for (int c : {3, 0, 2})
    s.AddPosition(0, c);
  SystemSparseMatrix A(s);
  A.addValue(0, 3, 30.0);
  A.addValue(0, 0, 1.0);
  A.addValue(0, 2, 20.0);
  A.SortRows();
  EXPECT_EQ(std::vector<int>(A.RowColumns(0), A.RowColumns(0) + 3), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(std::vector<double>(A.RowValues(0), A.RowValues(0) + 3), (std::vector<double>{1.0, 20.0, 30.0}));
  EXPECT_EQ(s.RowColumns(0)[0], 3);
  EXPECT_EQ(*A(0, 2), 20.0);
}

TEST(SparseMatrix, PrintRow)
{
  SparseMatrixStruct s(2, 2, 1, 1, 0);
  s.AddPosition(1, 0);
  s.AddPosition(0, 1);
  SystemSparseMatrix A(s);
  A.addValue(1, 1, 2.0);
  A.addValue(1, 0, 3.0);
  std::ostringstream out;
  A.PrintRow(out, 1);
  // Printed numbers start at 1, so row 1 appears as 2. The diagonal comes first because the
  // structure stores it first, although (1, 0) was added explicitly.
  EXPECT_EQ(out.str(), "\nSparseMatrix row 2;\n(2,2)\t2\n(2,1)\t3\n");
  ReaVec x(2, 1.0);
  std::ostringstream product;
  A.PrintRowProduct(product, 1, x);
  EXPECT_EQ(product.str(), "\nSparseMatrix row 2;\n(2,2)\t2 x 1\n(2,1)\t3 x 1\nResult row x vector = 5\n");
}

TEST(SparseMatrixFatal, Failures)
{
  SparseMatrixStruct s(2, 2, 1, 1, 0);
  SystemSparseMatrix A(s);
  SymmetricSparseMatrix S(s);
  // The expected texts are patterns, hence the escaped brackets, and must match the message letter
  // for letter, its spelling included.
  EXPECT_FATAL(A.AddEntry(1, 0, 1.0), 1, "Wrong Row 1 definition: Row lenght 1");
  EXPECT_FATAL(A.addValue(0, 1, 1.0), 1, "SystemSparseMatrix addValue\\(0,1\\) error. Element not found.");
  // The message shows the entry as looked up: (1, 0) is mirrored to (0, 1) and printed counting
  // from 1, giving (1,2). The addValue messages count from 0.
  EXPECT_FATAL(S(1, 0), 1, "SymmetricSparseMatrix operator\\(1,2\\) error. Element not found.");
  EXPECT_FATAL(S.addValue(0, 1, 1.0), 1, "SymmetricSparseMatrix addValue\\(0,1\\) error. Element not found.");
}

}  // namespace
}  // namespace fluvane
