#include "fluvane/linalg/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fluvane/input/solvercard_testing.h"
#include "fluvane/linalg/solvelog.h"
#include "ground/base/alloc.h"
#include "ground/base/bitvec.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"
#include "ground/base/intvec.h"
#include "ground/base/reavec.h"
#include "ground/base/threads.h"
#include "ground/linalg/matrix.h"
#include "ground/linalg/sparsematrix.h"
#include "ground/linalg/stencil_testing.h"
#include "postfile/postinterface.h"
#include "testing/fatal.h"

namespace fluvane {
namespace {

// The solves run under CPU-time scopes; no table file is wanted here.
class NoTimeTable : public testing::Environment {
 public:
  void SetUp() override { TimeTable::SetOff(true); }
};
testing::Environment* const kNoTimeTable = testing::AddGlobalTestEnvironment(new NoTimeTable);

using test::ReadSolverCard;

TEST(Solver, ValueConstructorDefaults)
{
  const Solver gs(6, 1e-3, 50, "gs");
  EXPECT_EQ(gs.PreconditionerKind(), Solver::None);
  const Solver jacobi(7, 0.5, 50, "j");
  EXPECT_EQ(jacobi.PreconditionerKind(), Solver::ILU);
  EXPECT_EQ(jacobi.Tolerance2(), 0.5);
  EXPECT_EQ(jacobi.KrylovDimension(), 20);
}

// Laplace's equation on the unit square, 11 x 11 nodes, 200 linear
// triangles, u = x^2 - y^2 on the boundary. The linear-triangle stencil is
// exact for this harmonic quadratic, so every solver must reproduce it.
struct Laplace {
  static constexpr int kSide = 11;
  static constexpr int kNodes = kSide * kSide;
  std::vector<double> x, y;
  std::vector<std::array<int, 3>> triangles;
  std::unique_ptr<SparseMatrixStruct> structure;
  BitVec boundary{kNodes};

  Laplace()
  {
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i) {
        x.push_back(0.1 * i);
        y.push_back(0.1 * j);
        if (i == 0 || j == 0 || i == kSide - 1 || j == kSide - 1)
          boundary.Set(j * kSide + i + 1);
      }
    for (int j = 0; j + 1 < kSide; ++j)
      for (int i = 0; i + 1 < kSide; ++i) {
        const int a = j * kSide + i, b = a + 1, c = a + kSide + 1, d = a + kSide;
        triangles.push_back({a, b, c});
        triangles.push_back({a, c, d});
      }
    structure = std::make_unique<SparseMatrixStruct>(kNodes, kNodes, 1, 1, 0);
    for (const auto& t : triangles)
      for (int p : t)
        for (int q : t)
          structure->AddPosition(p, q);
  }
  static double Exact(double px, double py) { return px * px - py * py; }

  // Element stiffness of the linear triangle, assembled; then the boundary
  // values eliminated symmetrically.
  void Assemble(SparseMatrix& A, ReaVec& b) const
  {
    IntVec index(3);
    Matrix local(3, 3);
    for (const auto& t : triangles) {
      double bx[3], cy[3];
      for (int k = 0; k < 3; ++k) {
        const int j = t[(k + 1) % 3], l = t[(k + 2) % 3];
        bx[k] = y[j] - y[l];
        cy[k] = x[l] - x[j];
        index[k + 1] = t[k];
      }
      const double area = 0.5 * (bx[0] * cy[1] - bx[1] * cy[0]);
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q)
          local(p + 1, q + 1) = (bx[p] * bx[q] + cy[p] * cy[q]) / (4.0 * area);
      A.Assemble(index, local);
    }
    b = 0.0;
    for (int r = 0; r < kNodes; ++r) {
      if (!boundary.Test0(r))
        continue;
      const double g = Exact(x[r], y[r]);
      for (int p = *structure->RowPointer(r); p < *structure->RowPointer(r + 1); ++p) {
        const int j = *structure->ColumnIndex(p);
        if (j == r)
          continue;
        if (!boundary.Test0(j))
          b.Data()[j] -= *A(j, r) * g;
        *A(r, j) = 0.0;
        *A(j, r) = 0.0;
      }
      *A(r, r) = 1.0;
      b.Data()[r] = g;
    }
  }
  double MaxError(const ReaVec& u) const
  {
    double e = 0.0;
    for (int k = 0; k < kNodes; ++k)
      e = std::max(e, std::fabs(u.Data()[k] - Exact(x[k], y[k])));
    return e;
  }
  void WriteMesh() const
  {
    postfile::PostBeginMesh("square", 2, postfile::kPostTriangle, 3);
    postfile::PostBeginCoordinates();
    for (int k = 0; k < kNodes; ++k)
      postfile::PostWriteCoordinates(k + 1, x[k], y[k], 0.0);
    postfile::PostEndCoordinates();
    postfile::PostBeginElements();
    for (std::size_t e = 0; e < triangles.size(); ++e) {
      const int32_t nodes[3] = {triangles[e][0] + 1, triangles[e][1] + 1, triangles[e][2] + 1};
      postfile::PostWriteElement(static_cast<int32_t>(e + 1), nodes);
    }
    postfile::PostEndElements();
    postfile::PostEndMesh();
  }
  static void WriteResult(const std::string& name, const ReaVec& u)
  {
    postfile::PostBeginResult(name.c_str(), "Laplace", 1.0, postfile::kPostScalar, postfile::kPostOnNodes, nullptr,
                              nullptr, 0, nullptr);
    for (int k = 0; k < kNodes; ++k)
      postfile::PostWriteScalar(k + 1, u.Data()[k]);
    postfile::PostEndResult();
  }
};

