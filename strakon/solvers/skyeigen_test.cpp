#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "strakon/base/messages.h"
#include "strakon/solvers/negateprescribed.h"
#include "strakon/solvers/skymatriu.h"
#include "strakon/solvers/models_testing.h"

namespace strakon {
namespace {

constexpr double Pi = 3.14159265358979323846;

// A fixed-free chain of n equal masses m and springs k: degree 1 is the
// support, degrees 2..n+1 carry the masses. The lumped mass of the support
// is negated as the constraint step does.
struct Chain {
  Chain(int32_t n, double k, double m) : n(n), k(k), m(m), K(n + 1), lumped(n + 1)
  {
    AssembleChain(K, n, k);
    lumped = m;
    ReaVec unused(n + 1);
    unused = 0.0;
    K.EnterPrescribedValue(1, 0.0, unused);
    const int32_t equations[] = {1, 2};
    const int32_t flags[] = {1, 0};
    NegatePrescribed(equations, flags, lumped);
  }
  // Closed form of the j-th circular frequency.
  double Omega(int32_t j) const { return 2.0 * std::sqrt(k / m) * std::sin((2 * j - 1) * Pi / (2.0 * (2 * n + 1))); }

  int32_t n;
  double k;
  double m;
  SkyMatriu K;
  ReaVec lumped;
};

// Frequencies against the closed form; modes of unit generalised mass, zero
// at the support and satisfying k-chain K phi = omega^2 M phi.
void CheckChainModes(int32_t n, double tolerance, bool factoriseFirst)
{
  const int32_t p = 5;
  Chain c(n, 400.0, 2.0);
  if (factoriseFirst) {
    ReaVec b(n + 1);
    b = 1.0;
    ASSERT_EQ(c.K.Solve(b, nullptr), 0);
  }
  ReaVec frequencies(p);
  std::vector<ReaVec> modes(p, ReaVec(n + 1));
  for (ReaVec& mode : modes)
    mode = 0.0;
  c.K.EigenSolve(nullptr, c.lumped, frequencies, modes.data(), p, nullptr);
  for (int32_t j = 1; j <= p; ++j) {
    EXPECT_NEAR(frequencies[j - 1], c.Omega(j), tolerance * c.Omega(j)) << "mode " << j;
    const ReaVec& phi = modes[j - 1];
    EXPECT_EQ(phi[0], 0.0);
    double mass = 0.0;
    for (int32_t i = 1; i <= n; ++i)
      mass += c.m * phi[i] * phi[i];
    EXPECT_NEAR(mass, 1.0, 1e-6);
    const double w2 = frequencies[j - 1] * frequencies[j - 1];
    for (int32_t i = 2; i <= n + 1; ++i) {
      const double left = phi[i - 2];
      const double right = i <= n ? phi[i] : phi[i - 1];
      const double kphi = c.k * ((phi[i - 1] - left) + (phi[i - 1] - right));
      EXPECT_NEAR(kphi, w2 * c.m * phi[i - 1], 1e-5 * c.k) << "mode " << j << " degree " << i;
    }
  }
}

TEST(EigenSolve, ChainOf50MassesDensePath)
{
  CheckChainModes(50, 1e-9, false);
}

TEST(EigenSolve, ChainOf300MassesSubspacePath)
{
  CheckChainModes(300, 1e-6, false);
}

TEST(EigenSolve, FactorisedStiffnessGivesTheSameModes)
{
  CheckChainModes(50, 1e-9, true);
  CheckChainModes(300, 1e-6, true);
}

// A consistent mass matrix held in a skyline object gives the same
// frequencies as the equivalent lumped vector.
TEST(EigenSolve, MassMatrixObject)
{
  for (int32_t n : {20, 120}) {
    Chain c(n, 50.0, 3.0);
    SkyMatriu M(n + 1);
    for (int32_t i = 1; i <= n + 1; ++i)
      M.ConnectDegrees(i, i);
    M.AllocMatrix();
    for (int32_t i = 2; i <= n + 1; ++i)
      M.GivePosition(i, i) = 3.0;
    M.FixDegree(1);
    ReaVec frequencies(3);
    std::vector<ReaVec> modes(3, ReaVec(n + 1));
    c.K.EigenSolve(&M, c.lumped, frequencies, modes.data(), 3, nullptr);
    for (int32_t j = 1; j <= 3; ++j)
      EXPECT_NEAR(frequencies[j - 1], c.Omega(j), 1e-6 * c.Omega(j)) << "n " << n << " mode " << j;
  }
}

TEST(EigenSolve, SingleFreeDegree)
{
  const double k = 9.0;
  const double m = 4.0;
  SkyMatriu s(2);
  AssembleChain(s, 1, k);
  s.FixDegree(1);
  ReaVec lumped(2);
  lumped[0] = -m;
  lumped[1] = m;
  ReaVec frequencies(1);
  ReaVec mode(2);
  mode = 0.0;
  s.EigenSolve(nullptr, lumped, frequencies, &mode, 1, nullptr);
  EXPECT_DOUBLE_EQ(frequencies[0], std::sqrt(k / m));
  EXPECT_DOUBLE_EQ(mode[1], 1.0 / std::sqrt(m));
  EXPECT_EQ(mode[0], 0.0);
}

// Every other mass of a chain taken away, on the dense path (40 masses) and
// the subspace path (160): the massless degrees are condensed out or left
// out, and every mode satisfies K phi = w^2 M phi on every free degree (0
// on the massless ones) with unit generalised mass.
TEST(EigenSolve, MasslessDegreesOnBothPaths)
{
  for (int32_t n : {40, 160}) {
    Chain c(n, 400.0, 2.0);
    for (int32_t i = 2; i <= n; i += 2)
      c.lumped[i] = 0.0;
    const int32_t p = 3;
    ReaVec frequencies(p);
    std::vector<ReaVec> modes(p, ReaVec(n + 1));
    for (ReaVec& mode : modes)
      mode = 0.0;
    c.K.EigenSolve(nullptr, c.lumped, frequencies, modes.data(), p, nullptr);
    for (int32_t j = 0; j < p; ++j) {
      const ReaVec& phi = modes[j];
      const double w2 = frequencies[j] * frequencies[j];
      double mass = 0.0;
      for (int32_t i = 2; i <= n + 1; ++i) {
        const double m = c.lumped[i - 1];
        mass += m * phi[i - 1] * phi[i - 1];
        const double right = i <= n ? phi[i] : phi[i - 1];
        const double kphi = c.k * ((phi[i - 1] - phi[i - 2]) + (phi[i - 1] - right));
        EXPECT_NEAR(kphi, w2 * m * phi[i - 1], 1e-6 * c.k) << "n " << n << " mode " << j + 1 << " degree " << i;
      }
      EXPECT_NEAR(mass, 1.0, 1e-6) << "n " << n << " mode " << j + 1;
      EXPECT_GT(frequencies[j], 0.0);
    }
  }
}

TEST(EigenSolveFatal, FatalCases)
{
  // No mass at all, on either path.
  const std::string noMass =
      "error: the model has no mass, so it has no natural modes: give the materials a Weight, or add "
      "nodal_point_mass or element_mass";
  ReaVec f(2);
  std::vector<ReaVec> modes(12, ReaVec(101 + 1));
  for (int32_t n : {10, 101}) {
    Chain massless(n, 1.0, 1.0);
    for (int32_t i = 1; i <= n; ++i)
      massless.lumped[i] = 0.0;
    EXPECT_FATAL(massless.K.EigenSolve(nullptr, massless.lumped, f, modes.data(), 2, nullptr), 2, FatalOutput(noMass));
  }
  // Dense path: more modes than free degrees.
  Chain small(3, 1.0, 1.0);
  ReaVec f4(4);
  EXPECT_FATAL(
      small.K.EigenSolve(nullptr, small.lumped, f4, modes.data(), 4, nullptr), 2,
      FatalOutput("The number of degrees of freedom not constraint is lower that the number of Eigenvalues required"));
  // Subspace path: a single mass degree.
  Chain single(101, 1.0, 1.0);
  for (int32_t i = 1; i < 101; ++i)
    single.lumped[i] = 0.0;
  EXPECT_FATAL(single.K.EigenSolve(nullptr, single.lumped, f, modes.data(), 1, nullptr), 2,
               FatalOutput("The number of Mass degrees of freedom is very low"));
  // Subspace path: a free-free structure cannot be factorised.
  SkyMatriu freeFree(101);
  AssembleChain(freeFree, 100, 1.0);
  ReaVec lumped(101);
  lumped = 1.0;
  EXPECT_FATAL(freeFree.EigenSolve(nullptr, lumped, f, modes.data(), 2, nullptr), 2,
               FatalOutput("Error when solving the eigenproblem, check the boundary conditions\n"));
}

// A free-free structure reports its first rigid-mode degree when solved.
TEST(EigenSolve, FreeFreeStructureReportsTheRigidModeDegree)
{
  SkyMatriu s(150);
  AssembleChain(s, 149, 2.0);
  EXPECT_EQ(s.FactorLDLt(nullptr), 150);
}

// Three mass degrees and two modes asked: one is computed, announced in the
// log; the frequency left out is set to 0 with a warning.
TEST(EigenSolve, SubspaceLowersTheNumberOfModes)
{
  Chain c(120, 100.0, 1.0);
  for (int32_t i = 1; i <= 120; ++i)
    c.lumped[i] = i % 40 == 0 ? 1.0 : 0.0;
  ReaVec frequencies(2);
  frequencies = 77.0;
  std::vector<ReaVec> modes(2, ReaVec(121));
  for (ReaVec& mode : modes)
    mode = 0.0;
  std::string log;
  const std::string warning = CaptureFile([&](std::FILE* w) {
    TheMessages().SetWarningFile(w);
    log = CaptureFile([&](std::FILE* f) { c.K.EigenSolve(nullptr, c.lumped, frequencies, modes.data(), 2, f); });
    TheMessages().SetWarningFile(nullptr);
  });
  EXPECT_EQ(warning, "Only 1 of 2 eigenvalues could be calculated; the frequencies of the others are set to 0\n");
  EXPECT_NE(log.find("\n  The amount of Eigenvalues that can be calculated are= 1 ...."), std::string::npos);
  EXPECT_NE(log.find("  Iteration Number= 1 ....\n"), std::string::npos);
  EXPECT_GT(frequencies[0], 0.0);
  EXPECT_EQ(frequencies[1], 0.0);
  // Three masses on a chain: the lowest frequency of the reduced 3-mass model
  // with springs of stiffness k/40 between them (and to the support).
  const double ks = 100.0 / 40.0;
  const double w = 2.0 * std::sqrt(ks / 1.0) * std::sin(Pi / (2.0 * 7.0));
  EXPECT_NEAR(frequencies[0], w, 1e-6 * w);
}

// n masses m in a row, each on a ground spring ground(i), neighbours coupled
// by springs kc; no degree prescribed. The reference eigenvalues come from
// Sturm sequence bisection on the tridiagonal M^-1/2 K M^-1/2.
struct GroundedRow {
  template <class Ground>
  GroundedRow(int32_t n, double m, double kc, Ground ground)
      : n(n), m(m), K(n), lumped(n), diagonal(n), coupling(kc / m)
  {
    AssembleChain(K, n - 1, kc);
    for (int32_t i = 1; i <= n; ++i) {
      K.AddToDiagonal(i, ground(i));
      diagonal[i - 1] = (ground(i) + kc * (i == 1 || i == n ? 1.0 : 2.0)) / m;
    }
    lumped = m;
  }
  // Number of eigenvalues below x.
  int32_t Below(double x) const
  {
    int32_t count = 0;
    double d = 1.0;
    for (int32_t i = 0; i < n; ++i) {
      d = diagonal[i] - x - (i > 0 ? coupling * coupling / d : 0.0);
      if (d == 0.0)
        d = -1e-300;
      count += d < 0.0;
    }
    return count;
  }
  double Omega(int32_t j) const
  {
    double lo = 0.0;
    double hi = *std::max_element(diagonal.begin(), diagonal.end()) + 2.0 * std::fabs(coupling);
    for (int32_t step = 0; step < 200; ++step) {
      const double mid = 0.5 * (lo + hi);
      (Below(mid) >= j ? hi : lo) = mid;
    }
    return std::sqrt(0.5 * (lo + hi));
  }

