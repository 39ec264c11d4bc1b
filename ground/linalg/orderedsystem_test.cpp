#include "ground/linalg/orderedsystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ground/base/alloc.h"
#include "ground/base/threads.h"
#include "ground/linalg/csr.h"
#include "ground/linalg/gen_solvers.h"
#include "ground/linalg/krylov.h"
#include "ground/linalg/ordering.h"
#include "ground/linalg/preconditioner.h"
#include "ground/linalg/stencil_testing.h"

namespace fluvane {
namespace {

using test::TriangleGrid;
using test::Wave;

// Every entry (i, j) of the ordered pattern joins rows of one range, or a
// part and a separator; parts never meet parts, separators never separators.
TEST(EquationOrder, PartsAndSeparatorsShareNoEntry)
{
  const TriangleGrid g(60);
  const SparseMatrix& A = *g.A;
  for (const int parts : {1, 4, 16}) {
    SCOPED_TRACE(parts);
    const EquationOrder o = OrderEquations(g.n, A.RowPointer(0), A.ColumnIndex(0), parts);
    std::vector<int> seen(g.n, 0);
    for (int k = 0; k < g.n; ++k)
      ++seen[o.oldOf[k]];
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int s) { return s == 1; }));
    for (int k = 0; k < g.n; ++k)
      EXPECT_EQ(o.newOf[o.oldOf[k]], k);
    EXPECT_EQ(o.parts, parts);
    ASSERT_EQ(o.Ranges(), 2 * o.parts - 1);
    std::vector<int> range(g.n);
    for (int r = 0; r < o.Ranges(); ++r)
      for (int k = o.starts[r]; k < o.starts[r + 1]; ++k)
        range[k] = r;
    int bandwidth = 0;
    for (int i = 0; i < g.n; ++i)
      for (int p = *A.RowPointer(i); p < *A.RowPointer(i + 1); ++p) {
        const int a = o.newOf[i], b = o.newOf[*A.ColumnIndex(p)];
        bandwidth = std::max(bandwidth, std::abs(a - b));
        const bool partA = range[a] < o.parts, partB = range[b] < o.parts;
        if (range[a] != range[b]) {
          EXPECT_NE(partA, partB) << "rows " << a << " and " << b;
        }
      }
    // Reverse Cuthill-McKee undoes the shuffle: a band of about two grid lines.
    if (parts == 1) {
      EXPECT_LE(bandwidth, 2 * g.m + 2);
    }
  }
}

// The copy in the internal order multiplies as the matrix does (in its
// own summation order), and its pair of products is the two single ones.
TEST(OrderedSystem, ProductsMatchTheMatrix)
{
  const TriangleGrid g(40);
  OrderedSystem s(*g.A, 4);
  ASSERT_TRUE(s.Usable());
  ASSERT_TRUE(s.Fits(*g.A));
  s.Load(*g.A);
  const std::vector<double> x = Wave(g.n, 0.0), xt = Wave(g.n, 1.0);
  std::vector<double> y(g.n), yt(g.n), ox(g.n), oxt(g.n), oy(g.n), oyt(g.n), both(g.n), bothT(g.n), back(g.n);
  g.A->Multiply(x.data(), y.data());
  g.A->TransMultiply(xt.data(), yt.data());
  s.ToOrder(x.data(), ox.data());
  s.ToOrder(xt.data(), oxt.data());
  s.Matrix().Multiply(ox.data(), oy.data());
  s.Matrix().TransMultiply(oxt.data(), oyt.data());
  s.Matrix().MultiplyBoth(ox.data(), both.data(), oxt.data(), bothT.data());
  EXPECT_EQ(both, oy);
  EXPECT_EQ(bothT, oyt);
  s.FromOrder(oy.data(), back.data());
  for (int i = 0; i < g.n; ++i)
    EXPECT_NEAR(back[i], y[i], 1e-13);
  s.FromOrder(oyt.data(), back.data());
  for (int i = 0; i < g.n; ++i)
    EXPECT_NEAR(back[i], yt[i], 1e-13);
}

