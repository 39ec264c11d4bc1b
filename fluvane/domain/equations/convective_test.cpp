#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fluvane/domain/equations/convective.h"
#include "fluvane/domain/equations/nodechain_testing.h"
#include "fluvane/domain/model/domain_testing.h"
#include "fluvane/domain/model/flowcore_testing.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

const char kSquareNodes[] = "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n";
const char kSquareSets[] = "ElmSet 1 ElmType Triangle NNode 3;\nElements\n1 1 2 3\n2 1 3 4\nEnd Elements\nEnd;\n";

double MaxAbs(const SparseMatrix& m)
{
  double largest = 0.0;
  for (int k = 0; k < m.StoredCount(); ++k)
    largest = std::max(largest, std::fabs(m.StoredValues()[k]));
  return largest;
}

TEST(ConvectiveMatrixes, ZeroVelocityGivesTheTimeFallback)
{
  test::FlowDomain f(kSquareNodes, kSquareSets, test::ScratchName("s.dat"), 2, 0.2);
  FluidDomain& d = *f;
  d.State.referenceVelocity = 1.0;
  d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
  EXPECT_EQ(MaxAbs(*d.ConvectiveA), 0.0);
  EXPECT_EQ(MaxAbs(*d.ConvectiveB), 0.0);
  EXPECT_NEAR(d.MeanTau, 0.1, 1e-15);
  for (std::uint32_t i = 1; i <= 4; ++i)
    EXPECT_NEAR(d.Tau[i], 0.1, 1e-15);
  EXPECT_NEAR(d.TauVMin, 0.025 * 0.1, 1e-15);
  EXPECT_NEAR(d.TauVMax, 25 * 0.1, 1e-14);
  // A zero mean: the minimum floors at 1e-14 above the maximum, both limits
  // become theta dt.
  d.DtTheta = 0.0;
  d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
  EXPECT_EQ(d.TauVMin, 0.0);
  EXPECT_EQ(d.TauVMax, 0.0);
}

TEST(ConvectiveMatrixes, UniformVelocityOnALinearField)
{
  test::FlowDomain f(kSquareNodes, kSquareSets, test::ScratchName("s.dat"), 2);
  FluidDomain& d = *f;
  d.State.referenceVelocity = 1.0;
  d.Vx = 0.7;
  d.Vy = -0.4;
  d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
  const ReaVec phi = f.Field([](double x, double y, double) { return 1.0 + 2.0 * x + 3.0 * y; });
  const ReaVec one(4, 1.0);
  ReaVec product(4);
  d.ConvectiveA->Multiply(phi, product);
  for (std::uint32_t i = 1; i <= 4; ++i)
    EXPECT_NEAR(product[i], (0.7 * 2.0 - 0.4 * 3.0) * d.LumpedMass[i], 1e-14);
  d.ConvectiveA->Multiply(one, product);
  for (std::uint32_t i = 1; i <= 4; ++i)
    EXPECT_NEAR(product[i], 0.0, 1e-15);
  d.ConvectiveB->Multiply(one, product);
  for (std::uint32_t i = 1; i <= 4; ++i)
    EXPECT_NEAR(product[i], 0.0, 1e-15);
  // S symmetric and positive semi-definite: x^T S x = integral of (u . grad x)^2.
  for (int r = 0; r < 4; ++r)
    for (int p = *d.ConvectiveB->RowPointer(r); p < *d.ConvectiveB->RowPointer(r + 1); ++p)
      EXPECT_NEAR(*d.ConvectiveB->Value(p), *(*d.ConvectiveB)(*d.ConvectiveB->ColumnIndex(p), r), 1e-15);
  d.ConvectiveB->Multiply(phi, product);
  EXPECT_NEAR(ReaVec::Dot(phi, product), 0.2 * 0.2 * 1.0, 1e-14);
  // tau_e = 0.5 (|0.7 x 1| + |0.4 x 1|) / 0.65 on both elements.
  for (std::uint32_t i = 1; i <= 4; ++i)
    EXPECT_NEAR(d.Tau[i], 0.5 * 1.1 / 0.65, 1e-14);
}

