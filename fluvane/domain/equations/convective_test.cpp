#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
}  // namespace fluvane
