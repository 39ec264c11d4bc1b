#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fluvane/domain/equations/momentum.h"
#include "fluvane/domain/equations/nodechain_testing.h"
#include "fluvane/domain/equations/transport.h"
#include "fluvane/domain/model/flowcore_testing.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

using Dense = std::vector<std::vector<double>>;

Dense ToDense(const SparseMatrix& m)
{
  const int n = m.Dimension();
  Dense a(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
  for (int r = 0; r < n; ++r)
    for (int p = *m.RowPointer(r); p < *m.RowPointer(r + 1); ++p)
      a[static_cast<std::size_t>(r)][static_cast<std::size_t>(*m.ColumnIndex(p))] = *m.Value(p);
  return a;
}

std::vector<double> Times(const Dense& a, const ReaVec& x)
{
  std::vector<double> y(a.size(), 0.0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < a.size(); ++j)
      y[i] += a[i][j] * x.Data()[j];
  return y;
}

std::vector<double> TransposeTimes(const Dense& a, const std::vector<double>& x)
{
  std::vector<double> y(a.size(), 0.0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < a.size(); ++j)
      y[j] += a[i][j] * x[i];
  return y;
}

// The three set-ups on a 4 x 4 grid with a rotating velocity, checked entry
// by entry against the dense combination of M, L, C and S.
TEST(Transport, SetupsAgainstDenseCombination)
{
  const auto grid = test::TriangleGrid(4, 4);
  test::FlowDomain f(grid.first, grid.second, test::ScratchName("t.dat"), 2, 0.05);
  FluidDomain& d = *f;
  d.State.referenceVelocity = 1.0;
  d.Vx = f.Field([](double, double y, double) { return 0.5 - y; });
  d.Vy = f.Field([](double x, double, double) { return x - 0.5; });
  d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
  const Dense M = ToDense(*d.MassMatrix), L = ToDense(*d.LaplacianMatrix), C = ToDense(*d.ConvectiveA),
              S = ToDense(*d.ConvectiveB);
  const ReaVec a = f.Field([](double x, double y, double) { return std::sin(3 * x) + y * y; });
  const ReaVec un = f.Field([](double x, double y, double) { return x * y + 0.3; });
  const ReaVec s = f.Field([](double x, double, double) { return 1.0 + x; });
  const ReaVec nu = f.Field([](double x, double y, double) { return 0.01 + 0.02 * x * y; });
  const ReaVec r = f.Field([](double, double y, double) { return 0.5 * y; });
  const ReaVec c = f.Field([](double x, double, double) { return x < 0.1 ? 0.0 : 1.0 + x; });
  const ReaVec g = f.Field([](double, double y, double) { return 2.0 - y; });
  const std::size_t n = static_cast<std::size_t>(d.NodeCount);
  enum Kind { Plain, Diffusive, General };
  for (Kind kind : {Plain, Diffusive, General})
    for (int type : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " type " << type);
      ReaVec b(static_cast<std::uint32_t>(n));
      if (kind == Plain)
        d.SetupTransport(a, un, s, nu, r, b, type);
      else if (kind == Diffusive)
        d.SetupTransportDiffusive(a, un, c, s, nu, r, b, type);
      else
        d.SetupTransportGeneral(a, un, c, g, s, nu, r, b, type);
      // tau from the effective diffusivity, clamped.
      std::vector<double> tau(n);
      for (std::size_t i = 0; i < n; ++i) {
        const double divisor = kind == Plain ? 1.0 : std::max((kind == Diffusive ? c : g).Data()[i], 1e-14);
        tau[i] = std::clamp(CalcStabilisationTau(d.Tau.Data()[i], nu.Data()[i] / divisor, d.ElementSize.Data()[i]),
                            d.TauVMin, d.TauVMax);
        EXPECT_NEAR(d.TauV.Data()[i], tau[i], 1e-15);
      }
      const Dense A = ToDense(*d.SystemMatrix);
      const auto Mu = Times(M, un), Ms = Times(M, s), Ca = Times(C, a), Ma = Times(M, a);
      std::vector<double> t(n);
      for (std::size_t i = 0; i < n; ++i)
        t[i] = Ca[i] * d.InvLumpedMass.Data()[i];
      auto stab = TransposeTimes(C, t);
      // div(nu grad phi) in flux form: 0.5 (nu_i + nu_j) on each flux L_ij (phi_j - phi_i).
      Dense K(n, std::vector<double>(n, 0.0));
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
          K[i][j] += i == j ? nu.Data()[i] * L[i][i] : 0.5 * (nu.Data()[i] + nu.Data()[j]) * L[i][j];
          if (i != j)
            K[i][i] += 0.5 * (nu.Data()[i] - nu.Data()[j]) * L[i][j];
        }
      for (std::size_t i = 0; i < n; ++i) {
        const double ci = kind == Plain ? 1.0 : c.Data()[i], fi = kind == General ? g.Data()[i] : 1.0;
        for (std::size_t j = 0; j < n; ++j) {
          double expected = ci * d.InvDtTheta * M[i][j] + fi * C[i][j] + tau[i] * fi * S[i][j] + K[i][j];
          if (kind == Diffusive)
            expected = ci * (d.InvDtTheta * M[i][j] + C[i][j] + tau[i] * S[i][j]) + K[i][j];
          if (i == j)
            expected += r.Data()[i] * d.LumpedMass.Data()[i];
          EXPECT_NEAR(A[i][j], expected, 1e-12) << i << "," << j;
        }
        if (type == 2 && std::fabs(a.Data()[i]) > 1e-14) {
          const double m = std::fabs(Ma[i] * d.InvLumpedMass.Data()[i]), ai = std::fabs(a.Data()[i]);
          const double beta = 1.5 - 5.0 * std::fabs((m - ai) / (ai + m));
          stab[i] *= beta < 0.0 ? 0.0 : std::min(beta, 1.0);
        }
        double expected = ci * d.InvDtTheta * Mu[i] + Ms[i];
        if (type != 0)
          expected += tau[i] * stab[i] * (kind == Diffusive ? ci : fi);
        EXPECT_NEAR(b.Data()[i], expected, 1e-12) << i;
      }
    }
  // A mass right-hand side alone, and equal clamp bounds.
  ReaVec b(static_cast<std::uint32_t>(n));
  d.BuildMassRhs(un, EmptyReaVec, b);
  const auto Mu = Times(M, un);
  for (std::size_t i = 0; i < n; ++i)
    EXPECT_NEAR(b.Data()[i], d.InvDtTheta * Mu[i], 1e-12);
  d.TauVMin = d.TauVMax = 0.125;
  d.SetupTransport(a, un, s, EmptyReaVec, EmptyReaVec, b, 1);
  for (std::uint32_t i = 1; i <= n; ++i)
    EXPECT_EQ(d.TauV[i], 0.125);
}

