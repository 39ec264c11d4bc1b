// Sparse kernels and preconditioned solvers on a 3D 7-point Poisson matrix
// (10^6 unknowns) and a 2D upwind convection-diffusion matrix, side by side
// with Eigen on the identical matrix and right-hand side. Solves run to a
// relative residual of 1e-8 and report their iteration counts. Element
// assembly into both matrix kinds. Whole solves as the flow solver runs them
// on the matrices of a time step on an unstructured triangle mesh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "fluvane/linalg/solver.h"
#include "ground/base/alloc.h"
#include "ground/base/intvec.h"
#include "ground/base/threads.h"
#include "ground/linalg/gen_solvers.h"
#include "ground/linalg/krylov.h"
#include "ground/linalg/matrix.h"
#include "ground/linalg/orderedsystem.h"
#include "ground/linalg/preconditioner.h"
#include "ground/linalg/sparsematrix.h"

#ifdef HAVE_EIGEN
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/Sparse>
#endif

namespace {

using namespace fluvane;

constexpr double kTolerance = 1e-8;
constexpr int kLimit = 5000;

double Milliseconds(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

struct Problem {
  int n = 0;
  std::unique_ptr<SparseMatrixStruct> structure;
  std::unique_ptr<SystemSparseMatrix> A;
  std::unique_ptr<SymmetricSparseMatrix> S;  // symmetric problems only
  std::vector<double> b;
#ifdef HAVE_EIGEN
  Eigen::SparseMatrix<double, Eigen::RowMajor> eigen;
#endif

  // entries(i, add): calls add(j, a_ij) for every entry of row i.
  template <class Entries>
  void Build(int size, bool symmetric, Entries entries)
  {
    n = size;
    structure = std::make_unique<SparseMatrixStruct>(n, n, 1, 1, 0);
    for (int i = 0; i < n; ++i)
      entries(i, [&](int j, double) { structure->AddPosition(i, j); });
    A = std::make_unique<SystemSparseMatrix>(*structure);
    if (symmetric)
      S = std::make_unique<SymmetricSparseMatrix>(*structure);
    for (int i = 0; i < n; ++i)
      entries(i, [&](int j, double a) {
        A->addValue(i, j, a);
        if (S)
          S->addValue(i, j, a);
      });
    b.assign(n, 1.0);
#ifdef HAVE_EIGEN
    std::vector<Eigen::Triplet<double>> triplets;
    triplets.reserve(A->StoredCount());
    for (int i = 0; i < n; ++i)
      for (int p = *A->RowPointer(i); p < *A->RowPointer(i + 1); ++p)
        triplets.emplace_back(i, *A->ColumnIndex(p), *A->Value(p));
    eigen.resize(n, n);
    eigen.setFromTriplets(triplets.begin(), triplets.end());
    eigen.makeCompressed();
#endif
    AllocInit(96 * n);
  }
};

// -Laplace on a 100^3 grid, 7-point stencil, Dirichlet boundary.
Problem& Poisson3D()
{
  static Problem p;
  if (p.n == 0) {
    const int m = 100;
    p.Build(m * m * m, true, [m](int i, auto add) {
      const int x = i % m, y = (i / m) % m, z = i / (m * m);
      add(i, 6.0);
      if (x > 0)
        add(i - 1, -1.0);
      if (x + 1 < m)
        add(i + 1, -1.0);
      if (y > 0)
        add(i - m, -1.0);
      if (y + 1 < m)
        add(i + m, -1.0);
      if (z > 0)
        add(i - m * m, -1.0);
      if (z + 1 < m)
        add(i + m * m, -1.0);
    });
  }
  return p;
}

// -Laplace u + v . grad u on a 500^2 grid, first-order upwind, v = (200, 100).
Problem& ConvectionDiffusion2D()
{
  static Problem p;
  if (p.n == 0) {
    const int m = 500;
    const double h = 1.0 / (m + 1), vx = 200.0 * h, vy = 100.0 * h;
    p.Build(m * m, false, [=](int i, auto add) {
      const int x = i % m, y = i / m;
      add(i, 4.0 + vx + vy);
      if (x > 0)
        add(i - 1, -1.0 - vx);
      if (x + 1 < m)
        add(i + 1, -1.0);
      if (y > 0)
        add(i - m, -1.0 - vy);
      if (y + 1 < m)
        add(i + m, -1.0);
    });
  }
  return p;
}

// Linear triangles on an m x m grid of the unit square (m = 133: 17 689
// nodes), the inner nodes moved at random by up to a quarter of the spacing
// and all numbered in a random order, as a mesh generator leaves them. The
// matrix of a pressure step: the Laplacian, with unit rows on the side x = 1
// (the prescribed pressure), symmetric apart from them; or of a momentum
// step: lumped mass / dt + nu Laplacian + Galerkin convection by (1, 0.5),
// at Courant number 4 and nu = 0.01. b is 1, and 0 on the unit rows.
Problem& Triangles(bool momentum, int m)
{
  static std::map<std::pair<bool, int>, Problem> problems;
  Problem& p = problems[{momentum, m}];
  if (p.n != 0)
    return p;
  const int n = m * m;
  const double h = 1.0 / (m - 1), dt = 4.0 * h, nu = 0.01, v[2] = {1.0, 0.5};
  std::mt19937 random(2026);
  std::uniform_real_distribution<double> shift(-0.25 * h, 0.25 * h);
  std::vector<int> number(n);
  std::iota(number.begin(), number.end(), 0);
  std::shuffle(number.begin(), number.end(), random);
  std::vector<std::array<double, 2>> at(n);
  std::vector<char> unit(n, 0);
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      const bool inner = i > 0 && i < m - 1 && j > 0 && j < m - 1;
      at[number[j * m + i]] = {i * h + (inner ? shift(random) : 0.0), j * h + (inner ? shift(random) : 0.0)};
      unit[number[j * m + i]] = !momentum && i == m - 1;
    }
  std::vector<std::map<int, double>> rows(n);
  auto triangle = [&](int a, int b, int c) {
    const int k[3] = {a, b, c};
    double gx[3], gy[3];
    const double area =
        0.5 * ((at[b][0] - at[a][0]) * (at[c][1] - at[a][1]) - (at[c][0] - at[a][0]) * (at[b][1] - at[a][1]));
    for (int e = 0; e < 3; ++e) {
      const auto& q = at[k[(e + 1) % 3]];
      const auto& r = at[k[(e + 2) % 3]];
      gx[e] = (q[1] - r[1]) / (2.0 * area);
      gy[e] = (r[0] - q[0]) / (2.0 * area);
    }
    for (int e = 0; e < 3; ++e)
      for (int f = 0; f < 3; ++f) {
        const double laplace = (gx[e] * gx[f] + gy[e] * gy[f]) * area;
        double a_ef = laplace;
        if (momentum)
          a_ef = nu * laplace + area / 3.0 * (v[0] * gx[f] + v[1] * gy[f]) + (e == f ? area / 3.0 / dt : 0.0);
        rows[k[e]][k[f]] += a_ef;
      }
  };
  for (int j = 0; j + 1 < m; ++j)
    for (int i = 0; i + 1 < m; ++i) {
      const int a = number[j * m + i], b = number[j * m + i + 1];
      const int c = number[(j + 1) * m + i], d = number[(j + 1) * m + i + 1];
      triangle(a, b, d);
      triangle(a, d, c);
    }
  p.Build(n, !momentum, [&](int i, auto add) {
    for (const auto& [j, a] : rows[i])
      add(j, unit[i] ? (i == j ? 1.0 : 0.0) : a);
  });
  for (int i = 0; i < n; ++i)
    if (unit[i])
      p.b[i] = 0.0;
  return p;
}

Problem& ProblemOf(const benchmark::State& state)
{
  return state.range(0) == 0 ? Poisson3D() : ConvectionDiffusion2D();
}

void SetFlops(benchmark::State& state, long nnz)
{
  state.counters["GFLOP/s"] =
      benchmark::Counter(2.0 * nnz, benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1000);
}

void BM_SpMV(benchmark::State& state)
{
  Problem& p = ProblemOf(state);
  std::vector<double> x(p.n, 1.0), y(p.n);
  for (auto _ : state) {
    p.A->Multiply(x.data(), y.data());
    benchmark::DoNotOptimize(y.data());
  }
  SetFlops(state, p.A->StoredCount());
}

void BM_SpMV_Symmetric(benchmark::State& state)
{
  Problem& p = Poisson3D();
  std::vector<double> x(p.n, 1.0), y(p.n);
  for (auto _ : state) {
    p.S->Multiply(x.data(), y.data());
    benchmark::DoNotOptimize(y.data());
  }
  SetFlops(state, p.A->StoredCount());
}

// Counts the applications of the preconditioner it wraps: BiCGSTAB leaves
// its count untouched when it converges at a half step, so its iterations
// are told by the applications (two per iteration).
class Counting : public Preconditioner {
 public:
  explicit Counting(std::unique_ptr<Preconditioner> inner)
      : Preconditioner(inner->Dimension()), inner_(std::move(inner))
  {}
  void Solve(const double* r, double* z) const override
  {
    ++applications_;
    inner_->Solve(r, z);
  }
  void TransSolve(const double* r, double* z) const override
  {
    ++applications_;
    inner_->TransSolve(r, z);
  }
  void New_Matrix(const SparseMatrix& matrix) override { inner_->New_Matrix(matrix); }
  long Applications() const { return applications_; }