  int32_t n;
  double m;
  SkyMatriu K;
  ReaVec lumped;
  std::vector<double> diagonal;
  double coupling;
};

struct EigenRun {
  std::vector<double> frequencies;
  std::vector<ReaVec> modes;
  std::string log;
};

EigenRun RunEigen(SkyMatriu& K, const ReaVec& lumped, int32_t p)
{
  EigenRun run;
  ReaVec frequencies(p);
  run.modes.assign(p, ReaVec(K.GiveSize()));
  for (ReaVec& mode : run.modes)
    mode = 0.0;
  run.log = CaptureFile([&](std::FILE* f) { K.EigenSolve(nullptr, lumped, frequencies, run.modes.data(), p, f); });
  for (int32_t j = 0; j < p; ++j)
    run.frequencies.push_back(frequencies[j]);
  return run;
}

std::string IterationLines(int32_t first, int32_t last)
{
  std::string text;
  for (int32_t pass = first; pass <= last; ++pass)
    text += "  Iteration Number= " + std::to_string(pass) + " ....\n";
  return text;
}

// The start vectors (the masses, unit vectors, a pseudo-random vector) are
// not of unit generalised mass, so the error bounds of the first pass say
// nothing; with ordinary masses they passed while the frequency was still far
// off. Scaling masses and stiffness together changes neither the passes made
// nor the result.
TEST(EigenSolve, SubspaceDoesNotAcceptTheFirstPass)
{
  std::vector<std::string> logs;
  for (double scale : {1.0, 1e-4}) {
    // 1000 kg masses on ground springs softening along the row from 1.01e9 to 1e7 N/m.
    GroundedRow row(101, 1000.0 * scale, 1e5 * scale, [&](int32_t i) { return 1e7 * scale * (102 - i); });
    const EigenRun run = RunEigen(row.K, row.lumped, 1);
    EXPECT_NEAR(run.frequencies[0], row.Omega(1), 1e-9 * row.Omega(1)) << "scale " << scale;
    EXPECT_NE(run.log.find("Convergence reached"), std::string::npos) << "scale " << scale;
    logs.push_back(run.log);
  }
  EXPECT_EQ(logs[0], logs[1]);
  // A supported chain of 1000 kg masses.
  Chain c(300, 4e5, 1000.0);
  const EigenRun chain = RunEigen(c.K, c.lumped, 1);
  EXPECT_NEAR(chain.frequencies[0], c.Omega(1), 1e-9 * c.Omega(1));
}

// Uniform masses on equal ground springs: the lowest mode is the rigid
// translation, which the first start vector (the masses) holds exactly, so
// the subspace path converges on its second pass.
GroundedRow UniformRow(int32_t n)
{
  return GroundedRow(n, 2.0, 50.0, [](int32_t) { return 800.0; });
}

TEST(EigenSolve, ProgressLogsOfBothPaths)
{
  const std::string converged = "\n  Convergence reached for RTOL= 0.000001 \n";
  const std::string factorised = "LDLt factorization finished\n";
  struct Case {
    const char* name;
    std::function<EigenRun()> run;
    double omega;
    std::string log;
  };
  const Case cases[] = {
      // One free degree: no sweep at all.
      {"dense, one free degree",
       [] {
         Chain c(1, 400.0, 2.0);
         return RunEigen(c.K, c.lumped, 1);
       },
       std::sqrt(400.0 / 2.0), ""},
      // Two free degrees: the first sweep diagonalises, the second confirms.
      {"dense, two free degrees",
       [] {
         Chain c(2, 400.0, 2.0);
         return RunEigen(c.K, c.lumped, 2);
       },
       2.0 * std::sqrt(400.0 / 2.0) * std::sin(Pi / 10.0), "Sweep number 1... \nSweep number 2... \n"},
      {"subspace",
       [] {
         GroundedRow r = UniformRow(101);
         return RunEigen(r.K, r.lumped, 1);
       },
       20.0, "Solving degree 0 of 101\n" + factorised + IterationLines(1, 2) + converged + IterationLines(3, 3)},
      {"subspace, 600 degrees",
       [] {
         GroundedRow r = UniformRow(600);
         return RunEigen(r.K, r.lumped, 1);
       },
       20.0,
       "Solving degree 0 of 600\nSolving degree 500 of 600\n" + factorised + IterationLines(1, 2) + converged +
           IterationLines(3, 3)},
      {"subspace, factorised before",
       [] {
         GroundedRow r = UniformRow(101);
         EXPECT_EQ(r.K.FactorLDLt(nullptr), 0);
         return RunEigen(r.K, r.lumped, 1);
       },
       20.0, IterationLines(1, 2) + converged + IterationLines(3, 3)},
  };
  for (const Case& c : cases) {
    const EigenRun run = c.run();
    EXPECT_EQ(run.log, c.log) << c.name;
    EXPECT_NEAR(run.frequencies[0], c.omega, 1e-9 * c.omega) << c.name;
  }
}

// Closely spaced frequencies: the bounds stay above the tolerance, so the
// iteration makes its 25 passes, says so once and makes the final pass; the
// modes still have unit generalised mass and the frequencies, Ritz values,
// are not below the exact ones.
TEST(EigenSolve, SubspaceStopsAfterTheLastPass)
{
  const int32_t p = 3;
  GroundedRow row(120, 1.0, 30.0, [](int32_t) { return 1e4; });
  const EigenRun run = RunEigen(row.K, row.lumped, p);
  EXPECT_EQ(run.log, "Solving degree 0 of 120\nLDLt factorization finished\n" + IterationLines(1, 25) +
                         "\n *** No convergence in maximum number of iterations **** \n" + IterationLines(26, 26));
  for (int32_t j = 1; j <= p; ++j) {
    const double omega = row.Omega(j);
    EXPECT_GE(run.frequencies[j - 1], omega * (1.0 - 1e-12)) << "mode " << j;
    EXPECT_LT(run.frequencies[j - 1], omega * 1.01) << "mode " << j;
    double mass = 0.0;
    for (int32_t i = 0; i < row.n; ++i)
      mass += row.m * run.modes[j - 1][i] * run.modes[j - 1][i];
    EXPECT_NEAR(mass, 1.0, 1e-9) << "mode " << j;
  }
}

}  // namespace
}  // namespace strakon
