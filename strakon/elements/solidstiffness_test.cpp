/*
 * Checks the solid stiffness routines against strain energies known in closed form, and the
 * handling of tetrahedra with a bad Jacobian. The helpers write a one-element model as input text,
 * the model is built from it, and a dense solver collects the node blocks. Nodal displacements of
 * a linear field then give u^T K u, which must equal the constant-strain value times the volume.
 */
#include "strakon/elements/solidstiffness.h"

#include <gtest/gtest.h>

#include <string>

#include "strakon/base/fatal_testing.h"
#include "strakon/elements/assambler_testing.h"
#include "strakon/elements/densesolver_testing.h"
#include "strakon/elements/shape.h"
#include "strakon/model/material.h"
#include "strakon/model/node.h"

namespace strakon {
namespace {

// std::to_string writes six decimals, which is enough for the whole and half coordinates used
// here.
std::string Point(int32_t n, double x, double y, double z)
{
  return std::to_string(n) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
}

// One element of n nodes on the box [0, 2] x [0, 1] x [0, 3] (hexahedra)
// or the tetrahedron of the origin and the three unit points scaled alike.
std::string Solid(const char* type, int n)
{
  std::string coordinates, nodes;
  for (int32_t i = 1; i <= n; ++i) {
    double p[3];
    if (std::string(type) == "hexahedra") {
      for (int k = 0; k < 3; ++k)
        p[k] = 0.5 * (HexaNodePositions[i - 1][k] + 1);
    } else {
      static const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      // Corner pairs of the mid-side nodes in node order: node 5 takes row 0, the midpoint of
      // nodes 1 and 2, and node 10 takes row 5, that of nodes 3 and 4.
      static const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
      for (int k = 0; k < 3; ++k)
        p[k] = i <= 4 ? corners[i - 1][k] : 0.5 * (corners[edges[i - 5][0]][k] + corners[edges[i - 5][1]][k]);
    }
    // The factors 2, 1 and 3 give the box a volume of 6 and the tetrahedron 6/6 = 1, the volumes
    // in the cases below.
    coordinates += Point(i, 2 * p[0], p[1], 3 * p[2]);
    nodes += " " + std::to_string(i);
  }
  return "problem type 3d\n" + MeshBlock(type, n, 3, coordinates, "1" + nodes + " 1\n") +
         "materials\n1 E=1e6 nu=0.3\nend\n";
}

// u^T K u from the upper triangle that the dense test solver keeps.
double Energy(const Matriu& K, const ReaVec& u)
{
  double e = 0.0;
  for (int32_t i = 1; i <= K.Rows(); ++i) {
    e += K(i, i) * u[i - 1] * u[i - 1];
    for (int32_t j = i + 1; j <= K.Rows(); ++j)
      e += 2.0 * K(i, j) * u[i - 1] * u[j - 1];
  }
  return e;
}

TEST(SolidStiffness, LinearFieldsStoreTheExactStrainEnergyAndRigidMotionsNone)
{
  const struct {
    const char* type;
    int n, m;
    double volume;
  } cases[] = {{"tetrahedra", 4, 1, 1.0},
               {"tetrahedra", 10, 4, 1.0},
               {"hexahedra", 8, 8, 6.0},
               {"hexahedra", 20, 27, 6.0},
               {"hexahedra", 27, 27, 6.0}};
  const double strain[6] = {1e-3, -2e-3, 5e-4, 4e-4, -3e-4, 2e-4};  // xx, yy, zz, xy, xz, yz
  for (const auto& c : cases) {
    NumberedModel model(Solid(c.type, c.n));
    DenseTestSolver solver(model.equations);
    if (c.n == 4)
      FillStiffnessTetras4(*model.project, 0, model.assambler, solver);
    else
      FillStiffnessSolids(*model.project, 0, c.n, c.m, model.assambler, solver);
    ReaVec u(model.equations), rigid(model.equations), values(3);
    u = 0.0;
    rigid = 0.0;
    for (int32_t k = 1; k <= c.n; ++k) {
      const Node& x = model.GiveNode(k);
      // Each shear strain sits whole in one derivative, such as du/dy = strain[3], so it is an
      // engineering shear and meets D without a factor 2.
      values[0] = strain[0] * x[0] + strain[3] * x[1] + strain[4] * x[2];
      values[1] = strain[1] * x[1] + strain[5] * x[2];
      values[2] = strain[2] * x[2];
      model.assambler.EnterNodeTranslations(x, values, u);
      // A translation plus a rotation with a skew gradient: du/dy = -0.2 cancels dv/dx = 0.2 in
      // the shear, and the xz and yz pairs cancel alike.
      values[0] = 0.1 - 0.2 * x[1] + 0.3 * x[2];
      values[1] = 0.2 + 0.2 * x[0] - 0.1 * x[2];
      values[2] = -0.1 - 0.3 * x[0] + 0.1 * x[1];
      model.assambler.EnterNodeTranslations(x, values, rigid);
    }
    Matriu D(6, 6);
    model.project->Materials.Get(1)->GiveAnySolidProps(1, D);
    // The factor 1/2 of the strain energy is left out here and in Energy alike.
    double expected = 0.0;
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j)
        expected += strain[i - 1] * D(i, j) * strain[j - 1];
    expected *= c.volume;
    EXPECT_NEAR(Energy(solver.Values(), u), expected, 1e-9 * expected) << c.type << c.n;
    // Terms of the order of E times the squared rotation cancel here.
    EXPECT_NEAR(Energy(solver.Values(), rigid), 0.0, 1e-6) << c.type << c.n;
  }
}

TEST(SolidStiffness, BadGeometriesAreRefusedOrStraightened)
{
  // Nodes 2 and 3 exchanged: the volume turns negative.
  NumberedModel swapped("problem type 3d\n" +
                        MeshBlock("tetrahedra", 4, 3, "1 0 0 0\n2 0 1 0\n3 1 0 0\n4 0 0 1\n", "1 1 2 3 4 1\n") +
                        "materials\n1 E=1e6 nu=0.3\nend\n");
  DenseTestSolver solver(swapped.equations);
  EXPECT_FATAL(FillStiffnessTetras4(*swapped.project, 0, swapped.assambler, solver), 2,
               FatalOutput("error: element 1 has jacobian <=0 (-1)\n"));

  // A mid-side node pushed past the opposite corner is moved back to its
  // edge's midpoint.
  NumberedModel bent(Solid("tetrahedra", 10));
  Node& mid = const_cast<Node&>(bent.GiveNode(5));
  // Node 5 lies between x = 0 and x = 2. At the first check point this shift makes dx/dxi about
  // -2.47, so the determinant is negative and the straightening runs, giving x = 1.
  mid[0] = -1.5;
  CheckTetras10Jacobians(*bent.project->Meshes[0]);
  EXPECT_DOUBLE_EQ(mid[0], 1.0);
}

}  // namespace
}  // namespace strakon
