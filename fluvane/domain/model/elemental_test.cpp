#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fluvane/domain/model/domain_testing.h"
#include "fluvane/domain/model/integrate.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// The unit square cut into n x n squares, each split into two positively
// oriented triangles.
struct SquareGrid {
  explicit SquareGrid(int n)
  {
    const auto id = [n](int i, int j) { return 1 + i + (n + 1) * j; };
    std::ostringstream out;
    out.precision(17);
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        out << id(i, j) << ' ' << static_cast<double>(i) / n << ' ' << static_cast<double>(j) / n << " 0\n";
    nodes = out.str();
    out.str("");
    out << "ElmSet 1 ElmType Triangle NNode 3;\nElements\n";
    int element = 0;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        out << ++element << ' ' << id(i, j) << ' ' << id(i + 1, j) << ' ' << id(i + 1, j + 1) << '\n';
        out << ++element << ' ' << id(i, j) << ' ' << id(i + 1, j + 1) << ' ' << id(i, j + 1) << '\n';
      }
    out << "End Elements\nEnd;\n";
    sets = out.str();
  }
  std::string nodes, sets;
};

// A hand domain with its nodal vectors, SystemMatrix and nodal operators.
struct ElementalDomain {
  ElementalDomain(const std::string& nodes, const std::string& sets, bool assemble = true)
      : hand(nodes, sets, test::ScratchName("el.dat"))
  {
    FluidDomain& d = *hand;
    n = static_cast<std::uint32_t>(d.NodeCount);
    for (ReaVec* v : {&d.Vx, &d.Vy, &d.Vz, &d.Vx_, &d.Vy_, &d.Vz_, &d.Work1, &d.Work2, &d.Work3, &d.ElementSize,
                      &d.LumpedMass, &d.InvLumpedMass, &d.WorkX})
      v->Resize(n, 0.0);
    d.SystemMatrix = std::make_unique<SystemSparseMatrix>(*d.Structure);
    if (assemble)
      d.AssembleSystemMatrixes();
    d.Dt = d.DtTheta = 0.5;
    d.InvDt = d.InvDtTheta = 2.0;
    hand.run.referenceVelocity = 1.0;
  }
  FluidDomain& operator*() { return *hand; }
  FluidDomain* operator->() { return hand.operator->(); }
  ReaVec Vector(double value) const { return ReaVec(n, value); }
  double Entry(int i, int j) { return *(*hand->SystemMatrix)(i, j); }

  test::HandDomain hand;
  std::uint32_t n;
};

// y = A x for a sparse matrix over plain vectors.
std::vector<double> Product(const SparseMatrix& a, const std::vector<double>& x)
{
  std::vector<double> y(x.size());
  a.Multiply(x.data(), y.data());
  return y;
}

std::vector<double> Sample(std::uint32_t n)
{
  std::vector<double> x(n);
  for (std::uint32_t i = 0; i < n; ++i)
    x[i] = std::sin(1.0 + 3.7 * i);
  return x;
}

const char kTriangleNodes[] = "1 0 0 0\n2 1 0 0\n3 0 1 0\n";
const char kTriangleSet[] = "ElmSet 1 ElmType Triangle NNode 3;\nElements\n1 1 2 3\nEnd Elements\nEnd;\n";

TEST(ElementalAssembly, WorkedConvectionDiffusionTriangle)
{
  ElementalDomain e(kTriangleNodes, kTriangleSet);
  e->Vx = 1.0;
  // c = 1, a = 1, D = 1, r = 0.25: A = K + (1 / 0.5 + 0.25) M + C + 0.5 S.
  ReaVec rhs;
  const ReaVec previous = e.Vector(3.0), source = e.Vector(1.0);
  e->AssembleConvectionDiffusionSystem(previous, e.Vector(1.0), e.Vector(1.0), source, e.Vector(1.0), e.Vector(0.25),
                                       rhs);
  const double k[3][3] = {{1, -0.5, -0.5}, {-0.5, 0.5, 0}, {-0.5, 0, 0.5}};
  const double s[3][3] = {{0.5, -0.5, 0}, {-0.5, 0.5, 0}, {0, 0, 0}};
  const double c[3] = {-1.0 / 6.0, 1.0 / 6.0, 0.0};
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      const double m = a == b ? 1.0 / 12.0 : 1.0 / 24.0;
      EXPECT_NEAR(e.Entry(a, b), k[a][b] + 2.25 * m + c[b] + 0.5 * s[a][b], 1e-14);
    }
    // (c / dt prev + f) times the row sum of M, 1/6.
    EXPECT_NEAR(rhs[static_cast<std::uint32_t>(a + 1)], (2.0 * 3.0 + 1.0) / 6.0, 1e-14);
  }
  // The set operation adds once more; only the system operation zeroes.
  e->AssembleConvectionDiffusionSet(*e->GiveFluidMesh(1), previous, e.Vector(1.0), e.Vector(1.0), source, e.Vector(1.0),
                                    e.Vector(0.25), rhs);
  EXPECT_NEAR(rhs[1], 2.0 * 7.0 / 6.0, 1e-14);
  EXPECT_NEAR(e.Entry(0, 0), 2.0 * (1.0 + 2.25 / 12.0 - 1.0 / 6.0 + 0.25), 1e-14);
}