// The scalar values of every result block of an ASCII result file.
std::vector<std::pair<std::string, std::vector<double>>> ReadResults(const std::string& path)
{
  std::ifstream in(path);
  std::vector<std::pair<std::string, std::vector<double>>> results;
  std::string line;
  bool values = false;
  while (std::getline(in, line)) {
    if (line.rfind("Result \"", 0) == 0) {
      results.push_back({line.substr(8, line.find('"', 8) - 8), {}});
    } else if (line == "Values") {
      values = true;
    } else if (line == "End Values") {
      values = false;
    } else if (values) {
      std::istringstream fields(line);
      int node = 0;
      double v = 0.0;
      fields >> node >> v;
      results.back().second.push_back(v);
    }
  }
  return results;
}

class SolverRuns : public testing::Test {
 protected:
  void SetUp() override
  {
    AllocInit(96 * 2000);
    SetVerbosity(0);
  }
};

TEST_F(SolverRuns, LaplaceByEveryMethodAndPreconditioner)
{
  const char* methods[] = {"ConjugateGradient",
                           "BiConjugateGradient",
                           "StabBiConjugateGradient",
                           "GMRes",
                           "SquaredConjugateGradient",
                           "GaussSeidel",
                           "Jacobi"};
  const char* preconditioners[] = {"Diagonal", "IC", "ILU", "None"};
  const Laplace problem;
  SystemSparseMatrix A(*problem.structure);
  SymmetricSparseMatrix S(*problem.structure);
  ReaVec b(Laplace::kNodes, 0.0), bs(Laplace::kNodes, 0.0);
  problem.Assemble(A, b);
  problem.Assemble(S, bs);
  const BitVec none(Laplace::kNodes);

  const std::string path = test::ScratchName("laplace.res");
  ASSERT_EQ(postfile::PostOpenResultFile(path.c_str(), postfile::kPostAscii), 0);
  problem.WriteMesh();
  std::vector<std::pair<std::string, double>> written;
  for (const char* method : methods)
    for (const char* preconditioner : preconditioners) {
      const auto solver =
          ReadSolverCard(std::string("NonSymmetric Laplace Max_Iter 5000 Tolerance 1e-13 Tolerance2 1e-10 "
                                     "Solver ") +
                         method + " Preconditioner " + preconditioner);
      // One solver for the system and then the symmetric matrix.
      for (SparseMatrix* matrix : {static_cast<SparseMatrix*>(&A), static_cast<SparseMatrix*>(&S)}) {
        ReaVec u(Laplace::kNodes, 0.0);
        solver->Solve(matrix == &A ? b : bs, u, *matrix, none, EmptyReaVec, 0, "u");
        const std::string label = std::string(method) + " " + preconditioner + (matrix == &A ? "" : " symmetric");
        EXPECT_LT(problem.MaxError(u), 1e-8) << label;
        Laplace::WriteResult(label, u);
        written.push_back({label, problem.MaxError(u)});
      }
    }
  ASSERT_EQ(postfile::PostCloseResultFile(), 0);

  // The file holds every solution, and each read back is the exact field.
  const auto results = ReadResults(path);
  ASSERT_EQ(results.size(), written.size());
  for (std::size_t k = 0; k < results.size(); ++k) {
    EXPECT_EQ(results[k].first, written[k].first);
    ASSERT_EQ(results[k].second.size(), static_cast<std::size_t>(Laplace::kNodes));
    ReaVec u(Laplace::kNodes, 0.0);
    for (int i = 0; i < Laplace::kNodes; ++i)
      u.Data()[i] = results[k].second[i];
    EXPECT_LT(problem.MaxError(u), 1e-5) << results[k].first;  // written with the file's digits
  }
}

