/*
 * Checks the assembled matrixes of fluid and solid domains against integrals known in closed form.
 * Meshes are written as text, read into a HandDomain and assembled; then CheckOperators and
 * CheckLaplacian multiply the matrixes by constant and linear fields, whose gradients the elements
 * reproduce up to rounding and quadrature error. DistortedElement supplies one affinely mapped
 * element for each kind in the table. Other tests cover repeated assembly, nodal volumes per set,
 * element means and the reports for badly shaped elements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fluvane/domain/model/domain_testing.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

const char kSquareNodes[] = "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n";
// Both triangles run counterclockwise and share the diagonal from node 1 to node 3, so those two
// nodes collect volume from both.
const char kSquareSets[] = "ElmSet 1 ElmType Triangle NNode 3;\nElements\n1 1 2 3\n2 1 3 4\nEnd Elements\nEnd;\n";

// Reference node positions of a kind, mapped by x = A xi + c.
struct Distorted {
  // The element kind that the reader must derive from type and node count.
  int kind;
  const char* type;
  // One row per node in the element's node order. The row length, 2 or 3, also gives the space
  // dimension.
  std::vector<std::vector<double>> reference;
  // Area or volume of the reference element. The affine map multiplies it by the determinant of A.
  double referenceMeasure;
};

// Corners first, then mid-sides, then the centre, so the first 4, 8 or 9 rows form a valid element
// each.
const std::vector<std::vector<double>> kQuad = {{-1, -1}, {1, -1}, {1, 1},  {-1, 1}, {0, -1},
                                                {1, 0},   {0, 1},  {-1, 0}, {0, 0}};
// Four vertices, six edge midpoints and the centroid at index 10. The 5-node element skips the
// midpoints and takes the centroid directly.
const std::vector<std::vector<double>> kTet = {{0, 0, 0},   {1, 0, 0},   {0, 1, 0},      {0, 0, 1},
                                               {.5, 0, 0},  {.5, .5, 0}, {0, .5, 0},     {0, 0, .5},
                                               {.5, 0, .5}, {0, .5, .5}, {.25, .25, .25}};
// Indices 0 to 7 are corners, 8 to 19 edge midpoints, 20 to 25 face centres and 26 the body
// centre. The 8-node and 20-node elements are prefixes, while the 9-node one joins the corners
// with index 26.
const std::vector<std::vector<double>> kHex = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1},  {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1},  {-1, 1, 1}, {0, -1, -1},
    {1, 0, -1},   {0, 1, -1},  {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0},  {1, 1, 0},  {-1, 1, 0}, {0, -1, 1}, {1, 0, 1},
    {0, 1, 1},    {-1, 0, 1},  {0, 0, -1},  {0, -1, 0},  {1, 0, 0},   {0, 1, 0},  {-1, 0, 0}, {0, 0, 1},  {0, 0, 0}};

std::vector<std::vector<double>> First(const std::vector<std::vector<double>>& all, size_t n)
{
  // n must not exceed the number of rows.
  return {all.begin(), all.begin() + static_cast<long>(n)};
}

// Kinds 3 and 8 are absent because the square and cube tests cover the routines with fixed
// dimension. The prism has a triangle of area 0.5 and height 2, hence the measure 1.
const Distorted kKinds[] = {
    {4, "Triangle", {{0, 0}, {1, 0}, {0, 1}, {.5, 0}, {.5, .5}, {0, .5}}, 0.5},
    {5, "Quadrilateral", First(kQuad, 4), 4.0},
    {6, "Quadrilateral", First(kQuad, 8), 4.0},
    {7, "Quadrilateral", kQuad, 4.0},
    {9, "Tetrahedra", {kTet[0], kTet[1], kTet[2], kTet[3], kTet[10]}, 1.0 / 6.0},
    {10, "Tetrahedra", First(kTet, 10), 1.0 / 6.0},
    {11, "Tetrahedra", kTet, 1.0 / 6.0},
    {12, "Hexahedra", First(kHex, 8), 8.0},
    {13, "Hexahedra", {kHex[0], kHex[1], kHex[2], kHex[3], kHex[4], kHex[5], kHex[6], kHex[7], kHex[26]}, 8.0},
    {14, "Hexahedra", First(kHex, 20), 8.0},
    {15, "Hexahedra", kHex, 8.0},
    {16, "Prisma", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, -1}, {1, 0, -1}, {0, 1, -1}}, 1.0},
};

// The determinant is 1.02 for the upper left 2 x 2 part and 1.172 for the whole matrix. Both are
// positive, so mapped elements keep their orientation and pass the check for negative volumes.
constexpr double kA[3][3] = {{1.2, 0.3, 0.1}, {0.2, 0.9, -0.2}, {0.1, 0.25, 1.1}};
constexpr double kShift[3] = {0.5, -0.25, 2.0};

double Determinant(int d)
{
  if (d == 2)
    return kA[0][0] * kA[1][1] - kA[0][1] * kA[1][0];
  return kA[0][0] * (kA[1][1] * kA[2][2] - kA[1][2] * kA[2][1]) -
         kA[0][1] * (kA[1][0] * kA[2][2] - kA[1][2] * kA[2][0]) +
         kA[0][2] * (kA[1][0] * kA[2][1] - kA[1][1] * kA[2][0]);
}

// One element of the kind, its reference nodes mapped affinely.
std::pair<std::string, std::string> DistortedElement(const Distorted& k)
{
  const int d = static_cast<int>(k.reference[0].size());
  std::ostringstream nodes, set;
  // 17 digits let each double survive the way through text unchanged, which the tight tolerances
  // need.
  nodes.precision(17);
  set << "ElmSet 1 ElmType " << k.type << " NNode " << k.reference.size() << ";\nElements\n1";
  for (size_t i = 0; i < k.reference.size(); ++i) {
    nodes << i + 1;
    for (int r = 0; r < 3; ++r) {
      // In 2D the third coordinate stays 0 and the third row and column of A go unused. The
      // reference node (1, 0) becomes (0.5 + 1.2, -0.25 + 0.2) = (1.7, -0.05).
      double x = r < d ? kShift[r] : 0.0;
      for (int c = 0; c < d && r < d; ++c)
        x += kA[r][c] * k.reference[i][static_cast<size_t>(c)];
      nodes << ' ' << x;
    }
    nodes << '\n';
    set << ' ' << i + 1;
  }
  set << "\nEnd Elements\nEnd;\n";
  return {nodes.str(), set.str()};
}

// Nodal field of a function of the coordinates.
ReaVec Field(FluidDomain& d, const std::function<double(double, double, double)>& f)
{
  // Entry i belongs to local node i, so the vector can be multiplied directly by the assembled
  // matrixes.
  ReaVec v(static_cast<std::uint32_t>(d.NodeCount));
  for (int i = 1; i <= d.NodeCount; ++i)
    v[static_cast<std::uint32_t>(i)] = f(*d.GiveNodeX(i, 1), *d.GiveNodeY(i, 1), *d.GiveNodeZ(i, 1));
  return v;
}

double Dot(const ReaVec& a, const ReaVec& b)
{
  return ReaVec::Dot(a, b);
}

// Gradient identities of a domain whose elements reproduce linear fields.
void CheckOperators(FluidDomain& d, int dimension, double volume, double tolerance = 1e-12)
{
  const ReaVec one(static_cast<std::uint32_t>(d.NodeCount), 1.0);
  const ReaVec coordinate[3] = {Field(d, [](double x, double, double) { return x; }),
                                Field(d, [](double, double y, double) { return y; }),
                                Field(d, [](double, double, double z) { return z; })};
  const SystemSparseMatrix* gradient[3] = {d.Dx.get(), d.Dy.get(), d.Dz.get()};
  const double slope[3] = {2.0, -3.0, 0.5};
  // The constant 1 must vanish under each gradient. The z term is left out in 2D, where no z
  // derivative is checked.
  const ReaVec linear = Field(d, [&](double x, double y, double z) {
    return 1.0 + slope[0] * x + slope[1] * y + (dimension == 3 ? slope[2] * z : 0.0);
  });
  ReaVec product(static_cast<std::uint32_t>(d.NodeCount));
  for (int c = 0; c < dimension; ++c) {
    SCOPED_TRACE(testing::Message() << "direction " << c);
    for (int e = 0; e < dimension; ++e) {
      // Row a of a gradient matrix holds the integrals of N_a times the derivative of N_b. Applied
      // to the coordinate of its own direction, it gives the integral of N_a, which is the lumped
      // mass; another coordinate gives 0.
      gradient[c]->Multiply(coordinate[e], product);
      for (std::uint32_t i = 1; i <= product.Length(); ++i)
        EXPECT_NEAR(product[i], c == e ? d.LumpedMass[i] : 0.0, 1e-12) << "node " << i << " field " << e;
    }
    // The derivatives of all shape functions sum to 0, so each row must cancel on a constant
    // field.
    gradient[c]->Multiply(one, product);
    for (std::uint32_t i = 1; i <= product.Length(); ++i)
      EXPECT_NEAR(product[i], 0.0, 1e-12);
    // Division by the nodal volume turns the integrated gradient back into a nodal value, here the
    // slope at every node, including those on the boundary.
    gradient[c]->Multiply(linear, product);
    for (std::uint32_t i = 1; i <= product.Length(); ++i)
      EXPECT_NEAR(product[i] * d.InvLumpedMass[i], slope[c], 1e-10) << "node " << i;
  }
  EXPECT_NEAR(d.LumpedMass.Sum(), volume, tolerance);
  // The mass matrix stores one triangle, so twice the stored sum minus the diagonal is the sum of
  // the full matrix. For rows (2, 1) and (1, 2) the stored values 2, 1 and 2 give 10 - 4 = 6.
  EXPECT_NEAR(
      d.MassMatrix->SumValues() + d.MassMatrix->SumValues() -
          [&] {
            double diagonal = 0.0;
            for (int r = 0; r < d.NodeCount; ++r)
              diagonal += *(*d.MassMatrix)(r, r);
            return diagonal;
          }(),
      volume, tolerance);
}

void CheckLaplacian(FluidDomain& d, int dimension, double volume, double tolerance = 1e-12)
{
  ReaVec product(static_cast<std::uint32_t>(d.NodeCount));
  for (int c = 0; c < dimension; ++c) {
    // For a coordinate x, the product x L x is the integral of its squared gradient. That gradient
    // has length 1, so the result is the volume.
    const ReaVec x = Field(d, [c](double x, double y, double z) { return c == 0 ? x : c == 1 ? y : z; });
    d.LaplacianMatrix->Multiply(x, product);
    EXPECT_NEAR(Dot(x, product), volume, tolerance);
  }
}

TEST(SystemMatrixes, UnitSquareAndCube)
{
  {
    test::HandDomain square(kSquareNodes, kSquareSets, test::ScratchName("square.dat"));
    square->AssembleSystemMatrixes();
    CheckOperators(*square, 2, 1.0);
    CheckLaplacian(*square, 2, 1.0);
    const RunState& run = square.run;
    EXPECT_NEAR(run.totalFluidVolume, 1.0, 1e-14);
    // Each triangle has sides 1, 1 and the square root of 2, a mean of about 1.138. As both are
    // equal, the weighted nodal mean is the same at all nodes.
    EXPECT_NEAR(run.maxElementSize, (2.0 + std::sqrt(2.0)) / 3.0, 1e-14);
    EXPECT_NEAR(run.minElementSize, run.maxElementSize, 1e-14);
    // Dz is zeroed and stays 0 in 2D.
    EXPECT_EQ(square->Dz->SumValues(), 0.0);
  }
  const test::CubeGrid cube(1, true);
  test::HandDomain domain(cube.nodes, cube.sets, test::ScratchName("cube.dat"));
  domain->AssembleSystemMatrixes();
  CheckOperators(*domain, 3, 1.0);
  CheckLaplacian(*domain, 3, 1.0);
  EXPECT_NEAR(domain.run.totalFluidVolume, 1.0, 1e-14);
  EXPECT_NEAR(domain.run.maxElementSize, domain.run.minElementSize, 1e-14);
}

TEST(SystemMatrixes, EveryOtherVolumeKind)
{
  for (const Distorted& k : kKinds) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind);
    const auto [nodes, set] = DistortedElement(k);
    test::HandDomain domain(nodes, set, test::ScratchName("element.dat"));
    // Stops here if the reader picks another kind, since the volume checks alone would not reveal
    // it.
    ASSERT_EQ(domain->GiveFluidMesh(1)->GiveElementKind(), k.kind);
    domain->AssembleSystemMatrixes();
    const int d = static_cast<int>(k.reference[0].size());
    // For the 6-node triangle this is 1.02 * 0.5 = 0.51, and for the hexahedra 1.172 * 8 = 9.376.
    const double volume = Determinant(d) * k.referenceMeasure;
    // The weights of the 6-point triangle rule sum to 1/2 within 4e-9.
    const double tolerance = k.kind == 4 ? 1e-8 * volume : 1e-12;
    CheckOperators(*domain, d, volume, tolerance);
    CheckLaplacian(*domain, d, volume, tolerance);
    EXPECT_NEAR(domain.run.totalFluidVolume, volume, tolerance);
  }
}

TEST(SystemMatrixes, RepeatedAssemblyAndGradientsAlone)
{
  const test::CubeGrid cube(2, false);
  test::HandDomain domain(cube.nodes, cube.sets, test::ScratchName("hexa.dat"));
  domain->AssembleSystemMatrixes();
  // Copied, because the second assembly writes into the same storage. The comparison is exact: the
  // same additions in the same order must give the same bits, while a matrix that was not zeroed
  // would come out doubled.
  const std::vector<double> dx(domain->Dx->StoredValues(), domain->Dx->StoredValues() + domain->Dx->StoredCount());
  const std::vector<double> mass(domain->MassMatrix->StoredValues(),
                                 domain->MassMatrix->StoredValues() + domain->MassMatrix->StoredCount());
  domain->AssembleSystemMatrixes();
  EXPECT_EQ(std::vector<double>(domain->Dx->StoredValues(), domain->Dx->StoredValues() + dx.size()), dx);
  EXPECT_EQ(std::vector<double>(domain->MassMatrix->StoredValues(), domain->MassMatrix->StoredValues() + mass.size()),
            mass);
  // A missing Dx is created; the others are zeroed and refilled.
  domain->Dx.reset();
  *domain->Dy->StoredValues() += 1.0;
  // Dy starts with one entry off by 1, so CheckOperators would fail if it were refilled without
  // being zeroed. It also uses the lumped mass of the earlier assembly, which this call has to
  // leave alone.
  domain->AssembleGradientMatrixes();
  for (size_t i = 0; i < dx.size(); ++i)
    EXPECT_NEAR(domain->Dx->StoredValues()[i], dx[i], 1e-15);
  CheckOperators(*domain, 3, 1.0);
}

TEST(SystemMatrixes, SetsKeepTheirShareOfNodalVolumes)
{
  // The same two triangles as in kSquareSets, but each in a set of its own.
  const std::string sets =
      "ElmSet 1 ElmType Triangle NNode 3;\nElements\n1 1 2 3\nEnd Elements\n"
      "ElmSet 2 ElmType Triangle NNode 3;\nElements\n2 1 3 4\nEnd Elements\nEnd;\n";
  test::HandDomain domain(kSquareNodes, sets, test::ScratchName("two.dat"));
  domain->AssembleSystemMatrixes();
  // Node 1 and 3 are shared: each set keeps a third of its triangle there.
  const ReaVec& first = domain->GiveFluidMesh(1)->GiveNodalValues();
  ASSERT_EQ(first.Length(), 3u);
  for (std::uint32_t k = 1; k <= 3; ++k)
    EXPECT_NEAR(first[k], 0.5 / 3.0, 1e-15);
  // Node 1 gets 1/6 from each triangle, together 1/3, while node 2 belongs to the first triangle
  // only.
  EXPECT_NEAR(domain->LumpedMass[1], 1.0 / 3.0, 1e-15);
  EXPECT_NEAR(domain->LumpedMass[2], 1.0 / 6.0, 1e-15);
}

TEST(SolidMatrixes, DirectionalLaplaciansAndGradients)
{
  // Both domains use the same mesh, so their matrixes store their entries in the same order and
  // can be compared position by position.
  const test::CubeGrid cube(1, true);
  test::HandDomain fluid(cube.nodes, cube.sets, test::ScratchName("fluid.dat"));
  test::HandDomain solid(cube.nodes, cube.sets, test::ScratchName("solid.dat"), true);
  fluid->AssembleSystemMatrixes();
  solid->AssembleSystemMatrixes();
  EXPECT_NEAR(solid.run.totalSolidVolume, 1.0, 1e-14);
  CheckOperators(*solid, 3, 1.0);
  // The fluid Laplacian is the sum of the three unmixed solid matrixes.
  const SparseMatrix& l = *fluid->LaplacianMatrix;
  for (int p = 0; p < l.StoredCount(); ++p)
    EXPECT_NEAR(solid->LaplacianXX->StoredValues()[p] + solid->LaplacianYY->StoredValues()[p] +
                    solid->LaplacianZZ->StoredValues()[p],
                l.StoredValues()[p], 1e-14);
  ReaVec product(static_cast<std::uint32_t>(solid->NodeCount));
  const ReaVec x = Field(*solid, [](double x, double, double) { return x; });
  const ReaVec y = Field(*solid, [](double, double y, double) { return y; });
  const ReaVec z = Field(*solid, [](double, double, double z) { return z; });
  // The mixed matrix adds the xy and the yx product. For the fields y and x one of them is 0 and
  // the other integrates 1 * 1 over the unit cube, so the result is 1.
  solid->LaplacianXY->Multiply(x, product);
  EXPECT_NEAR(Dot(y, product), 1.0, 1e-12);
  solid->LaplacianYZ->Multiply(z, product);
  EXPECT_NEAR(Dot(y, product), 1.0, 1e-12);
  // The field y has no slope along x or z, so both products vanish.
  solid->LaplacianXZ->Multiply(x, product);
  EXPECT_NEAR(Dot(y, product), 0.0, 1e-12);
  const std::vector<double> dx(solid->Dx->StoredValues(), solid->Dx->StoredValues() + solid->Dx->StoredCount());
  // Dx exists already, so this takes the branch that zeroes and refills. The result must match the
  // gradients of the full assembly.
  solid.Solid().AssembleNDNMatrixes();
  for (size_t i = 0; i < dx.size(); ++i)
    EXPECT_NEAR(solid->Dx->StoredValues()[i], dx[i], 1e-15);
  // Without equation flag 10 the elastic assembly does nothing.
  solid.Solid().AssembleSolidGeneral();
}

TEST(SolidMatrixes, QuadraticTrianglesTakeTheGaussRoutine)
{
  // The first table row is kind 4, which ForEachSet hands to the general routine although it is a
  // triangle.
  const Distorted& tri6 = kKinds[0];
  const auto [nodes, set] = DistortedElement(tri6);
  test::HandDomain solid(nodes, set, test::ScratchName("tri6.dat"), true);
  solid->AssembleSystemMatrixes();
  CheckOperators(*solid, 2, Determinant(2) * 0.5, 1e-8);
  ReaVec product(static_cast<std::uint32_t>(solid->NodeCount));
  const ReaVec x = Field(*solid, [](double x, double, double) { return x; });
  const ReaVec y = Field(*solid, [](double, double y, double) { return y; });
  solid->LaplacianXY->Multiply(x, product);
  // The expected value is the area, 0.51. The wider tolerance allows for the weights of the
  // 6-point rule.
  EXPECT_NEAR(Dot(y, product), Determinant(2) * 0.5, 1e-8);
}

TEST(Elements, MeansAndCentroids)
{
  const std::string sets =
      "ElmSet 1 ElmType Punctual NNode 1;\nElements\n1 1\nEnd Elements\n"
      "ElmSet 2 ElmType Triangle NNode 3;\nElements\n2 2 3 4\nEnd Elements\nEnd;\n";
  test::HandDomain d(kSquareNodes, sets, test::ScratchName("points.dat"));
  const ReaVec v(4, 6.0);
  // A Punctual element has no vertex: its mean is 0, not a division by 0.
  const Elem& point = *d->GiveFluidMesh(1)->GiveElements().Get(1);
  EXPECT_EQ(point.MeanNodalValue(v, 1), 0.0);
  const Elem& triangle = *d->GiveFluidMesh(2)->GiveElements().Get(2);
  EXPECT_DOUBLE_EQ(triangle.MeanNodalValue(v, 1), 6.0);
  ReaVec centroid;
  // The vertices (1, 0), (1, 1) and (0, 1) average to (2/3, 2/3). The centroid vector starts empty
  // and is filled by the call.
  triangle.GiveCentroid(centroid);
  EXPECT_DOUBLE_EQ(centroid[1], 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(centroid[2], 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(centroid[3], 0.0);
}

std::string ElementLine(int number, std::initializer_list<int> nodes)
{
  // Reproduces the column layout of the error report: the element number in 5 columns and a blank,
  // then 15 columns per node. Each piece is formatted separately, so the small buffer does not
  // limit the number of nodes.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%5d ", number);
  std::string line = buffer;
  for (int n : nodes) {
    std::snprintf(buffer, sizeof buffer, "%15d", n);
    line += buffer;
  }
  return line + "\n";
}

void AssembleFails(const std::string& nodes, const std::string& sets, bool solid, const std::string& text)
{
  // The domain is built inside the checked statement, so nothing of the failing run is left over
  // for the next case.
  EXPECT_FATAL(
      {
        test::HandDomain domain(nodes, sets, test::ScratchName("bad.dat"), solid);
        domain->AssembleSystemMatrixes();
      },
      1, test::FatalReport(text));
}

TEST(SystemMatrixes, BadElementsStopTheRun)
{
  const std::string triangle = "ElmSet 1 ElmType Triangle NNode 3;\nElements\n1 1 2 3\nEnd Elements\nEnd;\n";
  // Nodes 1, 2 and 3 at (0, 0), (0, 1) and (1, 0) turn clockwise and give the signed area -0.5.
  // The solid run must report the same element under its own set name.
  const std::string clockwise = "1 0 0 0\n2 0 1 0\n3 1 0 0\n";
  AssembleFails(clockwise, triangle, false,
                "Negative Volume found in fluid set FluidMesh, element " + ElementLine(1, {1, 2, 3}) +
                    "\n\tCheck surface normal orientation");
  AssembleFails(clockwise, triangle, true,
                "Negative Volume found in solid set SolidMesh, element " + ElementLine(1, {1, 2, 3}) +
                    "\n\tCheck surface normal orientation");
  // Three nodes on one line have an area of exactly 0, which is reported by the shape function
  // calculation and not by the volume check.
  AssembleFails("1 0 0 0\n2 1 0 0\n3 2 0 0\n", triangle, false,
                "Problems found calculating Shape Functions in " + ElementLine(1, {1, 2, 3}));
  // The height of 6e-15 gives a volume of 1e-15. It is positive, yet small enough to be reported
  // as null.
  AssembleFails("1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 6e-15\n",
                "ElmSet 1 ElmType Tetrahedra NNode 4;\nElements\n7 1 2 3 4\nEnd Elements\nEnd;\n", false,
                "Null Volume found in fluid set FluidMesh, element " + ElementLine(7, {1, 2, 3, 4}));
  // Swapping nodes 2 and 3 of the unit tetrahedron changes its volume from 1/6 to -1/6.
  AssembleFails("1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n",
                "ElmSet 1 ElmType Tetrahedra NNode 4;\nElements\n7 1 3 2 4\nEnd Elements\nEnd;\n", false,
                "Negative Volume found in fluid set FluidMesh, element " + ElementLine(7, {1, 3, 2, 4}) +
                    "\n\tMesh collapsed - Check mesh data");
}

}  // namespace
}  // namespace fluvane