// The products read the values in slices of rows padded to the slice's
// longest row: each must be, bit for bit, the row sums of the compressed
// rows in stored order, on grids whose row lengths vary at the boundary and
// whose rows fill neither the last slice nor the last block.
TEST(OrderedSystem, SlicedProductsAreTheRowSumsInStoredOrder)
{
  for (const int m : {37, 50}) {
    SCOPED_TRACE(m);
    const TriangleGrid g(m);
    OrderedSystem s(*g.A, 1);
    ASSERT_TRUE(s.Usable());
    s.Load(*g.A);
    const OrderedMatrix& a = s.Matrix();
    const int* rp = a.StoredRowPointers();
    const int* ci = a.StoredColumnIndices();
    // y_i := sum over row i of v x in stored order.
    const auto rows = [&](const double* v, const std::vector<double>& x) {
      std::vector<double> y(g.n);
      for (int i = 0; i < g.n; ++i) {
        double sum = 0.0;
        for (int p = rp[i]; p < rp[i + 1]; ++p)
          sum += v[p] * x[ci[p]];
        y[i] = sum;
      }
      return y;
    };
    const std::vector<double> x = Wave(g.n, 0.0), xt = Wave(g.n, 1.0), start = Wave(g.n, 2.0);
    // A^T's value on each position: its mirror's value in A.
    std::vector<double> transposed(static_cast<std::size_t>(rp[g.n]));
    for (int i = 0; i < g.n; ++i)
      for (int p = rp[i]; p < rp[i + 1]; ++p)
        for (int q = rp[ci[p]]; q < rp[ci[p] + 1]; ++q)
          if (ci[q] == i)
            transposed[p] = a.StoredValues()[q];
    const std::vector<double> ax = rows(a.StoredValues(), x), atx = rows(transposed.data(), xt);
    std::vector<double> y(g.n), yt(g.n), added = start, subtracted = start;
    a.Multiply(x.data(), y.data());
    EXPECT_EQ(y, ax);
    a.TransMultiply(xt.data(), yt.data());
    EXPECT_EQ(yt, atx);
    a.MultiplyAddTo(x.data(), added.data());
    a.MultiplySubtractFrom(x.data(), subtracted.data());
    for (int i = 0; i < g.n; ++i) {
      EXPECT_EQ(added[i], start[i] + ax[i]);
      EXPECT_EQ(subtracted[i], start[i] - ax[i]);
    }
    std::fill(y.begin(), y.end(), 0.0);
    EXPECT_EQ(a.MultiplyDot(x.data(), y.data()), krylov::Dot(x.data(), ax.data(), g.n));
    EXPECT_EQ(y, ax);
    std::fill(y.begin(), y.end(), 0.0);
    std::fill(yt.begin(), yt.end(), 0.0);
    EXPECT_EQ(a.MultiplyBoth(x.data(), y.data(), xt.data(), yt.data()), krylov::Dot(xt.data(), ax.data(), g.n));
    EXPECT_EQ(y, ax);
    EXPECT_EQ(yt, atx);
  }
}

// Rows of prescribed unknowns (unit rows) may break the symmetry of the
// values; anything else may not.
TEST(OrderedSystem, FindsSymmetryApartFromUnitRows)
{
  struct Case {
    double convection;
    std::vector<int> unitRows;
    bool symmetric;
  };
  for (const Case& c :
       {Case{0.0, {}, true}, Case{0.0, {0, 17, 99}, true}, Case{1.0, {}, false}, Case{1.0, {17}, false}}) {
    SCOPED_TRACE(c.convection);
    const TriangleGrid g(10, c.convection);
    for (const int i : c.unitRows)
      g.A->UnitRow(i);
    OrderedSystem s(*g.A, 1);
    s.Load(*g.A);
    EXPECT_EQ(s.Matrix().SymmetricApartFromUnitRows(), c.symmetric);
    std::vector<double> r(g.n, 1.0), o(g.n);
    for (const int i : c.unitRows)
      r[i] = 0.0;
    s.ToOrder(r.data(), o.data());
    EXPECT_TRUE(s.Matrix().VanishesOnUnitRows(o.data()));
    std::fill(o.begin(), o.end(), 1.0);
    EXPECT_EQ(s.Matrix().VanishesOnUnitRows(o.data()), c.unitRows.empty());
  }
}

// A matrix whose pattern is not symmetric stays in its own order.
TEST(OrderedSystem, UnsymmetricPatternIsNotOrdered)
{
  SparseMatrixStruct structure(3, 3, 1, 1, 0);
  structure.AddPosition(0, 1);
  SystemSparseMatrix A(structure);
  EXPECT_FALSE(OrderedSystem(A, 1).Usable());
}

