#include "strakon/elements/massmatrix.h"

#include <gtest/gtest.h>

#include <string>

#include "strakon/elements/assambler_testing.h"
#include "strakon/elements/densesolver_testing.h"
#include "strakon/model/node.h"

namespace strakon {
namespace {

// The mass that a rigid unit translation along direction d moves, r^T M r,
// with consistent or lumped storage (r in the nodes' own axes).
double TranslatedMass(const std::string& model, int d, bool lumped)
{
  NumberedModel m(model);
  Project& p = *m.project;
  const int32_t n = m.equations;
  DenseTestSolver mass(n);
  ReaVec diagonal(n);
  diagonal = 0.0;
  p.MatrixStorage = lumped ? 0 : 1;
  MassTargets t;
  t.mass = lumped ? nullptr : &mass;
  t.lumpedMass = &diagonal;
  FillMassMatrix(p, m.assambler, t);

  ReaVec r(n), direction(p.DofsPerNode);
  r = 0.0;
  direction = 0.0;
  direction[d] = 1.0;
  VoidPlex& nodes = p.Meshes[0]->GiveNodes();
  int32_t cursor = 0;
  while (const Node* node = static_cast<const Node*>(nodes.Next(cursor)))
    m.assambler.EnterNodeTranslations(*node, direction, r);
  double sum = 0.0;
  for (int32_t i = 1; i <= n; ++i) {
    if (lumped) {
      sum += diagonal[i - 1] * r[i - 1] * r[i - 1];
      continue;
    }
    for (int32_t j = 1; j <= n; ++j)
      sum += r[i - 1] * mass.Values()(std::min(i, j), std::max(i, j)) * r[j - 1];
  }
  return sum;
}

// An inclined beam of length 3, rho A = 10 x 0.01, with an added 0.5 per
// unit length and a point mass of 2 at its end.
TEST(MassMatrix, BeamAndPointMassesMoveTheirTotal)
{
  const std::string model = "problem type 3d\n" + MeshBlock("linear", 2, 3, "1 0 0 0\n2 1 2 2\n", "1 1 2 1\n") +
                            "materials\n1 E=2e11 G=8e10 A=0.01 Iy=1e-5 Iz=1e-5 J=2e-5 Weight=98\nend\n"
                            "element_mass\nbeam_mass\n1 0.5 0 0 0\nend beam_mass\nend element_mass\n"
                            "nodal_point_mass\n2 2 2 2 0 0 0\nend\n";
  for (bool lumped : {false, true})
    for (int d = 0; d < 3; ++d)
      EXPECT_NEAR(TranslatedMass(model, d, lumped), 0.6 * 3.0 + 2.0, 1e-9) << lumped << d;
}

// Two triangles over an inclined 2 x 1 rectangle (area 2), rho t = 20 / 9.8
// x 0.1, a surface mass of 0.5 on both and an edge mass of 3 along the
// first edge of element 1 (length 2).
std::string Triangles(int nnode)
{
  const std::string corners = "1 0 0 0\n2 2 0 0\n3 2 0.6 0.8\n4 0 0.6 0.8\n";
  const std::string mids = "5 1 0 0\n6 2 0.3 0.4\n7 1 0.3 0.4\n8 1 0.6 0.8\n9 0 0.3 0.4\n";
  const std::string elements = nnode == 3 ? "1 1 2 3 1\n2 1 3 4 1\n" : "1 1 2 3 5 6 7 1\n2 1 3 4 7 8 9 1\n";
  return "problem type 3d\n" + MeshBlock("triangle", nnode, 3, nnode == 3 ? corners : corners + mids, elements) +
         "materials\n1 E=1e6 nu=0.3 t=0.1 Weight=20\nend\n"
         "element_mass\nsurface_shell_mass\n1 0.5\n2 0.5\nend surface_shell_mass\n"
         "face_shell_mass\n1 1 3 0 0 0 0 0\nend face_shell_mass\nend element_mass\n";
}

TEST(MassMatrix, TrianglesMoveTheirSurfaceAndEdgeMass)
{
  const double expected = (20.0 / 9.8 * 0.1 + 0.5) * 2.0 + 3.0 * 2.0;
  for (int nnode : {3, 6})
    for (bool lumped : {false, true})
      for (int d = 0; d < 3; ++d)
        EXPECT_NEAR(TranslatedMass(Triangles(nnode), d, lumped), expected, 1e-9 * expected) << nnode << lumped << d;
}

// A 6-node triangle in the x-y plane whose first side bulges: its mid-side
// node lies 0.3 below the chord of length 2, so the side is a parabola and
// the area grows by 2/3 x 2 x 0.3 over the straight triangle's 1.
TEST(MassMatrix, CurvedTriangleMovesItsTrueArea)
{
  const std::string model = "problem type 3d\n" +
                            MeshBlock("triangle", 6, 3, "1 0 0 0\n2 2 0 0\n3 0 1 0\n4 1 -0.3 0\n5 1 0.5 0\n6 0 0.5 0\n",
                                      "1 1 2 3 4 5 6 1\n") +
                            "materials\n1 E=1e6 nu=0.3 t=0.1 Weight=9.8\nend\n";
  const double expected = 0.1 * (1.0 + 2.0 / 3.0 * 2.0 * 0.3);
  for (bool lumped : {false, true})
    for (int d = 0; d < 3; ++d)
      EXPECT_NEAR(TranslatedMass(model, d, lumped), expected, 1e-9 * expected) << lumped << d;
}

TEST(MassMatrix, TripleProduct)
{
  Matriu A(2, 3), B(2, 2), D(2, 1), C(3, 1);
  const double a[] = {1, 2, 3, 4, 5, 6}, b[] = {1, 2, 0, 1}, d[] = {1, -1};
  for (int i = 0; i < 6; ++i)
    A(i / 3 + 1, i % 3 + 1) = a[i];
  for (int i = 0; i < 4; ++i)
    B(i / 2 + 1, i % 2 + 1) = b[i];
  D(1, 1) = d[0];
  D(2, 1) = d[1];
  C = 1.0;
  AddTripleProduct(C, A, B, D);
  // B D = (-1, -1); A^T (B D) = -(1 + 4, 2 + 5, 3 + 6).
  EXPECT_DOUBLE_EQ(C(1, 1), 1.0 - 5.0);
  EXPECT_DOUBLE_EQ(C(2, 1), 1.0 - 7.0);
  EXPECT_DOUBLE_EQ(C(3, 1), 1.0 - 9.0);
}

}  // namespace
}  // namespace strakon