TEST(ConvectiveMatrixes, MeshMovingWithTheFluidAndTheSkip)
{
  test::FlowDomain f(kSquareNodes, kSquareSets, test::ScratchName("s.dat"), 2, 0.5);
  FluidDomain& d = *f;
  d.State.referenceVelocity = 1.0;
  d.Vx = f.Field([](double, double y, double) { return y; });
  d.Vy = f.Field([](double x, double, double) { return -x; });
  d.EquationFlags[12] = 1;
  for (ReaVec* m : {&d.Mx, &d.My, &d.Mz})
    m->Resize(4, 0.0);
  d.Mx.SetScaled(d.Vx, d.DtTheta);
  d.My.SetScaled(d.Vy, d.DtTheta);
  d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
  EXPECT_NEAR(MaxAbs(*d.ConvectiveA), 0.0, 1e-15);
  EXPECT_NEAR(MaxAbs(*d.ConvectiveB), 0.0, 1e-15);
  d.EquationFlags[12] = 0;
  d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
  const double assembled = MaxAbs(*d.ConvectiveA);
  EXPECT_GT(assembled, 0.0);
  // A settled velocity skips the assembly and says so.
  d.AdvectionNorm = 0.05;
  d.State.incrementRatios[1] = 0.01;
  d.Vx = 0.0;
  testing::internal::CaptureStdout();
  d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "CalcConvectiveMatrixes jumped\n");
  EXPECT_EQ(MaxAbs(*d.ConvectiveA), assembled);
}

// Quadratic triangles through the Gauss routine: the same exact identities,
// and tau_e halved.
TEST(ConvectiveMatrixes, GaussRoutineOfQuadraticTriangles)
{
  const char nodes[] = "1 0 0 0\n2 1 0 0\n3 0 1 0\n4 .5 0 0\n5 .5 .5 0\n6 0 .5 0\n";
  const char sets[] = "ElmSet 1 ElmType Triangle NNode 6;\nElements\n1 1 2 3 4 5 6\nEnd Elements\nEnd;\n";
  test::FlowDomain f(nodes, sets, test::ScratchName("q.dat"), 2);
  FluidDomain& d = *f;
  d.State.referenceVelocity = 1.0;
  d.Vx = 1.0;
  d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
  const ReaVec phi = f.Field([](double x, double, double) { return 3.0 * x; });
  ReaVec product(6);
  d.ConvectiveA->Multiply(phi, product);
  for (std::uint32_t i = 1; i <= 6; ++i)
    EXPECT_NEAR(product[i], 3.0 * d.LumpedMass[i], 1e-8);
  // 0.5 x 0.5 (|1 x 1| + |1e-14 x 1|) / (1 + 1e-28 + 1e-28).
  EXPECT_NEAR(d.MeanTau, 0.25, 1e-12);
}

// The directional Laplacians add up to the Laplacian; a linear field in x
// has energy (area) in LaplacianXX only; the nodal extents of the unit
// square's two triangles are 1 in x and y, 0 in z.
TEST(AuxiliaryMatrixes, UnitSquare)
{
  test::FlowDomain f(kSquareNodes, kSquareSets, test::ScratchName("s.dat"), 2);
  FluidDomain& d = *f;
  d.AssembleAuxiliaryMatrixes();
  const ReaVec x = f.Field([](double x, double, double) { return x; });
  ReaVec product(4);
  d.LaplacianXX->Multiply(x, product);
  EXPECT_NEAR(ReaVec::Dot(x, product), 1.0, 1e-12);
  d.LaplacianYY->Multiply(x, product);
  EXPECT_NEAR(ReaVec::Dot(x, product), 0.0, 1e-12);
  const ReaVec y = f.Field([](double, double y, double) { return 1.0 + y * y; });
  ReaVec sum(4), full(4);
  d.LaplacianXX->Multiply(y, sum);
  d.LaplacianYY->MultiplyAddTo(y, sum);
  d.LaplacianMatrix->Multiply(y, full);
  for (std::uint32_t i = 1; i <= 4; ++i) {
    EXPECT_NEAR(sum[i], full[i], 1e-12);
    EXPECT_NEAR(d.AuxiliaryX[i], 1.0, 1e-12);
    EXPECT_NEAR(d.AuxiliaryY[i], 1.0, 1e-12);
    EXPECT_EQ(d.AuxiliaryZ[i], 0.0);
  }
}

// Entry (r, c) of a sparse matrix, 0 off its pattern.
double Entry(const SparseMatrix& m, int r, int c)
{
  for (int p = *m.RowPointer(r); p < *m.RowPointer(r + 1); ++p)
    if (*m.ColumnIndex(p) == c)
      return *m.Value(p);
  return 0.0;
}