// The sweeps by ranges, the transposed sweeps by rows and BiCG's pair in one
// pass give the bits of the plain sweeps: the same arithmetic in every row.
// The column-oriented triangular kernels divide by the pivots where the
// sweeps multiply by their reciprocals: the same solve to rounding.
TEST(ILUPreconditioner, SweepsByRangesKeepTheArithmetic)
{
  const TriangleGrid g(60);
  OrderedSystem s(*g.A, 16);
  s.Load(*g.A);
  ILUPreconditioner ranged(s.Matrix(), s.Ranges());
  ILUPreconditioner plain(s.Matrix());
  EXPECT_EQ(ranged.Lower().values, plain.Lower().values);
  EXPECT_EQ(ranged.Upper().values, plain.Upper().values);
  const std::vector<double> r = Wave(g.n, 0.0), rt = Wave(g.n, 2.0);
  std::vector<double> z(g.n), zt(g.n), pz(g.n), pzt(g.n), kernel(rt);
  ranged.SolveBoth(r.data(), z.data(), rt.data(), zt.data());
  plain.Solve(r.data(), pz.data());
  EXPECT_EQ(z, pz);
  ranged.TransSolve(rt.data(), pzt.data());
  EXPECT_EQ(zt, pzt);
  // U^-T then L^-T through the column-oriented triangular kernels.
  const int m = g.n, one = 1, transposed = 1;
  const double alpha = 1.0, beta = 0.0;
  const int upper[3] = {0, 2, 0}, lower[3] = {0, 1, 1};
  const ILUPreconditioner::Part& U = plain.Upper();
  const ILUPreconditioner::Part& L = plain.Lower();
  SparseTriangularSolveRows(&transposed, &m, &one, &one, nullptr, &alpha, upper, U.values.data(), U.columns.data(),
                            U.rowStarts.data(), kernel.data(), &m, &beta, kernel.data(), &m);
  SparseTriangularSolveRows(&transposed, &m, &one, &one, nullptr, &alpha, lower, L.values.data(), L.columns.data(),
                            L.rowStarts.data(), kernel.data(), &m, &beta, kernel.data(), &m);
  double largest = 0.0;
  for (const double v : kernel)
    largest = std::max(largest, std::abs(v));
  for (int i = 0; i < g.n; ++i)
    EXPECT_NEAR(zt[i], kernel[i], 1e-13 * largest) << i;
}

class OrderedSolves : public testing::Test {
 protected:
  void SetUp() override { AllocInit(1 << 22); }
  void TearDown() override
  {
    AllocReset();
    SetThreadCount(threads_);
  }
  int threads_ = ThreadCount();
};

// A preconditioner's solves, not declared symmetric: BiCG runs both of its
// sequences with it.
class TwoSided : public Preconditioner {
 public:
  explicit TwoSided(const Preconditioner& m) : Preconditioner(m.Dimension()), m_(m) {}
  void Solve(const double* r, double* z) const override { m_.Solve(r, z); }
  void TransSolve(const double* r, double* z) const override { m_.TransSolve(r, z); }
  void SolveBoth(const double* r, double* z, const double* rt, double* zt) const override
  {
    m_.SolveBoth(r, z, rt, zt);
  }
  void New_Matrix(const SparseMatrix&) override {}

 private:
  const Preconditioner& m_;
};

// On a symmetric system whose prescribed unknowns already hold their values
// BiCG's shadow sequence is its primal one: run as one sequence it needs the
// iterations the two sequences need and reaches the same solution.
TEST_F(OrderedSolves, BiCGOnOneSequenceWhereTheShadowIsPrimal)
{
  const TriangleGrid g(40, 0.0);
  const std::vector<int> fixed = {3, 250, 1599};
  for (const int i : fixed)
    g.A->UnitRow(i);
  OrderedSystem s(*g.A, 1);
  s.Load(*g.A);
  ASSERT_TRUE(s.Matrix().SymmetricApartFromUnitRows());
  std::vector<double> b = Wave(g.n, 0.5), start(g.n, 0.0);
  for (const int i : fixed)
    start[i] = b[i];
  std::vector<double> ob(g.n), ostart(g.n);
  s.ToOrder(b.data(), ob.data());
  s.ToOrder(start.data(), ostart.data());
  const ILUPreconditioner ilu(s.Matrix());
  const TwoSided twoSided(ilu);
  std::vector<std::vector<double>> x;
  std::vector<int> counts;
  for (const Preconditioner* M :
       {static_cast<const Preconditioner*>(&ilu), static_cast<const Preconditioner*>(&twoSided)}) {
    x.push_back(ostart);
    int count = 300;
    double tol = 1e-12, tol2 = 0.01;
    ASSERT_EQ(SolveBiCG(s.Matrix(), x.back().data(), ob.data(), *M, count, tol, tol2, nullptr), SolveResult::Converged);
    counts.push_back(count);
    AllocReset();
  }
  EXPECT_NEAR(counts[0], counts[1], 1);
  for (int i = 0; i < g.n; ++i)
    EXPECT_NEAR(x[0][i], x[1][i], 1e-10);
  std::vector<double> back(g.n);
  s.FromOrder(x[0].data(), back.data());
  for (const int i : fixed)
    EXPECT_EQ(back[i], b[i]);
  // Which of the two ran: the starting residual vanishes on the unit rows.
  std::vector<double> r(g.n);
  s.Matrix().Multiply(ostart.data(), r.data());
  for (int i = 0; i < g.n; ++i)
    r[i] = ob[i] - r[i];
  EXPECT_TRUE(krylov::ShadowIsPrimal(s.Matrix(), ilu, r.data()));
  EXPECT_FALSE(krylov::ShadowIsPrimal(s.Matrix(), twoSided, r.data()));
  EXPECT_FALSE(krylov::ShadowIsPrimal(s.Matrix(), ilu, ob.data()));
}

}  // namespace
}  // namespace fluvane
