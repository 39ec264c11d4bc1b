#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "strakon/solvers/esparcesolver.h"
#include "strakon/solvers/skymatriu.h"
#include "strakon/solvers/sparsesolver.h"
#include "strakon/solvers/models_testing.h"

namespace strakon {
namespace {

struct SolverCase {
  const char* name;
  std::function<std::unique_ptr<LinearSolver>(int32_t)> make;
  double tolerance;  // relative, against the analytic field
};

// Test names show the solver, not the bytes of the case.
void PrintTo(const SolverCase& c, std::ostream* os)
{
  *os << c.name;
}

const SolverCase Cases[] = {
    {"skyline", [](int32_t n) { return std::make_unique<SkyMatriu>(n); }, 1e-10},
    {"sparse", [](int32_t n) { return std::make_unique<SparseSolver>(n, 1e-12, 0.1, 10000); }, 1e-6},
    {"esparce", [](int32_t n) { return std::make_unique<EsparceSolver>(n, 1e-12, 0.1, 20000); }, 1e-6},
};

class SpringBar : public testing::TestWithParam<SolverCase> {};

// 200 springs of stiffness k, degree 1 clamped: a tip load F gives
// u_i = (i-1) F / k. A second load case moves the support by delta and
// doubles the load: u_i = delta + 2 (i-1) F / k.
TEST_P(SpringBar, TipLoadThenSupportSettlement)
{
  const int32_t springs = 200;
  const int32_t n = springs + 1;
  const double k = 1000.0;
  const double F = 3.0;
  const double tol = GetParam().tolerance;
  std::unique_ptr<LinearSolver> s = GetParam().make(n);
  AssembleChain(*s, springs, k);

  ReaVec b(n);
  b = 0.0;
  b[n - 1] = F;
  s->EnterPrescribedValue(1, 0.0, b);
  ASSERT_EQ(s->Solve(b, nullptr), 0);
  const double tip = springs * F / k;
  for (int32_t i = 1; i <= n; ++i)
    EXPECT_NEAR(b[i - 1], (i - 1) * F / k, tol * tip) << "degree " << i;
  EXPECT_NEAR(s->RowTimesVector(1, b), -F, 1e-6 * F);

  const double delta = 0.05;
  ReaVec c(n);
  c = 0.0;
  c[n - 1] = 2.0 * F;
  s->EnterPrescribedValue(1, delta, c);
  ASSERT_EQ(s->Solve(c, nullptr), 0);
  for (int32_t i = 1; i <= n; ++i)
    EXPECT_NEAR(c[i - 1], delta + 2.0 * (i - 1) * F / k, tol * (delta + 2.0 * tip)) << "degree " << i;
  EXPECT_NEAR(s->RowTimesVector(1, c), -2.0 * F, 1e-6 * F);
}

// Both ends prescribed in two load cases: the field is linear between them
// and the end reactions balance.
TEST_P(SpringBar, PrescribedTipDisplacementInTwoLoadCases)
{
  const int32_t springs = 200;
  const int32_t n = springs + 1;
  const double k = 1000.0;
  const double tol = GetParam().tolerance;
  std::unique_ptr<LinearSolver> s = GetParam().make(n);
  AssembleChain(*s, springs, k);
  const double ends[2][2] = {{0.0, 0.05}, {0.02, -0.03}};
  for (const auto& e : ends) {
    ReaVec b(n);
    b = 0.0;
    s->EnterPrescribedValue(1, e[0], b);
    s->EnterPrescribedValue(n, e[1], b);
    ASSERT_EQ(s->Solve(b, nullptr), 0);
    for (int32_t i = 1; i <= n; ++i)
      EXPECT_NEAR(b[i - 1], e[0] + (i - 1) * (e[1] - e[0]) / springs, tol * 0.05) << "degree " << i;
    const double force = k * (e[1] - e[0]) / springs;
    EXPECT_NEAR(s->RowTimesVector(n, b), force, 1e-6 * k * 0.05);
    EXPECT_NEAR(s->RowTimesVector(1, b), -force, 1e-6 * k * 0.05);
  }
}

// Two coupled degrees prescribed to non-zero values keep them in every load
// case; the free rest of the chain follows the second one.
TEST_P(SpringBar, CoupledPrescribedDegreesKeepTheirValues)
{
  const int32_t n = 11;
  std::unique_ptr<LinearSolver> s = GetParam().make(n);
  AssembleChain(*s, n - 1, 10.0);
  const double values[2][2] = {{0.1, 0.3}, {0.2, -0.4}};
  for (const auto& v : values) {
    ReaVec b(n);
    b = 0.0;
    s->EnterPrescribedValue(1, v[0], b);
    s->EnterPrescribedValue(2, v[1], b);
    ASSERT_EQ(s->Solve(b, nullptr), 0);
    EXPECT_DOUBLE_EQ(b[0], v[0]);
    EXPECT_DOUBLE_EQ(b[1], v[1]);
    for (int32_t i = 3; i <= n; ++i)
      EXPECT_NEAR(b[i - 1], v[1], 1e-8) << "degree " << i;
    EXPECT_NEAR(s->RowTimesVector(2, b), 10.0 * (v[1] - v[0]), 1e-6);
  }
}

// A matrix cleared and filled again is constrained and solved as the first
// time (a P-Delta pass, a time history): degree 1 held, an elastic support
// k/2 on the tip, which carries the load F. The tip moves F / (k / 200 + k
// / 2), its support takes (k / 2) of that and the held degree the rest.
TEST_P(SpringBar, RefilledAfterSetZeroSolvesAsTheFirstTime)
{
  const int32_t springs = 200;
  const int32_t n = springs + 1;
  const double k = 1000.0, F = 3.0;
  std::unique_ptr<LinearSolver> s = GetParam().make(n);
  AssembleChain(*s, springs, k);
  const double tip = F / (k / springs + 0.5 * k);
  for (int pass = 1; pass <= 2; ++pass) {
    if (pass == 2) {
      s->SetZero();
      FillChain(*s, springs, [k](int32_t) { return k; });
    }
    s->AddToDiagonal(n, 0.5 * k);
    ReaVec b(n);
    b = 0.0;
    b[n - 1] = F;
    s->EnterPrescribedValue(1, 0.0, b);
    ASSERT_EQ(s->Solve(b, nullptr), 0) << pass;
    EXPECT_NEAR(b[n - 1], tip, GetParam().tolerance * tip) << pass;
    EXPECT_NEAR(s->RowTimesVector(1, b), -(F - 0.5 * k * tip), 1e-6 * F) << pass;
  }
}

// A chain with one spring of negative stiffness is not positive definite
// (its compliance stays positive, so it is not singular): no solver solves
// it. The direct ones meet a pivot below zero, the conjugate gradients a
// direction p with p.K p <= 0.
TEST_P(SpringBar, IndefiniteMatrixIsNotSolved)
{
  const int32_t springs = 6;
  const int32_t n = springs + 1;
  std::unique_ptr<LinearSolver> s = GetParam().make(n);
  AssembleChain(*s, springs, 0.0);
  FillChain(*s, springs, [](int32_t i) { return i == 3 ? -400.0 : 1000.0; });
  ReaVec b(n);
  b = 0.0;
  b[n - 1] = 1.0;
  s->EnterPrescribedValue(1, 0.0, b);
  const std::string info = CaptureFile([&](std::FILE* f) { EXPECT_NE(s->Solve(b, f), 0); });
  if (std::string(GetParam().name) != "skyline") {
    EXPECT_NE(info.find("Not Solved: the matrix is not positive definite (p.K p <= 0)\n"), std::string::npos) << info;
  }
}

// MultiplyVector gives K x, overwrites y and leaves x alone.
TEST_P(SpringBar, MultiplyVectorOfAssembledChain)
{
  std::unique_ptr<LinearSolver> s = GetParam().make(4);
  AssembleChain(*s, 3, 2.0);
  ReaVec x(4);
  ReaVec y(4);
  for (int32_t i = 0; i < 4; ++i) {
    x[i] = (i + 1) * (i + 1);
    y[i] = 99.0;
  }
  s->MultiplyVector(y, x);
  const double expected[4] = {2.0 * (1 - 4), 2.0 * (-1 + 8 - 9), 2.0 * (-4 + 18 - 16), 2.0 * (-9 + 16)};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(y[i], expected[i]);
    EXPECT_EQ(x[i], (i + 1) * (i + 1));
  }
}

// MultiplyBlock gives, vector by vector, what MultiplyVector gives.
TEST_P(SpringBar, MultiplyBlockMatchesSingleProducts)
{
  const int32_t n = 7;
  const int32_t m = 3;
  std::unique_ptr<LinearSolver> s = GetParam().make(n);
  AssembleChain(*s, n - 1, 2.0);
  std::vector<double> x(static_cast<std::size_t>(n * m));
  for (std::size_t k = 0; k < x.size(); ++k)
    x[k] = std::sin(1.0 + k);
  std::vector<double> y(x.size(), 99.0);
  s->MultiplyBlock(y.data(), x.data(), m);
  for (int32_t v = 0; v < m; ++v) {
    ReaVec column(n);
    ReaVec product(n);
    for (int32_t i = 0; i < n; ++i)
      column[i] = x[static_cast<std::size_t>(i * m + v)];
    s->MultiplyVector(product, column);
    for (int32_t i = 0; i < n; ++i)
      EXPECT_EQ(y[static_cast<std::size_t>(i * m + v)], product[i]) << v << " " << i;
  }
}

// |b - K u| / |b| of the chain with degree 1 held at zero, from the spring law.
double ChainResidual(const ReaVec& b, const ReaVec& u, double k)
{
  const int32_t n = b.Length();
  double rr = 0.0;
  double bb = 0.0;
  for (int32_t i = 1; i < n; ++i) {
    const double right = i + 1 < n ? u[i] - u[i + 1] : 0.0;
    const double r = b[i] - k * (u[i] - u[i - 1] + right);
    rr += r * r;
    bb += b[i] * b[i];
  }
  return std::sqrt(rr / bb);
}

// Relative residual quoted by the iteration-limit warning, or -1 without one.
double QuotedResidual(const std::string& text, int32_t limit)
{
  const std::string head = "WARNING: the conjugate gradients stopped at their limit of " + std::to_string(limit) +
                           " iterations without reaching the tolerance 1e-14; relative residual |b - K u| / |b| = ";
  const std::size_t at = text.find(head);
  return at == std::string::npos ? -1.0 : std::stod(text.substr(at + head.size()));
}

// A conjugate-gradient solve stopped by its iteration limit says so, with the
// residual it reached, in the information file and on standard error, whether
// the result is accepted or refused; a converged one says nothing.
TEST(IterationLimit, IsReportedWithTheResidualReached)
{
  const int32_t n = 400;
  const int32_t limit = 120;
  const double k = 1.0;
  struct Case {
    const char* name;
    std::function<std::unique_ptr<LinearSolver>(int32_t n, double accepted, int32_t limit)> make;
    double accepted;
    int expected;  // Solve's result
  } cases[] = {
      {"esparce accepted",
       [](int32_t m, double a, int32_t l) { return std::make_unique<EsparceSolver>(m, 1e-14, a, l); }, 1e3, 0},
      {"esparce refused",
       [](int32_t m, double a, int32_t l) { return std::make_unique<EsparceSolver>(m, 1e-14, a, l); }, 1e-20, -1},
      {"sparse accepted", [](int32_t m, double a, int32_t l) { return std::make_unique<SparseSolver>(m, 1e-14, a, l); },
       1e3, 0},
      {"sparse refused", [](int32_t m, double a, int32_t l) { return std::make_unique<SparseSolver>(m, 1e-14, a, l); },
       1e-20, -limit},
  };
  for (const Case& c : cases) {
    std::unique_ptr<LinearSolver> s = c.make(n, c.accepted, limit);
    AssembleChain(*s, n - 1, k);
    ReaVec b(n);
    b = 1.0;
    s->EnterPrescribedValue(1, 0.0, b);
    const ReaVec load = b;
    testing::internal::CaptureStderr();
    const std::string info = CaptureFile([&](std::FILE* f) { EXPECT_EQ(s->Solve(b, f), c.expected) << c.name; });
    const std::string err = testing::internal::GetCapturedStderr();
    const double quoted = QuotedResidual(info, limit);
    EXPECT_GT(quoted, 1e-10) << c.name << info;
    EXPECT_EQ(QuotedResidual(err, limit), quoted) << c.name << err;
    if (c.expected == 0) {
      EXPECT_NEAR(quoted, ChainResidual(load, b, k), 1e-5 * quoted) << c.name;  // printed to 6 digits
    }
  }
  EsparceSolver converged(11, 1e-5, 0.1, 20000);
  AssembleChain(converged, 10, k);
  ReaVec b(11);
  b = 1.0;
  converged.EnterPrescribedValue(1, 0.0, b);
  testing::internal::CaptureStderr();
  EXPECT_EQ(converged.Solve(b, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

INSTANTIATE_TEST_SUITE_P(AllSolvers, SpringBar, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<SolverCase>& info) { return info.param.name; });

}  // namespace
}  // namespace strakon