 private:
  std::unique_ptr<Preconditioner> inner_;
  mutable long applications_ = 0;
};

// One solve with its preconditioner set-up, from x = 0.
template <class Make, class Method>
void Run(benchmark::State& state, Make make, Method method, bool halfSteps = false)
{
  Problem& p = ProblemOf(state);
  long iterations = 0;
  double residual = 0.0, setup = 0.0, solve = 0.0;
  for (auto _ : state) {
    std::vector<double> x(p.n, 0.0);
    AllocReset();
    const auto start = std::chrono::steady_clock::now();
    const Counting M(make(p));
    setup = Milliseconds(start);
    int count = kLimit;
    double tol = kTolerance;
    const auto iterate = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(method(p, M, x.data(), count, tol));
    solve = Milliseconds(iterate);
    iterations = halfSteps ? (M.Applications() + 1) / 2 : count;
    residual = tol;
  }
  state.counters["iterations"] = static_cast<double>(iterations);
  state.counters["residual"] = residual;
  state.counters["setup_ms"] = setup;
  state.counters["solve_ms"] = solve;
}

auto Diagonal = [](Problem& p) { return std::make_unique<DiagPreconditioner>(*p.A); };
auto IC = [](Problem& p) { return std::make_unique<ICPreconditioner>(*p.S); };
auto ILU = [](Problem& p) { return std::make_unique<ILUPreconditioner>(*p.A); };

// Residual test alone: the increment tolerance is left wide open.
void BM_CG_Diagonal(benchmark::State& state)
{
  Run(state, Diagonal, [](Problem& p, const Preconditioner& M, double* x, int& count, double& tol) {
    double tol2 = 1e300;
    return SolveCG(*p.S, x, p.b.data(), M, count, tol, tol2, nullptr);
  });
}

void BM_CG_IC(benchmark::State& state)
{
  Run(state, IC, [](Problem& p, const Preconditioner& M, double* x, int& count, double& tol) {
    double tol2 = 1e300;
    return SolveCG(*p.S, x, p.b.data(), M, count, tol, tol2, nullptr);
  });
}

void BM_BiCGSTAB_ILU(benchmark::State& state)
{
  Run(
      state, ILU,
      [](Problem& p, const Preconditioner& M, double* x, int& count, double& tol) {
        double tol2 = 1e300;
        return SolveBiCGSTAB(*p.A, x, p.b.data(), M, count, tol, tol2, nullptr);
      },
      true);
}

void BM_GMRES20_ILU(benchmark::State& state)
{
  Run(state, ILU, [](Problem& p, const Preconditioner& M, double* x, int& count, double& tol) {
    hmatrix H(20);
    return SolveGMRES(*p.A, x, p.b.data(), M, H, 20, count, tol);
  });
}

#ifdef HAVE_EIGEN
using EigenVector = Eigen::VectorXd;

void BM_Eigen_SpMV(benchmark::State& state)
{
  Problem& p = ProblemOf(state);
  const EigenVector x = EigenVector::Ones(p.n);
  EigenVector y(p.n);
  for (auto _ : state) {
    y.noalias() = p.eigen * x;
    benchmark::DoNotOptimize(y.data());
  }
  SetFlops(state, p.eigen.nonZeros());
}

template <class EigenSolver>
void RunEigen(benchmark::State& state, EigenSolver& solver)
{
  Problem& p = ProblemOf(state);
  const Eigen::Map<const EigenVector> b(p.b.data(), p.n);
  long iterations = 0;
  double residual = 0.0, setup = 0.0, solve = 0.0;
  for (auto _ : state) {
    solver.setTolerance(kTolerance);
    solver.setMaxIterations(kLimit);
    const auto start = std::chrono::steady_clock::now();
    solver.compute(p.eigen);
    setup = Milliseconds(start);
    const auto iterate = std::chrono::steady_clock::now();
    EigenVector x = solver.solve(b);
    solve = Milliseconds(iterate);
    benchmark::DoNotOptimize(x.data());
    iterations = solver.iterations();
    residual = solver.error();
  }
  state.counters["iterations"] = static_cast<double>(iterations);
  state.counters["residual"] = residual;
  state.counters["setup_ms"] = setup;
  state.counters["solve_ms"] = solve;
}

void BM_Eigen_CG_Diagonal(benchmark::State& state)
{
  Eigen::ConjugateGradient<Eigen::SparseMatrix<double, Eigen::RowMajor>, Eigen::Lower | Eigen::Upper,
                           Eigen::DiagonalPreconditioner<double>>
      solver;
  RunEigen(state, solver);
}

void BM_Eigen_BiCGSTAB_ILUT(benchmark::State& state)
{
  Eigen::BiCGSTAB<Eigen::SparseMatrix<double, Eigen::RowMajor>, Eigen::IncompleteLUT<double>> solver;
  solver.preconditioner().setDroptol(0.0);
  solver.preconditioner().setFillfactor(1);
  RunEigen(state, solver);
}

#endif

// Element assembly: trilinear hexahedra on a 40^3 node grid (27 columns per
// interior row), one 8 x 8 element matrix per element added each iteration;
// argument 0 the general matrix, 1 the symmetric one.
void BM_Assemble(benchmark::State& state)
{
  const int m = 40, cells = m - 1;
  SparseMatrixStruct structure(m * m * m, m * m * m, 1, 1, 0);
  std::vector<IntVec> elements;
  for (int z = 0; z < cells; ++z)
    for (int y = 0; y < cells; ++y)
      for (int x = 0; x < cells; ++x) {
        IntVec index(8);
        for (int k = 0; k < 8; ++k)
          index[k + 1] = (x + (k & 1)) + m * ((y + ((k >> 1) & 1)) + m * (z + (k >> 2)));
        for (int a = 1; a <= 8; ++a)
          for (int b = 1; b <= 8; ++b)
            structure.AddPosition(index[a], index[b]);
        elements.push_back(std::move(index));
      }
  std::unique_ptr<SparseMatrix> A;
  if (state.range(0) == 0)
    A = std::make_unique<SystemSparseMatrix>(structure);
  else
    A = std::make_unique<SymmetricSparseMatrix>(structure);
  Matrix local(8, 8);
  for (int a = 1; a <= 8; ++a)
    for (int b = 1; b <= 8; ++b)
      local(a, b) = a == b ? 1.0 : -1.0 / 7.0;
  for (auto _ : state) {
    for (const IntVec& index : elements)
      A->Assemble(index, local);
    benchmark::ClobberMemory();
  }
  state.counters["elements"] = static_cast<double>(elements.size());
}

// The kernels of a BiCG iteration on the 2D convection-diffusion matrix in
// the solvers' internal order cut into eight parts, on a number of threads:
// argument 0 picks the kernel (0 both ILU solves, 1 both products, 2 a dot
// product), argument 1 the threads. Per-kernel scaling from 1 to 8 threads.
void BM_OrderedKernels(benchmark::State& state)
{
  Problem& p = ConvectionDiffusion2D();
  static OrderedSystem system(*p.A, 8);
  system.Load(*p.A);
  static const ILUPreconditioner M(system.Matrix(), system.Ranges());
  const int threads = ThreadCount();
  SetThreadCount(static_cast<int>(state.range(1)));
  std::vector<double> r(p.n, 1.0), rt(p.n, 0.5), z(p.n), zt(p.n);
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0:
        M.SolveBoth(r.data(), z.data(), rt.data(), zt.data());
        break;
      case 1:
        benchmark::DoNotOptimize(system.Matrix().MultiplyBoth(r.data(), z.data(), rt.data(), zt.data()));
        break;
      default:
        benchmark::DoNotOptimize(krylov::Dot(r.data(), rt.data(), p.n));
    }
    benchmark::ClobberMemory();
  }
  SetThreadCount(threads);
}