// The three-node chain as a set of two line elements of length 1 (the
// order-2 Gauss rule), on the chain's own pattern, run state and matrices.
struct LineChain {
  LineChain()
  {
    run.referenceVelocity = 1.0;
    hand = std::make_unique<test::HandDomain>(
        "1 0 0 0\n2 1 0 0\n3 2 0 0\n", "ElmSet 1 ElmType Linear NNode 2;\nElements\n1 1 2\n2 2 3\nEnd Elements\nEnd;\n",
        test::ScratchName("chain.dat"), false, 0, run);
  }
  // theta dt = 1/2; the limits' ratios 0.025 and 25 (velocity), 0.05 and 5
  // (pressure).
  ConvectiveView View(const ReaVec& mesh, bool meshDeforms)
  {
    FluidDomain& d = **hand;
    return {d.FluidMeshes,
            3,
            d.DomainNumber,
            &chain.pattern,
            patterns,
            records,
            slots,
            &chain.convection,
            &chain.streamline,
            tau,
            {&mesh, &mesh, &mesh},
            meshDeforms,
            chain.lumped,
            chain.inverse,
            0.5,
            2.0,
            0.0,
            0.025,
            25.0,
            0.05,
            5.0,
            mean,
            tauVMin,
            tauVMax,
            tauPMin,
            tauPMax,
            run};
  }
  test::NodeChain chain;
  RunState run{};
  std::unique_ptr<test::HandDomain> hand;
  SetPatterns patterns;
  std::vector<double> records, slots;
  ReaVec tau;
  double mean = 0.0, tauVMin = 0.0, tauVMax = 0.0, tauPMin = 0.0, tauPMax = 0.0;
};

// With u = 1 along the chain, by hand: C = int N_a dN_b/dx and S = u^2 K are
// the chain's C and K; tau_e = h / (2 |u|) = 1/2 on both elements, so the
// nodal tau and its mean are 1/2 and the limits the ratios times 1/2. A mesh
// moving with the fluid (M = theta dt u) leaves no relative velocity: C = S
// = 0 and tau the fallback theta dt / 2 = 1/4.
TEST(ConvectiveView, LineChainWithAUniformVelocity)
{
  LineChain line;
  const auto Values = test::NodeChain::Values;
  const ReaVec u = Values({1, 1, 1}), none, mesh = Values({0.5, 0.5, 0.5});
  const test::NodeChain& chain = line.chain;
  CalcConvectiveMatrixes(line.View(mesh, false), u, none, none);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const auto R = static_cast<std::size_t>(r), C = static_cast<std::size_t>(c);
      EXPECT_NEAR(Entry(chain.convection, r, c), chain.C[R][C], 1e-14) << r << "," << c;
      EXPECT_NEAR(Entry(chain.streamline, r, c), chain.K[R][C], 1e-14) << r << "," << c;
    }
  for (std::uint32_t i = 1; i <= 3; ++i)
    EXPECT_NEAR(line.tau[i], 0.5, 1e-14) << i;
  EXPECT_NEAR(line.mean, 0.5, 1e-14);
  EXPECT_NEAR(line.tauVMin, 0.0125, 1e-15);
  EXPECT_NEAR(line.tauVMax, 12.5, 1e-13);
  EXPECT_NEAR(line.tauPMin, 0.025, 1e-15);
  EXPECT_NEAR(line.tauPMax, 2.5, 1e-14);

  CalcConvectiveMatrixes(line.View(mesh, true), u, none, none);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(Entry(chain.convection, r, c), 0.0) << r << "," << c;
      EXPECT_EQ(Entry(chain.streamline, r, c), 0.0) << r << "," << c;
    }
  for (std::uint32_t i = 1; i <= 3; ++i)
    EXPECT_NEAR(line.tau[i], 0.25, 1e-15) << i;
}

// The auxiliary matrices of the same chain: L_xx = K, nothing in y and z;
// the nodal extents M_L^-1 int N_a e are 1 in x, 0 in y and z.
TEST(ConvectiveView, AuxiliaryMatricesOfTheLineChain)
{
  LineChain line;
  test::NodeChain& chain = line.chain;
  SymmetricSparseMatrix xx(chain.pattern), yy(chain.pattern), zz(chain.pattern);
  ReaVec extents[3];
  FluidDomain& d = **line.hand;
  AssembleAuxiliaryMatrixes({d.FluidMeshes,
                             3,
                             d.DomainNumber,
                             &chain.pattern,
                             {&xx, &yy, &zz},
                             {&extents[0], &extents[1], &extents[2]},
                             chain.inverse});
  for (int r = 0; r < 3; ++r)
    for (int c = r; c < 3; ++c) {
      EXPECT_NEAR(Entry(xx, r, c), chain.K[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], 1e-14);
      EXPECT_EQ(Entry(yy, r, c), 0.0);
      EXPECT_EQ(Entry(zz, r, c), 0.0);
    }
  for (std::uint32_t i = 1; i <= 3; ++i) {
    EXPECT_NEAR(extents[0][i], 1.0, 1e-14) << i;
    EXPECT_EQ(extents[1][i], 0.0);
    EXPECT_EQ(extents[2][i], 0.0);
  }
}

}  // namespace
}  // namespace fluvane
