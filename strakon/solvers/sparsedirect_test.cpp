#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ground/base/threads.h"
#include "strakon/solvers/models_testing.h"
#include "strakon/solvers/nesteddissection.h"
#include "strakon/solvers/skymatriu.h"
#include "strakon/solvers/sparsedirect.h"

namespace strakon {
namespace {

// The 7-point Laplacian on an nx x ny x nz grid of spacing h, one degree
// per point numbered x fastest, the boundary points prescribed to
// u = x^2 + y^2 + z^2. The difference formula is exact for a quadratic:
// 6 u_p - sum of the six neighbours = -6 h^2, so the discrete solution is u
// itself at every point.
struct GridLaplacian {
  int32_t nx, ny, nz;
  double h = 0.1;

  int32_t Equations() const { return nx * ny * nz; }
  int32_t Degree(int32_t i, int32_t j, int32_t k) const { return 1 + i + nx * (j + ny * k); }
  double Exact(int32_t i, int32_t j, int32_t k) const { return h * h * (i * i + j * j + k * k); }
  bool Boundary(int32_t i, int32_t j, int32_t k) const
  {
    return i == 0 || j == 0 || k == 0 || i == nx - 1 || j == ny - 1 || k == nz - 1;
  }

  template <class F>
  void ForPoints(F f) const
  {
    for (int32_t k = 0; k < nz; ++k)
      for (int32_t j = 0; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i)
          f(i, j, k);
  }