// The start of the team alone: ForBlocks over the fewest items that run on
// the team, doing nothing, and SumThenForBlocks (a reduction, a barrier, a
// second pass), on a number of threads (argument 1); argument 0 picks the
// kind. What every job of a Krylov iteration pays before its work.
void BM_EmptyJob(benchmark::State& state)
{
  const int threads = ThreadCount();
  SetThreadCount(static_cast<int>(state.range(1)));
  const int n = kParallelItems;
  for (auto _ : state) {
    if (state.range(0) == 0)
      ForBlocks(n, [](int, int) {});
    else
      benchmark::DoNotOptimize(SumThenForBlocks(
          n, [](int begin, int end) { return static_cast<double>(end - begin); }, [](double, int, int) {}));
  }
  SetThreadCount(threads);
}

// Whole solves as the flow solver runs them with its default card (BiCG with
// ILU(0), 1e-10 on the weighted correction, from x = 0) through its ordered
// copy: argument 0 the pressure step's matrix (BiCG then runs as CG) or the
// momentum step's, 1 the mesh (m x m nodes), 2 the parts the sweeps are cut
// into, 3 the threads. Iterations and time per iteration by part count: the
// parts run side by side but weaken the factors. A whole solve alternates
// its kernels as a run does. A kernel timed alone, again and again on the
// same vector, lets the branch predictor learn its rows: the triangular
// sweeps then look up to a third faster than in a run.
void BM_FlowSolve(benchmark::State& state)
{
  Problem& p = Triangles(state.range(0) != 0, static_cast<int>(state.range(1)));
  OrderedSystem system(*p.A, static_cast<int>(state.range(2)));
  system.Load(*p.A);
  const ILUPreconditioner M(system.Matrix(), system.Ranges());
  std::vector<double> b(p.n), x(p.n), weights(p.n, 1.0 / p.n);
  system.ToOrder(p.b.data(), b.data());
  const int threads = ThreadCount();
  SetThreadCount(static_cast<int>(state.range(3)));
  int iterations = 0;
  double solve = 0.0;
  for (auto _ : state) {
    std::fill(x.begin(), x.end(), 0.0);
    AllocReset();
    int count = 300;
    double tol = 1e-10, tol2 = Solver::DefaultTolerance2(tol);
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(SolveBiCG(system.Matrix(), x.data(), b.data(), M, count, tol, tol2, weights.data()));
    solve = Milliseconds(start);
    iterations = count;
  }
  SetThreadCount(threads);
  state.counters["iterations"] = iterations;
  state.counters["us_per_iteration"] = 1000.0 * solve / std::max(iterations, 1);
}