// Two tridiagonal problems of different sizes through one solver: the
// preconditioner follows the matrix it is given.
struct Chain {
  std::unique_ptr<SparseMatrixStruct> structure;
  std::unique_ptr<SystemSparseMatrix> A;
  ReaVec b;
  explicit Chain(int n) : b(n, 1.0)
  {
    structure = std::make_unique<SparseMatrixStruct>(n, n, 1, 1, 0);
    for (int i = 0; i + 1 < n; ++i) {
      structure->AddPosition(i, i + 1);
      structure->AddPosition(i + 1, i);
    }
    A = std::make_unique<SystemSparseMatrix>(*structure);
    for (int i = 0; i < n; ++i) {
      A->addValue(i, i, 3.0);
      if (i + 1 < n)
        A->addValue(i, i + 1, -1.0);
      if (i > 0)
        A->addValue(i, i - 1, -1.0);
    }
  }
  double Residual(const ReaVec& x) const
  {
    ReaVec r(b);
    A->MultiplySubtractFrom(x, r);
    return r.MaxAbs();
  }
};

TEST_F(SolverRuns, PreconditionerFollowsTheMatrix)
{
  Solver solver(3, 1e-12, 200, "chain");
  const BitVec none(30);
  for (int n : {30, 10, 30}) {
    Chain c(n);
    ReaVec x(n, 0.0);
    solver.Solve(c.b, x, *c.A, none, EmptyReaVec, 0, "");
    EXPECT_LT(c.Residual(x), 1e-10) << n;
  }
}

// Same dimension, another pattern: a tridiagonal matrix, then an arrow
// whose last row and column are full. ILU(0) is exact on both, so one
// BiCGSTAB step solves each only when the preconditioner was rebuilt for
// the second matrix.
TEST_F(SolverRuns, PreconditionerFollowsAStructureOfTheSameSize)
{
  const int n = 12;
  const auto solver = ReadSolverCard(
      "NonSymmetric pattern Max_Iter 1 Tolerance 1e-12 Solver StabBiConjugateGradient Preconditioner ILU");
  Chain tridiagonal(n);
  SparseMatrixStruct s(n, n, 1, 1, 0);
  for (int i = 0; i + 1 < n; ++i) {
    s.AddPosition(i, n - 1);
    s.AddPosition(n - 1, i);
  }
  SystemSparseMatrix arrow(s);
  for (int i = 0; i < n; ++i)
    arrow.addValue(i, i, 2.0 + i);
  for (int i = 0; i + 1 < n; ++i) {
    arrow.addValue(i, n - 1, -1.0);
    arrow.addValue(n - 1, i, 0.5);
  }
  const ReaVec b(n, 1.0);
  for (SystemSparseMatrix* A : {tridiagonal.A.get(), &arrow}) {
    ReaVec x(n, 0.0);
    testing::internal::CaptureStderr();
    solver->Solve(b, x, *A, BitVec(n), EmptyReaVec, 0, "u");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ReaVec r(b);
    A->MultiplySubtractFrom(x, r);
    EXPECT_LT(r.MaxAbs(), 1e-12);
  }
}

// The two matrices of a flow step on one 5-point pattern of 32 x 32 nodes
// (large enough for the solvers' internal order): a pressure Laplacian with
// one prescribed (unit) row, and a convection-diffusion matrix whose
// convection c changes from one step to the next.
struct FlowPair {
  static constexpr int kSide = 32;
  static constexpr int kNodes = kSide * kSide;
  SparseMatrixStruct structure{kNodes, kNodes, 1, 1, 0};
  SystemSparseMatrix pressure{Build(structure)};
  SystemSparseMatrix velocity{structure};
  ReaVec b{kNodes, 1.0};