// Means only: a diffusivity of 0, 0 and 3 at the nodes acts as 1.
TEST(ElementalAssembly, CoefficientsThroughTheirMeans)
{
  ElementalDomain e(kTriangleNodes, kTriangleSet);
  ReaVec rhs, diffusivity = e.Vector(0.0);
  diffusivity[3] = 3.0;
  e->AssembleConvectionDiffusionSystem(e.Vector(0.0), e.Vector(0.0), e.Vector(0.0), e.Vector(0.0), diffusivity,
                                       e.Vector(0.0), rhs);
  EXPECT_NEAR(e.Entry(0, 0), 1.0, 1e-15);
  EXPECT_NEAR(e.Entry(1, 2), 0.0, 1e-15);
}

// Without convection and with uniform coefficients the elemental system is
// c / (theta dt) M + D L + r M of the nodal operators, for triangles,
// tetrahedra and (Gauss rule) hexahedra.
TEST(ElementalAssembly, EqualsNodalOperatorsWithoutConvection)
{
  const SquareGrid square(3);
  const test::CubeGrid tetrahedra(2, true), hexahedra(2, false);
  for (const auto& [nodes, sets] : {std::pair{square.nodes, square.sets}, std::pair{tetrahedra.nodes, tetrahedra.sets},
                                    std::pair{hexahedra.nodes, hexahedra.sets}}) {
    ElementalDomain e(nodes, sets);
    ReaVec rhs;
    const double c = 1.5, D = 0.7, r = 0.3;
    ReaVec previous = e.Vector(0.0);
    const std::vector<double> x = Sample(e.n);
    for (std::uint32_t i = 1; i <= e.n; ++i)
      previous[i] = x[i - 1];
    e->AssembleConvectionDiffusionSystem(previous, e.Vector(c), e.Vector(2.0), e.Vector(0.0), e.Vector(D), e.Vector(r),
                                         rhs);
    const std::vector<double> ax = Product(*e->SystemMatrix, x), mx = Product(*e->MassMatrix, x),
                              lx = Product(*e->LaplacianMatrix, x);
    for (std::uint32_t i = 0; i < e.n; ++i) {
      EXPECT_NEAR(ax[i], (c * 2.0 + r) * mx[i] + D * lx[i], 1e-13);
      EXPECT_NEAR(rhs[i + 1], c * 2.0 * mx[i], 1e-13);
    }
  }
}

TEST(ElementalAssembly, WorkedPressureTriangle)
{
  ElementalDomain e(kTriangleNodes, kTriangleSet);
  e->Vx[2] = 1.0;  // x-components 0, 1, 0: div u = 1
  ReaVec rhs;
  e->AssemblePressureSystem(e.Vector(0.0), e.Vector(0.0), e.Vector(0.0), e.Vector(0.0), rhs);
  for (std::uint32_t a = 1; a <= 3; ++a)
    EXPECT_NEAR(rhs[a], -1.0 / 6.0, 1e-14);  // -integral of N_a div u
  // The matrix is (dt + tau) K; the peak velocity 1 over the extent 1 in x
  // gives tau = 0.5.
  EXPECT_NEAR(e.Entry(0, 0), (0.5 + 0.5) * 1.0, 1e-14);
  EXPECT_NEAR(e.Entry(1, 0), (0.5 + 0.5) * -0.5, 1e-14);
}