// Ours and Eigen's side by side (argument: 0 Poisson 3D, 1 convection-diffusion 2D).
#ifdef HAVE_EIGEN
#define PEER(name, ...) BENCHMARK(name)->__VA_ARGS__
#else
#define PEER(name, ...)
#endif
BENCHMARK(BM_SpMV)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
PEER(BM_Eigen_SpMV, Arg(0)->Arg(1)->Unit(benchmark::kMillisecond));
BENCHMARK(BM_SpMV_Symmetric)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CG_Diagonal)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
PEER(BM_Eigen_CG_Diagonal, Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond));
BENCHMARK(BM_CG_IC)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BiCGSTAB_ILU)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
PEER(BM_Eigen_BiCGSTAB_ILUT, Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond));
BENCHMARK(BM_GMRES20_ILU)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Assemble)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowSolve)
    ->ArgsProduct({{0, 1}, {65, 133, 265}, {1, 2, 4, 8, 16, 32}, {1, 8}})
    ->ArgNames({"momentum", "m", "parts", "threads"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyJob)->ArgsProduct({{0, 1}, {2, 8}})->ArgNames({"reduction", "threads"});
BENCHMARK(BM_OrderedKernels)
    ->ArgsProduct({{0, 1, 2}, {1, 8}})
    ->ArgNames({"kernel", "threads"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