  // Assembles and constrains s; returns the right-hand side.
  ReaVec Build(LinearSolver& s) const
  {
    const auto links = [&](auto f) {
      ForPoints([&](int32_t i, int32_t j, int32_t k) {
        if (i + 1 < nx)
          f(Degree(i, j, k), Degree(i + 1, j, k));
        if (j + 1 < ny)
          f(Degree(i, j, k), Degree(i, j + 1, k));
        if (k + 1 < nz)
          f(Degree(i, j, k), Degree(i, j, k + 1));
      });
    };
    links([&s](int32_t a, int32_t b) { s.ConnectDegrees(a, b); });
    s.AllocMatrix();
    Matriu link(2, 2);
    link(1, 1) = link(2, 2) = 1.0;
    link(1, 2) = link(2, 1) = -1.0;
    links([&](int32_t a, int32_t b) {
      s.AddSubMatriu(a, a, link, 1, 1, 1, 1);
      s.AddSubMatriu(b, b, link, 2, 2, 2, 2);
      s.AddSubMatriu(a, b, link, 1, 2, 1, 2);
    });
    ReaVec b(Equations());
    b = 0.0;
    ForPoints([&](int32_t i, int32_t j, int32_t k) {
      if (!Boundary(i, j, k))
        b[Degree(i, j, k) - 1] = -6.0 * h * h;
    });
    ForPoints([&](int32_t i, int32_t j, int32_t k) {
      if (Boundary(i, j, k))
        s.EnterPrescribedValue(Degree(i, j, k), Exact(i, j, k), b);
    });
    return b;
  }
};

// The exact discrete solution of a 3D Laplacian whose separators span
// several dense panels, on one thread and on four with identical bits; on
// the larger grid the top fronts are zeroed, extended, factorised and copied
// out by the whole team.
TEST(SparseDirectSolver, SolvesTheGridLaplacianExactlyAndAlikeOnAnyThreadCount)
{
  for (const GridLaplacian grid : {GridLaplacian{18, 17, 16}, GridLaplacian{25, 24, 23}}) {
    std::vector<ReaVec> solutions;
    const int threads = fluvane::ThreadCount();
    for (int count : {1, 4}) {
      fluvane::SetThreadCount(count);
      SparseDirectSolver s(grid.Equations());
      ReaVec b = grid.Build(s);
      ASSERT_EQ(s.Solve(b, nullptr), 0);
      solutions.push_back(b);
    }
    fluvane::SetThreadCount(threads);
    grid.ForPoints([&](int32_t i, int32_t j, int32_t k) {
      const int32_t d = grid.Degree(i, j, k) - 1;
      EXPECT_NEAR(solutions[0][d], grid.Exact(i, j, k), 1e-12) << d;
      EXPECT_EQ(solutions[1][d], solutions[0][d]) << d;
    });
  }
}

// The subspace iteration's block solve: the grid's right-hand side in the
// first of 18 vectors gives the exact solution, and every vector comes out
// with the same bits on one thread and on four (subtrees swept by separate
// tasks, the top separators' rows and columns shared in chunks).
TEST(SparseDirectSolver, BlockSolveAlikeOnAnyThreadCount)
{
  const GridLaplacian grid{18, 17, 16};
  const int32_t n = grid.Equations();
  const int32_t width = 18;
  SparseDirectSolver s(n);
  const ReaVec b = grid.Build(s);
  ASSERT_EQ(s.FactorLDLt(nullptr), 0);
  std::vector<double> given(static_cast<std::size_t>(n) * width);
  for (int32_t d = 0; d < n; ++d) {
    given[static_cast<std::size_t>(d) * width] = b[d];
    for (int32_t v = 1; v < width; ++v)
      given[static_cast<std::size_t>(d) * width + v] = std::cos(0.37 * d + v);
  }
  std::vector<std::vector<double>> solved;
  const int threads = fluvane::ThreadCount();
  for (int count : {1, 4}) {
    fluvane::SetThreadCount(count);
    solved.push_back(given);
    s.SolveBlock(solved.back().data(), width);
  }
  fluvane::SetThreadCount(threads);
  grid.ForPoints([&](int32_t i, int32_t j, int32_t k) {
    const int32_t d = grid.Degree(i, j, k) - 1;
    EXPECT_NEAR(solved[0][static_cast<std::size_t>(d) * width], grid.Exact(i, j, k), 1e-12) << d;
  });
  for (std::size_t e = 0; e < given.size(); ++e)
    ASSERT_EQ(solved[1][e], solved[0][e]) << e;
}

struct Outcome {
  ReaVec u;
  double reaction[2];
  ReaVec product;
  ReaVec frequencies;
  std::vector<ReaVec> modes;
  std::string info;
};

// The membrane held at a corner and loaded at the far one, with a second
// prescribed degree pulled by 0.01; the product of the assembled matrix
// and the lowest natural modes under unit lumped masses.
template <class Solver>
Outcome RunMembrane(const Membrane& m)
{
  const int32_t n = m.Equations();
  const int32_t held = m.Node(0, 0);
  const int32_t pulled = m.Node(m.nx / 2, 0);
  Outcome o;
  Solver s(n);
  m.Assemble(s);
  ReaVec x(n);
  for (int32_t i = 0; i < n; ++i)
    x[i] = std::sin(0.3 * i);
  o.product = ReaVec(n);
  s.MultiplyVector(o.product, x);
  o.u = ReaVec(n);
  o.u = 0.0;
  o.u[2 * m.Node(m.nx - 1, m.ny - 1) - 2] = 1.0;
  s.EnterPrescribedValue(2 * held - 1, 0.0, o.u);
  s.EnterPrescribedValue(2 * held, 0.0, o.u);
  s.EnterPrescribedValue(2 * pulled, 0.01, o.u);
  o.info = CaptureFile([&](std::FILE* info) { EXPECT_EQ(s.Solve(o.u, info), 0); });
  for (int d = 0; d < 2; ++d)
    o.reaction[d] = s.RowTimesVector(2 * held - 1 + d, o.u);

  ReaVec lumped(n);
  lumped = 1.0;
  o.frequencies = ReaVec(4);
  o.modes.assign(4, ReaVec(n));
  s.EigenSolve(nullptr, lumped, o.frequencies, o.modes.data(), 4, nullptr);
  return o;
}

// Solution, reactions, products, progress lines and natural modes agree
// with the skyline's to rounding, the prescribed degrees keeping their
// values; the dense eigen path (up to 100 equations) too.
TEST(SparseDirectSolver, AgreesWithTheSkyline)
{
  for (const Membrane& m : {Membrane(), Membrane(7, 5)}) {
    const Outcome sky = RunMembrane<SkyMatriu>(m);
    const Outcome sparse = RunMembrane<SparseDirectSolver>(m);
    const int32_t n = m.Equations();
    double scale = 0.0;
    for (int32_t i = 0; i < n; ++i)
      scale = std::max(scale, std::fabs(sky.u[i]));
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_NEAR(sparse.u[i], sky.u[i], 1e-11 * scale) << i;
      EXPECT_NEAR(sparse.product[i], sky.product[i], 1e-12 * (1.0 + std::fabs(sky.product[i]))) << i;
    }
    EXPECT_EQ(sparse.u[2 * m.Node(m.nx / 2, 0) - 1], 0.01);
    for (int d = 0; d < 2; ++d)
      EXPECT_NEAR(sparse.reaction[d], sky.reaction[d], 1e-10 * scale) << d;
    EXPECT_EQ(sparse.info, sky.info);
    for (int32_t mode = 0; mode < 4; ++mode) {
      EXPECT_NEAR(sparse.frequencies[mode], sky.frequencies[mode], 1e-9 * sky.frequencies[mode]) << mode;
      // A mode is defined up to its sign.
      const double sign = sparse.modes[mode][5] * sky.modes[mode][5] < 0.0 ? -1.0 : 1.0;
      for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(sign * sparse.modes[mode][i], sky.modes[mode][i], 1e-6) << mode << " " << i;
    }
  }
}

// Natural modes with a consistent mass matrix in sparse storage come out
// identical on one thread and on four.
TEST(SparseDirectSolver, NaturalModesAlikeOnAnyThreadCount)
{
  const Membrane m(70, 40);
  const int32_t n = m.Equations();
  std::vector<ReaVec> results;
  const int threads = fluvane::ThreadCount();
  for (int count : {1, 4}) {
    fluvane::SetThreadCount(count);
    SparseDirectSolver k(n);
    m.Assemble(k);
    SparseDirectSolver mass(n, SparseDirectSolver::Use::MultiplyOnly);
    m.Assemble(mass);
    for (int32_t d = 1; d <= n; ++d)
      mass.AddToDiagonal(d, 10.0);
    for (LinearSolver* s : {static_cast<LinearSolver*>(&k), static_cast<LinearSolver*>(&mass)})
      for (int32_t d = 1; d <= 2; ++d)
        s->FixDegree(2 * m.Node(0, 0) - 2 + d);
    ReaVec lumped(n);
    ReaVec frequencies(3);
    std::vector<ReaVec> modes(3, ReaVec(n));
    for (ReaVec& mode : modes)
      mode = 0.0;
    k.EigenSolve(&mass, lumped, frequencies, modes.data(), 3, nullptr);
    results.push_back(frequencies);
    results.push_back(modes[2]);
  }
  fluvane::SetThreadCount(threads);
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(results[2][i], results[0][i]) << i;
  for (int32_t i = 0; i < n; ++i)
    EXPECT_EQ(results[3][i], results[1][i]) << i;
}

// The block product with prescribed degrees dropped agrees with the
// skyline's, on four threads, every vector the same as when multiplied
// alone.
TEST(SparseDirectSolver, BlockProductAgreesWithTheSkyline)
{
  const Membrane m(9, 8);
  const int32_t n = m.Equations();
  const int32_t width = 5;
  SkyMatriu sky(n);
  SparseDirectSolver sparse(n, SparseDirectSolver::Use::MultiplyOnly);
  for (LinearSolver* s : {static_cast<LinearSolver*>(&sky), static_cast<LinearSolver*>(&sparse)}) {
    m.Assemble(*s);
    s->FixDegree(2 * m.Node(0, 0));
    s->FixDegree(2 * m.Node(4, 3) - 1);
  }
  std::vector<double> x(static_cast<std::size_t>(n) * width);
  for (std::size_t e = 0; e < x.size(); ++e)
    x[e] = std::sin(0.41 * static_cast<double>(e));
  std::vector<double> expected(x.size()), product(x.size());
  sky.MultiplyBlock(expected.data(), x.data(), width);
  const int threads = fluvane::ThreadCount();
  fluvane::SetThreadCount(4);
  sparse.MultiplyBlock(product.data(), x.data(), width);
  fluvane::SetThreadCount(threads);
  for (std::size_t e = 0; e < x.size(); ++e)
    EXPECT_NEAR(product[e], expected[e], 1e-12 * (1.0 + std::fabs(expected[e]))) << e;
  ReaVec column(n), single(n);
  for (int32_t i = 0; i < n; ++i)
    column[i] = x[static_cast<std::size_t>(i) * width + 3];
  sparse.MultiplyVector(single, column);
  for (int32_t i = 0; i < n; ++i)
    EXPECT_EQ(product[static_cast<std::size_t>(i) * width + 3], single[i]) << i;
}

// A product large enough to run in blocks on the threads gives the same
// bits on one thread and on four.
TEST(SparseDirectSolver, BlockProductAlikeOnAnyThreadCount)
{
  const Membrane m(96, 90);
  const int32_t n = m.Equations();
  const int32_t width = 3;
  SparseDirectSolver s(n, SparseDirectSolver::Use::MultiplyOnly);
  m.Assemble(s);
  s.FixDegree(2 * m.Node(50, 40));
  std::vector<double> x(static_cast<std::size_t>(n) * width);
  for (std::size_t e = 0; e < x.size(); ++e)
    x[e] = std::cos(0.29 * static_cast<double>(e));
  std::vector<std::vector<double>> products;
  const int threads = fluvane::ThreadCount();
  for (int count : {1, 4}) {
    fluvane::SetThreadCount(count);
    products.emplace_back(x.size());
    s.MultiplyBlock(products.back().data(), x.data(), width);
  }
  fluvane::SetThreadCount(threads);
  for (std::size_t e = 0; e < x.size(); ++e)
    ASSERT_EQ(products[1][e], products[0][e]) << e;
}

// A block of right-hand sides gives what single solves give.
TEST(SparseDirectSolver, BlockSolveEqualsSingleSolves)
{
  const Membrane m(11, 10);
  const int32_t n = m.Equations();
  SparseDirectSolver s(n);
  m.Assemble(s);
  ReaVec dummy(n);
  s.EnterPrescribedValue(1, 0.0, dummy);
  s.EnterPrescribedValue(2, 0.0, dummy);
  ASSERT_EQ(s.FactorLDLt(nullptr), 0);
  const int32_t width = 5;
  std::vector<double> block(static_cast<std::size_t>(n) * width);
  for (std::size_t e = 0; e < block.size(); ++e)
    block[e] = std::cos(0.7 * static_cast<double>(e));
  std::vector<double> single = block;
  s.SolveBlock(block.data(), width);
  for (int32_t v = 0; v < width; ++v) {
    ReaVec b(n);
    for (int32_t i = 0; i < n; ++i)
      b[i] = single[static_cast<std::size_t>(i) * width + v];
    ASSERT_EQ(s.Solve(b, nullptr), 0);
    for (int32_t i = 0; i < n; ++i)
      EXPECT_EQ(block[static_cast<std::size_t>(i) * width + v], b[i]) << v << " " << i;
  }
}

// An unsupported part fails at one of its own degrees, named in the given
// numbering, and nothing is factorised; the skyline fails there too.
TEST(SparseDirectSolver, FailedPivotNamesADegreeOfTheUnsupportedPart)
{
  const Membrane m;
  const int32_t n = m.Equations() + 3;
  // Degrees n-2 .. n: a free chain of springs, coupled to nothing else.
  const auto build = [&](LinearSolver& s) {
    for (int32_t d : {n - 2, n - 1})
      s.ConnectDegrees(d, d + 1);
    for (int32_t d : {n - 2, n - 1, n})
      s.ConnectDegrees(d, d);
    m.Assemble(s);
    Matriu spring(2, 2);
    spring(1, 1) = spring(2, 2) = 3.0;
    spring(1, 2) = spring(2, 1) = -3.0;
    for (int32_t d : {n - 2, n - 1})
      s.AddMatriu(d, d, spring);
    for (int32_t d = 1; d <= 2; ++d)
      s.FixDegree(2 * m.Node(0, 0) - 2 + d);
  };
  SkyMatriu sky(n);
  build(sky);
  SparseDirectSolver sparse(n);
  build(sparse);
  ReaVec b(n);
  b = 1.0;
  EXPECT_GE(sky.Solve(b, nullptr), n - 2);
  const int failed = sparse.Solve(b, nullptr);
  EXPECT_GE(failed, n - 2);
  EXPECT_LE(failed, n);
  EXPECT_EQ(b[0], 1.0);
  EXPECT_FALSE(sparse.Factorised());
}

// Nested dissection is a permutation that keeps a node's degrees together
// and in order, and on a grid it needs far less factor storage than the
// profile of the best band order.
TEST(NestedDissection, KeepsNodesTogetherAndCutsTheFill)
{
  const Membrane m(80, 80);
  CouplingPattern pattern(m.Equations());
  m.ForElementPairs([&](int32_t a, int32_t b) {
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t c = 0; c < 2; ++c)
        pattern.Connect(2 * a - 2 + r, 2 * b - 2 + c);
  });
  for (int32_t p = 1; p <= m.nx * m.ny; ++p)
    pattern.Connect(2 * p - 2, 2 * p - 1);
  const std::vector<int32_t> position = pattern.NestedDissection();
  std::vector<int32_t> sorted = position;
  std::sort(sorted.begin(), sorted.end());
  for (int32_t k = 0; k < m.Equations(); ++k)
    ASSERT_EQ(sorted[k], k);
  for (int32_t p = 0; p < m.nx * m.ny; ++p)
    EXPECT_EQ(position[2 * p + 1], position[2 * p] + 1) << p;

  SparseDirectSolver s(m.Equations());
  m.Assemble(s);
  SkyMatriu sky(m.Equations(), SkyMatriu::Ordering::ProfileReducing);
  m.Assemble(sky);
  EXPECT_LT(s.Factors().FactorNonzeros() * 2, sky.Positions());
}

}  // namespace
}  // namespace strakon