  static SparseMatrixStruct& Build(SparseMatrixStruct& s)
  {
    test::FivePoint(kSide, 4.0, 0.0, [&](int i, int j, double) { s.AddPosition(i, j); });
    return s;
  }
  FlowPair()
  {
    test::FivePoint(kSide, 4.0, 0.0,
                    [&](int i, int j, double a) { pressure.addValue(i, j, i == 0 ? double(i == j) : a); });
    b.Data()[0] = 0.0;
  }
  void SetVelocity(double c, double diagonal)
  {
    velocity.Zero();
    test::FivePoint(kSide, diagonal, c, [&](int i, int j, double a) { velocity.addValue(i, j, a); });
  }
  // x solved from zero by solver with the refresh flag, as the equation text.
  ReaVec Solve(Solver& solver, SparseMatrix& A, int refresh, const std::string& text) const
  {
    ReaVec x(kNodes, 0.0), rhs(b);
    solver.SolveInPlace(rhs, x, A, refresh, text, EmptyReaVec);
    return x;
  }
  // x solved by a solver that has seen no other matrix.
  ReaVec Fresh(SparseMatrix& A) const
  {
    Solver solver(1, 1e-10, 300, "fresh");
    return Solve(solver, A, 1, "");
  }
};

// One solver serving the velocity and the pressure in turn keeps each
// equation's factors while its values stay; every solve gives the bits of a
// solver built for its matrix alone, also when the kept values change (the
// pressure's at the last step), and a solve without refresh still runs on the
// factors of the last refresh.
TEST_F(SolverRuns, KeptFactorsGiveTheBitsOfFreshOnes)
{
  FlowPair f;
  Solver solver(1, 1e-10, 300, "flow");
  const auto same = [](const ReaVec& x, const ReaVec& y) {
    return x.Length() == y.Length() && std::equal(x.Data(), x.Data() + x.Length(), y.Data());
  };
  for (int step = 0; step < 4; ++step) {
    f.SetVelocity(0.1 * step, 4.5 + step);
    if (step == 3)
      *f.pressure(FlowPair::kNodes - 1, FlowPair::kNodes - 1) = 5.0;
    for (const char* text : {"Velocity X", "Velocity Y"})
      EXPECT_TRUE(same(f.Solve(solver, f.velocity, 1, text), f.Fresh(f.velocity))) << step << text;
    EXPECT_TRUE(same(f.Solve(solver, f.pressure, 1, "Pressure"), f.Fresh(f.pressure))) << step;
  }
  // The same equation twice in a row, with new values.
  f.Solve(solver, f.velocity, 1, "Velocity X");
  f.SetVelocity(0.5, 6.0);
  EXPECT_TRUE(same(f.Solve(solver, f.velocity, 1, "Velocity X"), f.Fresh(f.velocity)));
  const ReaVec stale = f.Solve(solver, f.pressure, 0, "Pressure");
  Solver reference(1, 1e-10, 300, "reference");
  f.Solve(reference, f.velocity, 1, "");
  EXPECT_TRUE(same(stale, f.Solve(reference, f.pressure, 0, "")));
  EXPECT_FALSE(same(stale, f.Fresh(f.pressure)));
  EXPECT_TRUE(same(f.Solve(solver, f.pressure, 1, "Pressure"), f.Fresh(f.pressure)));
}

TEST_F(SolverRuns, MaskWeightsClampAndZeroRightHandSide)
{
  Chain c(8);
  Solver solver(0, 1e-12, 100, "chain");
  ReaVec old(8, 0.0);
  old.Data()[2] = 42.0;
  ReaVec all(old);
  solver.Solve(c.b, all, *c.A, BitVec(8), EmptyReaVec, 0, "");
  BitVec fixed(8);
  fixed.Set(3);  // node 2 (0-based) keeps its value
  ReaVec x(old);
  const double increment = solver.Solve(c.b, x, *c.A, fixed, EmptyReaVec, 0, "");
  EXPECT_EQ(x.Data()[2], 42.0);
  double expected = 0.0;
  for (int i = 0; i < 8; ++i) {
    expected = std::max(expected, std::fabs(old.Data()[i] - all.Data()[i]));
    if (i != 2) {
      EXPECT_EQ(x.Data()[i], all.Data()[i]);
    }
  }
  EXPECT_DOUBLE_EQ(increment, expected);

  ReaVec clamped(8, 0.0);
  solver.SolveClamped(c.b, clamped, *c.A, BitVec(8), 0.5, 0.45, EmptyReaVec, 0, "");
  for (int i = 0; i < 8; ++i) {
    EXPECT_LE(clamped.Data()[i], 0.5);
    EXPECT_GE(clamped.Data()[i], 0.45);
  }

  ReaVec zero(8, 0.0), start(8, 0.0), w(8, 2.0);
  start.Data()[1] = -3.0;
  start.Data()[5] = 1.0;
  ReaVec y(start);
  EXPECT_EQ(solver.Solve(zero, y, *c.A, BitVec(8), EmptyReaVec, 0, ""), 3.0);
  EXPECT_EQ(y.MaxAbs(), 0.0);
  ReaVec z(start);
  EXPECT_EQ(solver.Solve(zero, z, *c.A, BitVec(8), w, 0, ""), 8.0);
}

