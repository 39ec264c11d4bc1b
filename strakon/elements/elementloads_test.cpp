#include "strakon/elements/elementloads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "strakon/elements/assambler_testing.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/shape.h"
#include "strakon/elements/solidstrengths.h"
#include "strakon/elements/temperatureloads.h"
#include "strakon/model/elem.h"
#include "strakon/model/loadtype.h"
#include "strakon/model/material.h"
#include "strakon/model/node.h"

namespace strakon {
namespace {

// The element loads of a numbered model assembled into a right-hand side,
// and the node forces read back from it in global axes.
struct LoadedModel : NumberedModel {
  explicit LoadedModel(const std::string& model) : NumberedModel(model), rhs(equations)
  {
    rhs = 0.0;
    Matriu A(3, 3), B(6, 6);
    int32_t cursor = 0;
    while (project->StaticLoads.Next(cursor)) {
      const Elem& e = *project->GiveElem(cursor);
      const Material* m = e.GiveMaterial(project->Materials);
      for (const LoadType* l = project->StaticLoads.Get(cursor); l; l = l->Next) {
        switch (e.GiveElemType()) {
          case Linear:
            CalcTransfMatrixBeam(e, B, m, project->ProblemType);
            AddToLoadVectorBeam(*l, e, rhs, assambler, B);
            break;
          case Triangle:
            CalcTransfMatrixShell(e, A, B, m);
            AddToLoadVectorTriangle(*l, e, rhs, assambler, A, B);
            break;
          case Quadrilateral:
            CalcTransfMatrixShell(e, A, B, m);
            AddToLoadVectorQuad(*l, e, rhs, assambler, A, B);
            break;
          default:
            AddToLoadVectorSolid(*l, e, rhs, assambler);
        }
      }
    }
  }

  std::vector<double> Force(int32_t node) const
  {
    ReaVec out(project->DofsPerNode);
    assambler.GiveNodeValues(GiveNode(node), out, rhs, nullptr);
    return std::vector<double>(out.Data(), out.Data() + out.Length());
  }
  double Sum(int component) const
  {
    double s = 0.0;
    for (int32_t n = 1; n <= project->NumNodes; ++n)
      s += Force(n)[static_cast<std::size_t>(component)];
    return s;
  }

