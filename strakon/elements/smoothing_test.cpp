/*
 * Checks the smoothing on small models whose elements each carry one constant value. A constant
 * field is extrapolated to the nodes unchanged, so the expected averages can be worked out by
 * hand. The solid tests read nodal values at shared and unshared nodes; the shell test compares
 * element means, since there the result goes back into the Gauss values.
 */
#include "strakon/elements/smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "strakon/elements/shellstrengths.h"
#include "strakon/elements/solidstrengths.h"
#include "strakon/model/mesh.h"
#include "strakon/model/model_testing.h"
#include "strakon/model/project.h"

namespace strakon {
namespace {

// Builds the text of one mesh for ReadModel. The coordinates may be empty when an earlier mesh of
// the model already defines the nodes.
std::string Block(const char* type, int nnode, const std::string& coordinates, const std::string& elements)
{
  return std::string("mesh dimension 3 elemtype ") + type + " nnode " + std::to_string(nnode) + "\ncoordinates\n" +
         coordinates + "end coordinates\nelements\n" + elements + "end elements\n";
}

// Gauss values of one element all set to v, for every component.
void FillElement(ReaVec& strengths, int32_t element, int32_t valuesPerElement, double v)
{
  for (int32_t k = 0; k < valuesPerElement; ++k)
    strengths[(element - 1) * valuesPerElement + k] = v;
}

// Reads the first of the node's six values, with nodes numbered from 1.
double Stress(const ReaVec& nodal, int32_t node)
{
  return nodal[(node - 1) * 6];
}

// The values 2 and 6 give 4 at the shared corners 1 to 3, while corners 4 and 5 keep 2 and 6.
// Mid-side 9 then becomes (4 + 2) / 2 = 3 and mid-side 12 becomes (4 + 6) / 2 = 5.
TEST(SmoothSolids, TetraMidSidesTakeTheMeanOverElementsOfTheirCornersMean)
{
  // Two 10-noded tetrahedra on the face 1-2-3, with the corners 4 above and
  // 5 below; mid-sides 6 (1-2), 7 (2-3), 8 (3-1), 9 (1-4), 10 (2-4),
  // 11 (3-4), 12 (1-5), 13 (3-5), 14 (2-5).
  const double corner[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
  // Entry i - 5 belongs to node i + 1, with corner numbers from 1. Node 6 takes the first pair, 1
  // and 2, and lies at (0.5, 0, 0).
  const int edges[9][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}, {1, 5}, {3, 5}, {2, 5}};
  std::string coordinates;
  for (int i = 0; i < 14; ++i) {
    coordinates += std::to_string(i + 1);
    for (int k = 0; k < 3; ++k)
      coordinates +=
          " " + std::to_string(i < 5 ? corner[i][k]
                                     : 0.5 * (corner[edges[i - 5][0] - 1][k] + corner[edges[i - 5][1] - 1][k]));
    coordinates += "\n";
  }
  // The second element lists the face as 1 3 2, which keeps its orientation positive with corner 5
  // below. Its mid-sides follow that order: 8 (1-3), 7 (3-2), 6 (2-1).
  const auto project =
      ReadModel("problem type 3d\n" +
                Block("tetrahedra", 10, coordinates, "1 1 2 3 4 6 7 8 9 10 11 1\n2 1 3 2 5 8 7 6 12 13 14 1\n") +
                "materials\n1 E=1e6 nu=0.3\nend\n");
  const Mesh& mesh = *project->Meshes[0];
  // The size of strengths and the mid-side step both depend on four points.
  ASSERT_EQ(mesh.NumGauss, 4);
  const double a = 2.0, b = 6.0;
  ReaVec strengths(2 * 4 * SolidValues), nodal;
  FillElement(strengths, 1, 4 * SolidValues, a);
  FillElement(strengths, 2, 4 * SolidValues, b);
  SmoothSolids({{&mesh, &strengths}}, nodal, 14);
  const double shared = 0.5 * (a + b);
  const struct {
    int node;
    double value;
  } expected[] = {{1, shared},
                  {4, a},
                  {5, b},
                  {6, shared},  // both elements: the mean of two shared corners
                  {9, 0.5 * (shared + a)},
                  {12, 0.5 * (shared + b)}};
  for (const auto& e : expected)
    EXPECT_NEAR(Stress(nodal, e.node), e.value, 1e-12) << e.node;
}

// Nodes 5 to 8 lie on the common face and take (1 + 3) / 2 = 2; nodes 1 and 12 belong to one
// element each and keep its value.
TEST(SmoothSolids, TwoMeshesAverageTheirSharedNodes)
{
  // Two unit hexahedra of two meshes on the face x = 1.
  std::string coordinates;
  // With x outermost and z innermost, the running number agrees with the formula for the node of
  // (x, y, z) below.
  int n = 0;
  for (int x = 0; x <= 2; ++x)
    for (int y = 0; y <= 1; ++y)
      for (int z = 0; z <= 1; ++z)
        coordinates +=
            std::to_string(++n) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
  // Node of (x, y, z): 4x + 2y + z + 1.
  const auto hexa = [](int x0) {
    // The corners go round the face z = 0 first, then round z = 1 in the same order.
    const auto id = [](int x, int y, int z) { return std::to_string(4 * x + 2 * y + z + 1); };
    return id(x0, 0, 0) + " " + id(x0 + 1, 0, 0) + " " + id(x0 + 1, 1, 0) + " " + id(x0, 1, 0) + " " + id(x0, 0, 1) +
           " " + id(x0 + 1, 0, 1) + " " + id(x0 + 1, 1, 1) + " " + id(x0, 1, 1);
  };
  const auto project =
      ReadModel("problem type 3d\n" + Block("hexahedra", 8, coordinates, "1 " + hexa(0) + " 1\n") +
                Block("hexahedra", 8, "", "2 " + hexa(1) + " 1\n") + "materials\n1 E=1e6 nu=0.3\nend\n");
  // Each vector holds one element of eight points. The second mesh's only element is number 2, so
  // its values are found at the start only if the mesh's lowest number is subtracted.
  ReaVec first(8 * SolidValues), second(8 * SolidValues), nodal;
  first = 1.0;
  second = 3.0;
  SmoothSolids({{project->Meshes[0].get(), &first}, {project->Meshes[1].get(), &second}}, nodal, 12);
  EXPECT_NEAR(Stress(nodal, 1), 1.0, 1e-12);
  EXPECT_NEAR(Stress(nodal, 5), 2.0, 1e-12);
  EXPECT_NEAR(Stress(nodal, 12), 3.0, 1e-12);
}

// Two unit quadrilaterals on the edge of nodes 2-5, the second turned about
// that edge by `fold` radians.
std::unique_ptr<Project> TwoQuads(double fold)
{
  // With fold 0 nodes 3 and 6 lie at x = 2 in the plane of the first element; a larger angle lifts
  // them by its sine.
  const double c = std::cos(fold), s = std::sin(fold);
  std::string coordinates = "1 0 0 0\n2 1 0 0\n5 1 1 0\n4 0 1 0\n";
  coordinates += "3 " + std::to_string(1 + c) + " 0 " + std::to_string(s) + "\n";
  coordinates += "6 " + std::to_string(1 + c) + " 1 " + std::to_string(s) + "\n";
  return ReadModel("problem type 3d\n" + Block("quadrilateral", 4, coordinates, "1 1 2 5 4 1\n2 2 3 6 5 1\n") +
                   "materials\n1 E=1e6 nu=0.3 t=0.1\nend\n");
}

TEST(SmoothShells, AveragesPerNodeWithinTheAngle)
{
  const int32_t slot = 4 * ShellValues;
  // A nonzero uniform is the value of both elements, while 0 stands for 1 in the first and 5 in
  // the second. The expected mean1 is the mean of element 1 after smoothing: in the flat case its
  // corners become 1, 3, 3, 1, which gives 2. The fold of 0.5 exceeds the tolerance of 0.1, so
  // each element forms its own group and keeps its mean.
  const struct {
    const char* name;
    double fold, angle, uniform, mean1;
  } cases[] = {
      // Flat: the shared corners take the mean, so the element mean is
      // (a + (a + b)/2)/2.
      {"flat", 0.0, 0.1, 0.0, (3 * 1.0 + 5.0) / 4},
      {"uniform", 0.0, 0.1, 4.0, 4.0},
      {"no angle", 0.0, -1.0, 0.0, 1.0},
      {"fold", 0.5, 0.1, 0.0, 1.0},
  };
  for (const auto& c : cases) {
    auto project = TwoQuads(c.fold);
    const Mesh& mesh = *project->Meshes[0];
    ASSERT_EQ(mesh.NumGauss, 4);
    ReaVec strengths(2 * slot);
    FillElement(strengths, 1, slot, c.uniform ? c.uniform : 1.0);
    FillElement(strengths, 2, slot, c.uniform ? c.uniform : 5.0);
    const ReaVec before = strengths;
    // Each call smooths only its own part, so both are needed before all eight components can be
    // compared.
    for (int32_t part = 0; part < 2; ++part)
      SmoothShells(mesh, strengths, part, 4, project->NumNodes, project->Materials, c.angle, nullptr);
    for (int32_t comp = 0; comp < ShellValues; ++comp) {
      double mean = 0.0;
      for (int32_t g = 0; g < 4; ++g)
        mean += strengths[g * ShellValues + comp] / 4;
      EXPECT_NEAR(mean, c.mean1, 1e-12) << c.name << comp;
    }
    // With a negative angle no corner finds a group and nothing is written back, so the values
    // must be equal exactly, not just within rounding.
    if (c.angle < 0) {
      for (int32_t k = 0; k < 2 * slot; ++k)
        EXPECT_EQ(strengths[k], before[k]) << c.name << k;
    }
  }
}

}  // namespace
}  // namespace strakon