TEST_F(SolverRuns, SolveInPlaceHandsBackThePreviousUnknowns)
{
  Chain c(25);
  Solver solver(4, 1e-12, 100, "chain");
  ReaVec x(25, 0.25);
  ReaVec b(c.b);
  solver.SolveInPlace(b, x, *c.A, 0, "", EmptyReaVec);
  EXPECT_EQ(b.Data()[0], 0.25);
  EXPECT_EQ(b.Length(), 25u);
  EXPECT_LT(c.Residual(x), 1e-10);
}

TEST_F(SolverRuns, IterateFewBuildsItsPreconditionerOnDemand)
{
  Chain c(40);
  Solver solver(0, 1e-12, 300, "chain");
  ReaVec x(40, 0.0);
  EXPECT_EQ(solver.IterateFew(c.b, x, *c.A, 0), SolveResult::Converged);  // 30 iterations are plenty
  EXPECT_LT(c.Residual(x), 1e-10);
  Solver few(0, 1e-12, 5, "few");
  ReaVec y(40, 0.0);
  EXPECT_EQ(few.IterateFew(c.b, y, *c.A, 0), SolveResult::LimitPassed);  // 0.5 iterations: none
  EXPECT_EQ(y.MaxAbs(), 0.0);
  AllocReset();
}

TEST_F(SolverRuns, Solve3RunsPassesWithTheCoupler)
{
  struct Counter : SolveCoupler {
    int calls = 0;
    void Update(ReaVec&, ReaVec&, ReaVec&) override { ++calls; }
  } coupler;
  Chain c(20);
  Solver solver(1, 1e-12, 60, "chain");
  ReaVec b2(c.b), b3(20, 0.0), x1(20, 0.0), x2(20, 0.0), x3(20, 5.0);
  b2 *= 2.0;
  solver.Solve3(c.b, b2, b3, x1, x2, x3, *c.A, coupler, 3, 0, "");
  EXPECT_GE(coupler.calls, 1);
  EXPECT_LT(c.Residual(x1), 1e-10);
  for (int i = 0; i < 20; ++i)
    EXPECT_NEAR(x2.Data()[i], 2.0 * x1.Data()[i], 1e-10);
  EXPECT_EQ(x3.MaxAbs(), 0.0);
}

TEST_F(SolverRuns, NormaliseScalesMatrixAndVector)
{
  Chain c(4);
  Solver solver(0, 1e-6, 10, "n");
  ReaVec v(4, 6.0);
  solver.Normalise(v, *c.A);
  EXPECT_DOUBLE_EQ(*(*c.A)(0, 0), 1.0);
  EXPECT_DOUBLE_EQ(v.Data()[0], 2.0);
}

// 3 x = b: BiCGSTAB meets its tolerance at the first half step, and the
// step's progress line counts that one iteration, not the limit of 1000.
TEST_F(SolverRuns, HalfStepConvergenceLogsTheIterationsTaken)
{
  SparseMatrixStruct s(4, 4, 1, 1, 0);
  SystemSparseMatrix A(s);
  for (int i = 0; i < 4; ++i)
    A.addValue(i, i, 3.0);
  Solver solver(Solver::StabBiConjugateGradient, 1e-10, 1000, "Transpiration");
  ReaVec b(4), x(4, 0.0);
  for (int i = 0; i < 4; ++i)
    b.Data()[i] = 3.0 * (i + 1);
  TheSolveLog().Clear();
  solver.SolveInPlace(b, x, A, 1, "Top", EmptyReaVec);
  EXPECT_EQ(TheSolveLog().Summary(), "Top 1");
  for (int i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(x.Data()[i], i + 1.0);
}

TEST_F(SolverRuns, NotSolvedWarnings)
{
  Chain c(30);
  struct Case {
    int verbosity;
    bool expected;
  };
  // The run's tally counts each of them, printed or not.
  const auto notSolved = [] {
    for (const SolveLog::Tally& t : TheSolveLog().Tallies())
      if (t.label == "u")
        return t.notSolved;
    return 0;
  };
  const int before = notSolved();
  for (const Case& k : {Case{0, true}, Case{2, false}}) {
    SetVerbosity(k.verbosity);
    Solver solver(0, 1e-14, 1, "few");  // one step of exact ILU: the increment test fails
    ReaVec x(30, 0.0);
    testing::internal::CaptureStderr();
    solver.Solve(c.b, x, *c.A, BitVec(30), EmptyReaVec, 0, "u");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("Not Solved few u after 1 Iterations. Norm = ") != std::string::npos, k.expected) << log;
  }
  SetVerbosity(0);
  EXPECT_EQ(notSolved(), before + 2);

  // A zero stabilisation parameter of BiCGSTAB has not converged either:
  // A = [-2 -1; 0 1], b = (1, 1) gives omega = 0 in the first iteration.
  SparseMatrixStruct s(2, 2, 1, 1, 0);
  s.AddPosition(0, 1);
  s.AddPosition(1, 0);
  SystemSparseMatrix A(s);
  A.addValue(0, 0, -2.0);
  A.addValue(0, 1, -1.0);
  A.addValue(1, 1, 1.0);
  const auto stab = ReadSolverCard(
      "NonSymmetric stab Max_Iter 10 Tolerance 1e-10 Solver StabBiConjugateGradient "
      "Preconditioner None");
  ReaVec b(2, 1.0), x(2, 0.0);
  testing::internal::CaptureStderr();
  stab->Solve(b, x, A, BitVec(2), EmptyReaVec, 0, "u");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not Solved stab u after 10 Iterations. Norm = 2"),
            std::string::npos);
}