  ReaVec rhs;
};

std::string Point(int32_t n, double x, double y, double z)
{
  return std::to_string(n) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
}

// A unit cube of 8, 20 or 27 nodes in the hexahedron's own node order.
std::string Hexa(int32_t nnode)
{
  std::string coordinates, nodes;
  for (int32_t i = 0; i < nnode; ++i) {
    const double* p = HexaNodePositions[i];
    coordinates += Point(i + 1, 0.5 * (p[0] + 1), 0.5 * (p[1] + 1), 0.5 * (p[2] + 1));
    nodes += " " + std::to_string(i + 1);
  }
  return "problem type 3d\n" + MeshBlock("hexahedra", nnode, 3, coordinates, "1" + nodes + " 1\n") +
         "materials\n1 E=1e6 nu=0.3 Weight=10\nend\n";
}

std::string Hexa20()
{
  return Hexa(20);
}

const std::string Tetra4 = "problem type 3d\n" +
                           MeshBlock("tetrahedra", 4, 3, "1 0 0 0\n2 2 0 0\n3 0 1 0\n4 0 0 3\n", "1 1 2 3 4 1\n") +
                           "materials\n1 E=1e6 nu=0.25 Weight=10\nend\nGravityDirection 0 0 -1\n";

// The tetrahedron (0, 0, 0), (2, 0, 0), (0, 1, 0), (0, 0, 3) with its
// mid-side nodes 5 to 10 on sides 1-2, 2-3, 3-1, 1-4, 2-4, 3-4.
const std::string Tetra10 = "problem type 3d\n" +
                            MeshBlock("tetrahedra", 10, 3,
                                      "1 0 0 0\n2 2 0 0\n3 0 1 0\n4 0 0 3\n5 1 0 0\n6 1 0.5 0\n7 0 0.5 0\n"
                                      "8 0 0 1.5\n9 1 0 1.5\n10 0 0.5 1.5\n",
                                      "1 1 2 3 4 5 6 7 8 9 10 1\n") +
                            "materials\n1 E=1e6 nu=0.25 Weight=10\nend\n";

// Water outside a solid presses on its face into the solid, the nodal
// forces summing to the water's force: on the face x = 0 of the unit
// cubes (face 1) under water to its top, gamma / 2 along +x; on the face
// x = 0 of the tetrahedra (face 2, the triangle (0, 0, 0), (0, 1, 0),
// (0, 0, 3)) under water to z = 3, gamma times the integral of 3 - z over
// it, 3 gamma. The face's own axes (a local load) keep their sense.
TEST(SolidLoads, WaterOnASolidFacePushesIntoTheSolid)
{
  const double gamma = 9810;
  const struct {
    std::string model;
    const char* line;
    double force;
  } cases[] = {
      {Hexa(8), "1 1 1 9810", gamma / 2}, {Hexa(20), "1 1 1 9810", gamma / 2}, {Hexa(27), "1 1 1 9810", gamma / 2},
      {Tetra4, "1 2 3 9810", 3 * gamma},  {Tetra10, "1 2 3 9810", 3 * gamma},
  };
  for (const auto& c : cases) {
    LoadedModel m(c.model + "GravityDirection 0 0 -1\nhydrostatic_loads\n" + c.line + "\nend\n");
    EXPECT_NEAR(m.Sum(0), c.force, 1e-9 * c.force) << c.line;
    EXPECT_NEAR(m.Sum(1), 0.0, 1e-9 * c.force) << c.line;
    EXPECT_NEAR(m.Sum(2), 0.0, 1e-9 * c.force) << c.line;
  }
  // A face load keeps its global sense; a local one follows the face axes,
  // whose third points into the solid from the cube's face 1.
  LoadedModel face(Hexa(8) + "face_loads\n1 1 0 0 -2\nend\n");
  EXPECT_NEAR(face.Sum(2), -2.0, 1e-12);
  LoadedModel local(Hexa(8) + "local_pressure_loads\n1 1 0 0 -2\nend\n");
  EXPECT_NEAR(local.Sum(0), -2.0, 1e-12);
}

// Strains received node by node from fluvane load a solid with the forces
// of the strain interpolated at its Gauss points. For any nodal field they
// balance in force and in moment, because at every point sum_a B_a = 0 and
// B is zero on a rigid rotation; a uniform field loads as the same strain
// given by the numbers of "temperature_loads", to the bit.
TEST(SolidLoads, ReceivedStrainsBalanceOnEverySolid)
{
  for (const std::string& model : {Hexa(8), Hexa(20), Hexa(27), Tetra4, Tetra10}) {
    const int32_t count = NumberedModel(model).project->NumNodes;
    SCOPED_TRACE(count);
    VarizorEuffer& received = TheVarizorEuffer();
    received.NodalValues.clear();
    for (int32_t n = 1; n <= count; ++n)
      received.NodalValues.push_back(1e-3 * (1.0 + 0.3 * n + 0.05 * n * n));
    received.NumValues = count;
    const LoadedModel m(model + "fluvane_temperature_loads\n1\nend\n");
    double force[3] = {}, moment[3] = {}, largest = 0.0;
    for (int32_t n = 1; n <= count; ++n) {
      const std::vector<double> f = m.Force(n);
      const Node& x = m.GiveNode(n);
      for (int32_t c = 0; c < 3; ++c) {
        force[c] += f[static_cast<std::size_t>(c)];
        moment[c] += x[(c + 1) % 3] * f[static_cast<std::size_t>((c + 2) % 3)] -
                     x[(c + 2) % 3] * f[static_cast<std::size_t>((c + 1) % 3)];
        largest = std::max(largest, std::fabs(f[static_cast<std::size_t>(c)]));
      }
    }
    ASSERT_GT(largest, 0.0);
    for (int32_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(force[c], 0.0, 1e-12 * largest) << c;
      EXPECT_NEAR(moment[c], 0.0, 1e-12 * largest) << c;
    }
    received.NodalValues.assign(static_cast<std::size_t>(count), 2e-3);
    const LoadedModel uniform(model + "fluvane_temperature_loads\n1\nend\n");
    const LoadedModel given(model + "temperature_loads\n1 1 2e-3\nend\n");
    for (int32_t n = 1; n <= count; ++n)
      EXPECT_EQ(uniform.Force(n), given.Force(n)) << n;
    ClearFluvaneValues();
  }
}

TEST(SolidLoads, SelfWeightOfALinearTetrahedronGivesEachNodeAQuarter)
{
  LoadedModel m(Tetra4 + "self_weight_loads\n1\nend\n");
  for (int32_t n = 1; n <= 4; ++n)
    EXPECT_NEAR(m.Force(n)[2], -10.0 * 1.0 / 4.0, 1e-12) << n;  // volume 2 x 1 x 3 / 6 = 1
}

TEST(SolidLoads, FacePressureOfAQuadraticHexahedronGoesToItsFaceNodes)
{
  LoadedModel m(Hexa20() + "face_loads\n1 5 0 0 -7\nend\n");
  const std::vector<int32_t> face = {5, 8, 7, 6, 20, 19, 18, 17};
  double sum = 0.0;
  for (int32_t n = 1; n <= 20; ++n) {
    const bool on = std::find(face.begin(), face.end(), n) != face.end();
    if (!on) {
      EXPECT_EQ(m.Force(n)[2], 0.0) << n;
    }
    sum += m.Force(n)[2];
  }
  EXPECT_NEAR(sum, -7.0, 1e-12);  // p times the unit area
  // Serendipity face: corners pull against the load, mid-sides carry it.
  EXPECT_GT(m.Force(5)[2], 0.0);
  EXPECT_LT(m.Force(20)[2], 0.0);
  // Self weight over the 27 points sums to the weight.
  LoadedModel w(Hexa20() + "GravityDirection 0 0 -1\nself_weight_loads\n1\nend\n");
  EXPECT_NEAR(w.Sum(2), -10.0, 1e-12);
}

TEST(SolidStrengths, LinearDisplacementFieldsGiveExactConstantStresses)
{
  // u = a x, v = b y + c x, w = d z: strains (a, b, d, c, 0, 0).
  const double a = 1e-3, b = -2e-3, c = 5e-4, d = 3e-4;
  for (const std::string& model : {Hexa20(), Tetra4}) {
    NumberedModel m(model);
    ReaVec u(m.equations);
    u = 0.0;
    for (int32_t n = 1; n <= m.project->NumNodes; ++n) {
      const Node& x = m.GiveNode(n);
      ReaVec values(3);
      values[0] = a * x[0];
      values[1] = b * x[1] + c * x[0];
      values[2] = d * x[2];
      m.assambler.EnterNodeTranslations(m.GiveNode(n), values, u);
    }
    const Mesh& mesh = *m.project->Meshes[0];
    ReaVec s(SolidValues * std::max(1, mesh.ElemType == Tetrahedra && mesh.Nnode == 4 ? 1 : mesh.NumGauss));
    if (mesh.Nnode == 4)
      CalcStrengthsTetras4(*m.project, 0, m.assambler, u, s);
    else
      CalcStrengthsSolids(*m.project, 0, m.assambler, u, s);
    Matriu D(6, 6);
    m.project->Materials.Get(1)->GiveAnySolidProps(1, D);
    const double strain[6] = {a, b, d, c, 0, 0};
    for (int32_t g = 0; g < s.Length() / SolidValues; ++g) {
      for (int32_t i = 1; i <= 6; ++i) {
        double expected = 0.0;
        for (int32_t k = 1; k <= 6; ++k)
          expected += D(i, k) * strain[k - 1];
        EXPECT_NEAR(s[g * SolidValues + i - 1], expected, 1e-9 * 2e3) << mesh.Nnode << " point " << g << " " << i;
      }
    }
  }
}

const std::string Beam = "problem type 3d\n" + MeshBlock("linear", 2, 3, "1 0 0 0\n2 2 0 0\n", "1 1 2 1\n") +
                         "materials\n1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3\nend\n";

TEST(BeamLoads, UniformLocalLoadGivesHalfAndTheFixedEndMoments)
{
  // Local z of a beam along x without material axes is global z.
  LoadedModel m(Beam + "local_pressure_loads\n1 0 0 -3\nend\n");
  const double q = -3, L = 2;
  EXPECT_NEAR(m.Force(1)[2], q * L / 2, 1e-12);
  EXPECT_NEAR(m.Force(2)[2], q * L / 2, 1e-12);
  EXPECT_NEAR(std::fabs(m.Force(1)[4]), std::fabs(q) * L * L / 12, 1e-12);
  EXPECT_NEAR(m.Force(1)[4], -m.Force(2)[4], 1e-12);

  // Projected: along the axis nothing, across it the load itself.
  LoadedModel along(Beam + "global_projected_pressure_loads\n1 5 0 0\nend\n");
  EXPECT_NEAR(along.Sum(0), 0.0, 1e-12);
  LoadedModel across(Beam + "global_projected_pressure_loads\n1 0 5 0\nend\n");
  EXPECT_NEAR(across.Sum(1), 10.0, 1e-12);
}

TEST(BeamLoads, SpanStrengthsAndDisplacementsOfTheFixedFixedCase)
{
  EXPECT_DOUBLE_EQ(GiveLocalStrength(3, 0.5, 4.0, 1.0), -16.0 / 24.0);
  EXPECT_DOUBLE_EQ(GiveLocalStrength(3, 0.0, 4.0, 1.0), 16.0 / 12.0);
  // Axial: q L^2 / (8 E A) at midspan, a length.
  EXPECT_DOUBLE_EQ(GiveLocalDisplacement(1, 0.5, 4.0, 2.0, 0.0, 8.0), 2.0 * 16.0 / 64.0);
  EXPECT_DOUBLE_EQ(GiveLocalDisplacement(2, 0.5, 4.0, 1.0, 2.0, 0.0), 256.0 / (384.0 * 2.0));
}

TEST(BeamLoads, HydrostaticAndTriangularLoadsOnBeamsStopWithTheSizeError)
{
  for (const char* block :
       {"hydrostatic_loads\n1 3 10\nend\n", "triangular_global_loads\n1 0 0 1 0 0 1 p 0 0 0 1 0 0\nend\n"})
    EXPECT_FATAL(LoadedModel(Beam + "GravityDirection 0 0 -1\n" + block), 2, "No correct size") << block;
}

// A unit square plate of one element of each face family in the x-y plane.
std::string Plate(const char* type, int nnode, const std::string& coordinates, const std::string& nodes)
{
  return "problem type 3d\n" + MeshBlock(type, nnode, 3, coordinates, "1 " + nodes + " 1\n") +
         "materials\n1 E=1e6 nu=0.3 t=0.1 Weight=20\nend\n";
}

const std::string Q9Coordinates =
    "1 0 0 0\n2 2 0 0\n3 2 1 0\n4 0 1 0\n5 1 0 0\n6 2 0.5 0\n7 1 1 0\n8 0 0.5 0\n9 1 0.5 0\n";

TEST(ShellLoads, PressuresSumToTheLoadOverTheArea)
{
  const struct {
    const char* type;
    int nnode;
    std::string nodes;
    double area;
  } cases[] = {
      {"triangle", 3, "1 2 3", 1.0},
      {"triangle", 6, "1 2 3 5 6 9", 1.0},
      {"quadrilateral", 4, "1 2 3 4", 2.0},
      {"quadrilateral", 8, "1 2 3 4 5 6 7 8", 2.0},
      {"quadrilateral", 9, "1 2 3 4 5 6 7 8 9", 2.0},
  };
  for (const auto& c : cases) {
    const std::string model = Plate(c.type, c.nnode, Q9Coordinates, c.nodes);
    LoadedModel g(model + "global_pressure_loads\n1 0 0 -4\nend\n");
    EXPECT_NEAR(g.Sum(2), -4.0 * c.area, 1e-12) << c.type << c.nnode;
    LoadedModel w(model + "GravityDirection 0 0 -1\nself_weight_loads\n1\nend\n");
    EXPECT_NEAR(w.Sum(2), -20.0 * 0.1 * c.area, 1e-12) << c.type << c.nnode;
    // A triangular load rising from 0 at x = 0 to 3 at x = 2: mean 1.5 on
    // the quadrilaterals (the triangle covers x from 0 to 2 as well).
    LoadedModel t(model + "triangular_global_loads\n1 0 0 0 0 0 3 p 0 0 0 2 0 0\nend\n");
    if (c.nnode >= 6) {
      EXPECT_NEAR(t.Sum(2), c.nnode == 6 ? 2.0 : 3.0, 1e-12) << c.type << c.nnode;
    }
  }
}

TEST(ShellLoads, EdgeAndHydrostaticLoads)
{
  const std::string model = Plate("quadrilateral", 4, Q9Coordinates, "1 2 3 4");
  // Edge 1 runs from corner 2 to corner 3 (length 1): half to each.
  LoadedModel e(model + "face_loads\n1 1 5 0 0\nend\n");
  EXPECT_NEAR(e.Force(2)[0], 2.5, 1e-12);
  EXPECT_NEAR(e.Force(3)[0], 2.5, 1e-12);
  EXPECT_EQ(e.Force(1)[0], 0.0);
  // A wall in the x-z plane with the free surface at z = 1: the water
  // pushes against the normal with gamma times the depth; the resultant is
  // gamma h^2 / 2 per unit width over the two units of width.
  const std::string wall = Plate(
      "quadrilateral", 9, "1 0 0 0\n2 2 0 0\n3 2 0 1\n4 0 0 1\n5 1 0 0\n6 2 0 0.5\n7 1 0 1\n8 0 0 0.5\n9 1 0 0.5\n",
      "1 2 3 4 5 6 7 8 9");
  LoadedModel h(wall + "GravityDirection 0 0 -1\nhydrostatic_loads\n1 1 9810\nend\n");
  EXPECT_NEAR(std::fabs(h.Sum(1)), 9810 * 0.5 * 2, 1e-9);
  // Above the surface nothing.
  LoadedModel dry(wall + "GravityDirection 0 0 -1\nhydrostatic_loads\n1 -1 9810\nend\n");
  EXPECT_EQ(dry.Sum(1), 0.0);
}

}  // namespace
}  // namespace strakon