TEST(Transport, RatioRange)
{
  ReaVec p(4, 0.0), q(4, 0.0), v(4, 0.0);
  double max = 0.0, min = 0.0;
  // Ratios 2 and -3; q < 0 with p = 0 changes no bound but clears q.
  p[1] = 2, q[1] = 1, p[2] = -3, q[2] = 1, p[3] = 0, q[3] = -1;
  EXPECT_TRUE(CalcRatioRange(p, q, v, max, min));
  EXPECT_EQ(max, 2.0);
  EXPECT_EQ(min, -3.0);
  EXPECT_EQ(q[3], 0.0);
  // q <= 0 with p of either sign opens the range.
  p[4] = -1, q[4] = 0;
  p[3] = 1;
  EXPECT_TRUE(CalcRatioRange(p, q, v, max, min));
  EXPECT_EQ(min, -1e100);
  EXPECT_EQ(max, 1e100);
  ReaVec zero(4, 0.0), zeroQ(4, 0.0);
  max = min = 0.0;
  EXPECT_FALSE(CalcRatioRange(zero, zeroQ, v, max, min));
}

// A transport system, the explicit momentum right-hand side and the
// convection indicator on a view of its own, no domain: the three-node chain
// with theta dt = 1/2, nu = 0.1, tau_c = 0.4 and h = 1, so that the
// system's tau is 1 / (4 nu / h^2 + 1 / tau_c) = 1 / 2.9, clamped to 0.3.
TEST(Transport, SetupOnAThreeNodeView)
{
  test::NodeChain chain;
  const auto Values = test::NodeChain::Values;
  const ReaVec h = Values({1, 1, 1}), tauC = Values({0.4, 0.4, 0.4});
  ReaVec tauV;
  const TransportView view{&chain.system,
                           &chain.mass,
                           &chain.laplacian,
                           &chain.convection,
                           &chain.streamline,
                           chain.lumped,
                           chain.inverse,
                           h,
                           tauC,
                           tauV,
                           0.0,
                           0.3,
                           2.0};
  const ReaVec a = Values({1, 3, 2}), un = Values({1, 2, 3}), s = Values({1, 0, 0}), nu = Values({0.1, 0.1, 0.1}),
               r = Values({0, 1, 0});
  const Dense &M = chain.M, &K = chain.K, &C = chain.C;
  for (int type : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    ReaVec b(3);
    SetTransportTau(view, nu, nullptr);
    BuildTransportMatrix(view, nu, r);
    BuildTransportRhs(view, a, un, s, b, type);
    const double tau = 0.3;
    for (std::uint32_t i = 1; i <= 3; ++i)
      EXPECT_NEAR(tauV[i], tau, 1e-15);
    // A = M / (theta dt) + M_L diag(r) + nu K + C + tau S.
    const Dense A = ToDense(chain.system);
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j)
        EXPECT_NEAR(A[i][j], 2 * M[i][j] + (i == j && i == 1 ? 1.0 : 0.0) + 0.1 * K[i][j] + C[i][j] + tau * K[i][j],
                    1e-14)
            << i << "," << j;
    // b = M un / (theta dt) + M s, and for type 1 the projected convection
    // tau C^T M_L^-1 C a: C a = (1, 0.5, -0.5), M_L^-1 C a = (2, 0.5, -1),
    // C^T of that = (-1.25, 1.5, -0.25).
    const double expected[3][2] = {{2 * (1.0 / 3 + 2.0 / 6) + 1.0 / 3, -1.25},
                                   {2 * (1.0 / 6 + 4.0 / 3 + 3.0 / 6) + 1.0 / 6, 1.5},
                                   {2 * (2.0 / 6 + 1.0) + 0.0, -0.25}};
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(b.Data()[i], expected[i][0] + (type == 1 ? tau * expected[i][1] : 0.0), 1e-14) << i;
    // The explicit momentum right-hand side: M_L s = (1/2, 0, 0) plus the
    // same projection for type 1.
    BuildNavierStokesRhs(view, a, s, b, type);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(b.Data()[i], (i == 0 ? 0.5 : 0.0) + (type == 1 ? tau * expected[i][1] : 0.0), 1e-14) << i;
  }
  // The convection indicator of x = (0, 1, 2): M_L^-1 C x = 1 and its mass
  // average too, so against a = (1, 0, 5) it is 1 where a agrees, 2 (1 -
  // 1/1) = 0 where a vanishes and 2 (1 - 4/6) = 2/3 at the third node.
  ReaVec indicator(3), work(3);
  CalcConvectionIndicator(view, Values({0, 1, 2}), Values({1, 0, 5}), indicator, work);
  EXPECT_NEAR(indicator[1], 1.0, 1e-13);
  EXPECT_NEAR(indicator[2], 0.0, 1e-13);
  EXPECT_NEAR(indicator[3], 2.0 / 3, 1e-13);
}

}  // namespace
}  // namespace fluvane