// BiCG and BiCGSTAB with ILU solve a system of 52 900 unknowns (ordered and
// cut into parts) to their tolerance, to the same bits on one and on two threads.
TEST(SolverOrdered, SameBitsOnOneAndTwoThreads)
{
  const RunPool pool(1 << 22);  // its own pool: the ordered system needs larger blocks
  const int kept = ThreadCount();
  const test::TriangleGrid g(230);
  EXPECT_GE(g.n, kParallelItems);
  const std::vector<double> b = test::Wave(g.n, 0.5);
  for (const int type : {Solver::BiConjugateGradient, Solver::StabBiConjugateGradient}) {
    SCOPED_TRACE(type);
    std::vector<std::vector<double>> results;
    for (const int threads : {1, 2}) {
      SetThreadCount(threads);
      Solver solver(type, 1e-10, 300, "ordered");
      ReaVec rhs(static_cast<std::uint32_t>(g.n)), x(static_cast<std::uint32_t>(g.n), 0.0);
      std::copy(b.begin(), b.end(), rhs.Data());
      solver.Solve(rhs, x, *g.A, BitVec(), ReaVec(), 1, "test");
      results.emplace_back(x.begin(), x.end());
    }
    SetThreadCount(kept);
    EXPECT_EQ(results[0], results[1]);
    std::vector<double> ax(g.n);
    g.A->Multiply(results[0].data(), ax.data());
    double error = 0.0;
    for (int i = 0; i < g.n; ++i)
      error = std::max(error, std::fabs(ax[i] - b[i]));
    EXPECT_LT(error, 1e-7);
  }
}

TEST(SolverFatal, SingularAndWrongType)
{
  AllocInit(1 << 20);
  SparseMatrixStruct s(2, 2, 1, 1, 0);
  s.AddPosition(0, 1);
  s.AddPosition(1, 0);
  SymmetricSparseMatrix A(s);
  A.addValue(0, 0, 1.0);
  A.addValue(0, 1, 1.0);
  A.addValue(1, 1, 1.0);
  ReaVec b(2, 0.0), x(2, 0.0);
  b.Data()[0] = 1.0;
  const auto cg =
      ReadSolverCard("Symmetric sing Max_Iter 10 Tolerance 1e-10 Solver ConjugateGradient Preconditioner None");
  EXPECT_FATAL(cg->Solve(b, x, A, BitVec(2), EmptyReaVec, 0, "p"), 1, "Singular system found in sing p\n");
  Solver explicitType(2, 1e-6, 10, "expl");
  EXPECT_FATAL(explicitType.Solve(b, x, A, BitVec(2), EmptyReaVec, 0, ""), 1, "Wrong Solver Type expl\n");
  const auto gmres = ReadSolverCard("NonSymmetric g Max_Iter 10 Tolerance 1e-10 Solver GMRes");
  EXPECT_FATAL(gmres->Solve(b, x, A, BitVec(2), EmptyReaVec, 0, ""), 1, "Invalid m dimension in GMRES.\n");
}

}  // namespace
}  // namespace fluvane