// A linear pressure with its gradient as projection satisfies the
// assembled system at every node, boundary nodes included.
TEST(ElementalAssembly, PressurePatchTest)
{
  const SquareGrid square(4);
  const test::CubeGrid cube(2, true);
  for (const auto& [nodes, sets] : {std::pair{square.nodes, square.sets}, std::pair{cube.nodes, cube.sets}}) {
    ElementalDomain e(nodes, sets);
    const double gradient[3] = {0.8, -1.3, 0.4};
    ReaVec* const projection[3] = {&e->PressureProjectionX, &e->PressureProjectionY, &e->PressureProjectionZ};
    for (int c = 0; c < 3; ++c)
      projection[c]->Resize(e.n, gradient[c]);
    ReaVec p = e.Vector(0.0);
    std::vector<double> x(e.n);
    for (std::uint32_t i = 1; i <= e.n; ++i) {
      const auto node = static_cast<int>(i);
      p[i] = x[i - 1] = 2.0 + gradient[0] * *e->GiveNodeX(node, 1) + gradient[1] * *e->GiveNodeY(node, 1) +
                        gradient[2] * *e->GiveNodeZ(node, 1);
    }
    e->Vx = 1.0;  // uniform: divergence-free, and tau > 0
    ReaVec rhs;
    e->AssemblePressureSystem(e.Vector(0.0), p, e.Vector(0.0), e.Vector(0.0), rhs);
    const std::vector<double> ap = Product(*e->SystemMatrix, x);
    for (std::uint32_t i = 0; i < e.n; ++i)
      EXPECT_NEAR(ap[i], rhs[i + 1], 1e-12) << "node " << i + 1;
  }
}

TEST(ElementalAssembly, MomentumProjectionAndStorage)
{
  const SquareGrid square(2);
  ElementalDomain e(square.nodes, square.sets);
  // Without sized projections (no pressure equation) they stay empty.
  ReaVec p = e.Vector(0.0);
  for (std::uint32_t i = 1; i <= e.n; ++i)
    p[i] = 3.0 * *e->GiveNodeX(static_cast<int>(i), 1) - 2.0 * *e->GiveNodeY(static_cast<int>(i), 1);
  e->AssembleMomentumSystem(e.Vector(0.1), e.Vector(0.0), e.Vector(0.0), e.Vector(0.0), p);
  EXPECT_EQ(e->PressureProjectionX.Length(), 0u);
  // Node 5 is the centre, surrounded by linear elements: the projection is
  // the gradient of the linear pressure.
  for (ReaVec* v : {&e->PressureProjectionX, &e->PressureProjectionY, &e->PressureProjectionZ})
    v->Resize(e.n, 0.0);
  e->AssembleMomentumSystem(e.Vector(0.1), e.Vector(0.0), e.Vector(0.0), e.Vector(0.0), p);
  EXPECT_NEAR(e->PressureProjectionX[5], 3.0, 1e-13);
  EXPECT_NEAR(e->PressureProjectionY[5], -2.0, 1e-13);
  EXPECT_EQ(e->PressureProjectionZ.Max(), 0.0);
  EXPECT_EQ(e->Work3.MaxAbs(), 0.0);  // triangles: no z right-hand side
  // At rest the matrix is M / (theta dt) + nu K: its row sums are the nodal
  // volumes over theta dt; the right-hand side is -integral of N_a dp/dx.
  std::vector<double> ones(e.n, 1.0);
  const std::vector<double> sums = Product(*e->SystemMatrix, ones);
  for (std::uint32_t i = 0; i < e.n; ++i) {
    EXPECT_NEAR(sums[i], 2.0 * e->LumpedMass[i + 1], 1e-14);
    EXPECT_NEAR(e->Work1[i + 1], -3.0 * e->LumpedMass[i + 1], 1e-14);
    EXPECT_NEAR(e->Work2[i + 1], 2.0 * e->LumpedMass[i + 1], 1e-14);
  }
}

// A zero Jacobian stops with the shape-function message before any volume
// check; a clockwise triangle with the volume message.
TEST(ElementalAssembly, SingularAndClockwiseElements)
{
  const std::string line = "1 0 0 0\n2 1 0 0\n3 2 0 0\n", reversed = "1 0 0 0\n2 0 1 0\n3 1 0 0\n";
  for (const bool singular : {true, false}) {
    const std::string& nodes = singular ? line : reversed;
    ElementalDomain e(nodes, kTriangleSet, false);
    const FluidMesh& set = *e->GiveFluidMesh(1);
    const std::string element = ElementLine(*set.GiveElements().Get(1));
    const std::string text = singular ? "Problems found calculating Shape Functions in " + element
                                      : "Wrong Volume found in fluid set " + set.GiveName() + ", element " + element +
                                            "\n\tCheck surface normal orientation or mesh data";
    EXPECT_FATAL(
        {
          ReaVec rhs;
          e->AssembleConvectionDiffusionSystem(e.Vector(0.0), e.Vector(1.0), e.Vector(1.0), e.Vector(0.0),
                                               e.Vector(1.0), e.Vector(0.0), rhs);
        },
        1, test::FatalReport(text));
  }
}

}  // namespace
}  // namespace fluvane
