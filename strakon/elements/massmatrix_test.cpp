#include "strakon/elements/massmatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "strakon/elements/assambler_testing.h"
#include "strakon/elements/densesolver_testing.h"
#include "strakon/elements/shape.h"
#include "strakon/elements/solidmass.h"
#include "strakon/model/node.h"

namespace strakon {
namespace {

// The mass that a rigid unit motion of degree d (0-based) moves, r^T M r,
// with consistent or lumped storage: a translation in the nodes' own axes,
// or a rotation of nodes in global axes with one run of equations.
double MovedMass(const std::string& model, int d, bool lumped)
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
  NodeList& nodes = p.Meshes[0]->GiveNodes();
  int32_t cursor = 0;
  while (const Node* node = nodes.Next(cursor)) {
    if (d < 3) {
      m.assambler.EnterNodeTranslations(*node, direction, r);
      continue;
    }
    const NodeAssambler* own = m.assambler.GiveNodeAssambler(node->Number);
    EXPECT_TRUE(!own || !own->GiveRotation());
    EquationRun run[6];
    EXPECT_EQ(m.assambler.GiveNodeRuns(node->Number, nullptr, run), 1);
    if (d + 1 >= run[0].FirstDegree && d + 1 <= run[0].LastDegree)
      r[run[0].First + d - run[0].FirstDegree] = 1.0;
  }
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
      EXPECT_NEAR(MovedMass(model, d, lumped), 0.6 * 3.0 + 2.0, 1e-9) << lumped << d;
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
        EXPECT_NEAR(MovedMass(Triangles(nnode), d, lumped), expected, 1e-9 * expected) << nnode << lumped << d;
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
      EXPECT_NEAR(MovedMass(model, d, lumped), expected, 1e-9 * expected) << lumped << d;
}

// Points of a lattice of half cells, numbered in order of first use, and
// the element lines over them (material 1).
struct Lattice {
  std::map<std::array<int, 3>, int> number;
  std::string elements;
  int count = 0;

  void AddElement(const std::vector<std::array<int, 3>>& nodes)
  {
    elements += std::to_string(++count);
    for (const auto& p : nodes) {
      const auto [at, added] = number.emplace(p, static_cast<int>(number.size()) + 1);
      elements += " " + std::to_string(at->second);
    }
    elements += " 1\n";
  }
  // Coordinates of the points, x = place(lattice point / 2).
  template <class Place>
  std::string Coordinates(Place place) const
  {
    std::vector<std::string> lines(number.size());
    for (const auto& [p, k] : number) {
      const std::array<double, 3> x = place(0.5 * p[0], 0.5 * p[1], 0.5 * p[2]);
      lines[static_cast<std::size_t>(k - 1)] = std::to_string(k) + " " + std::to_string(x[0]) + " " +
                                               std::to_string(x[1]) + " " + std::to_string(x[2]) + "\n";
    }
    std::string t;
    for (const std::string& l : lines)
      t += l;
    return t;
  }
};

// Two quadrilaterals of nnode nodes over a 2 x 1 rectangle in the plane
// spanned by x and (0, 0.6, 0.8), or in the x-y plane.
Lattice TwoQuads(int nnode)
{
  Lattice l;
  for (int cell = 0; cell < 2; ++cell) {
    std::vector<std::array<int, 3>> nodes;
    for (int k = 0; k < nnode; ++k)
      nodes.push_back(
          {2 * cell + 1 + static_cast<int>(QuadNodePositions[k][0]), 1 + static_cast<int>(QuadNodePositions[k][1]), 0});
    l.AddElement(nodes);
  }
  return l;
}

// rho t = 20 / 9.8 x 0.1 with a surface mass of 0.5 on both elements and an
// edge mass of 3 along the first edge of element 1 (length 1): the
// translations move (rho t + 0.5) 2 + 3; in the x-y plane, with plate
// degrees, the rotations about x and y move (rho t^3 + 0.5 t^2) / 12 x 2.
TEST(MassMatrix, QuadrilateralsMoveTheirSurfaceEdgeAndRotationalMass)
{
  const std::string masses =
      "materials\n1 E=1e6 nu=0.3 t=0.1 Weight=20\nend\n"
      "element_mass\nsurface_shell_mass\n1 0.5\n2 0.5\nend surface_shell_mass\n"
      "face_shell_mass\n1 1 3 0 0 0 0 0\nend face_shell_mass\nend element_mass\n";
  const double rhoT = 20.0 / 9.8 * 0.1;
  const double moved = (rhoT + 0.5) * 2.0 + 3.0;
  const double turned = (rhoT * 0.01 + 0.5 * 0.01) / 12.0 * 2.0;
  for (int nnode : {4, 8, 9}) {
    const Lattice l = TwoQuads(nnode);
    const std::string inclined = "problem type 3d\n" +
                                 MeshBlock("quadrilateral", nnode, 3, l.Coordinates([](double x, double s, double) {
                                   return std::array{x, 0.6 * s, 0.8 * s};
                                 }),
                                           l.elements) +
                                 masses;
    const std::string flat = "problem type plates\n" +
                             MeshBlock("quadrilateral", nnode, 3, l.Coordinates([](double x, double y, double) {
                               return std::array{x, y, 0.0};
                             }),
                                       l.elements) +
                             masses;
    for (bool lumped : {false, true}) {
      for (int d = 0; d < 3; ++d)
        EXPECT_NEAR(MovedMass(inclined, d, lumped), moved, 1e-9 * moved) << nnode << lumped << d;
      // The 8-noded element's centre follows the static shape of its nodes'
      // motion (Guyan): a uniform rotation without the translations of a
      // rigid one strains it, and its consistent mass moves less than the
      // rotary inertia; its lumped mass keeps that total.
      if (nnode == 8 && !lumped)
        continue;
      for (int d : {3, 4})
        EXPECT_NEAR(MovedMass(flat, d, lumped), turned, 1e-9 * turned) << nnode << lumped << d;
    }
  }
}

// Two cells of 1 x 1 x 1 side by side along x, as hexahedra or as six
// tetrahedra each (along the paths from corner 000 to 111), carried to a
// sheared and stretched block of volume 2 x 1.5 x 0.5 = 1.5 by an affine
// map; rho = 7.
std::string SolidBlock(const char* type, int nnode)
{
  Lattice l;
  for (int cell = 0; cell < 2; ++cell) {
    const std::array<int, 3> origin = {2 * cell, 0, 0};
    if (std::string(type) == "hexahedra") {
      std::vector<std::array<int, 3>> nodes;
      for (int k = 0; k < nnode; ++k)
        nodes.push_back({origin[0] + 1 + static_cast<int>(HexaNodePositions[k][0]),
                         1 + static_cast<int>(HexaNodePositions[k][1]), 1 + static_cast<int>(HexaNodePositions[k][2])});
      l.AddElement(nodes);
      continue;
    }
    std::array<int, 3> axes = {0, 1, 2};
    do {
      std::vector<std::array<int, 3>> nodes = {origin};
      for (int axis : axes) {
        nodes.push_back(nodes.back());
        nodes.back()[static_cast<std::size_t>(axis)] += 2;
      }
      // An odd permutation of the axes turns the tetrahedron inside out.
      const int inversions = (axes[0] > axes[1]) + (axes[0] > axes[2]) + (axes[1] > axes[2]);
      if (inversions % 2)
        std::swap(nodes[1], nodes[2]);
      static constexpr int edges[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
      for (int k = 0; nnode == 10 && k < 6; ++k) {
        std::array<int, 3> mid;
        for (std::size_t c = 0; c < 3; ++c)
          mid[c] =
              (nodes[static_cast<std::size_t>(edges[k][0])][c] + nodes[static_cast<std::size_t>(edges[k][1])][c]) / 2;
        nodes.push_back(mid);
      }
      l.AddElement(nodes);
    } while (std::next_permutation(axes.begin(), axes.end()));
  }
  const std::string coordinates = l.Coordinates([](double x, double y, double z) {
    return std::array{x + 0.3 * y - 0.2 * z, 1.5 * y + 0.4 * z, 0.5 * z};
  });
  return "problem type 3d\n" + MeshBlock(type, nnode, 3, coordinates, l.elements) +
         "materials\n1 E=1e6 nu=0.3 Weight=" + std::to_string(7.0 * 9.8) + "\nend\n";
}

TEST(MassMatrix, SolidsMoveTheirVolumeTimesDensity)
{
  const std::pair<const char*, int> layouts[] = {
      {"tetrahedra", 4}, {"tetrahedra", 10}, {"hexahedra", 8}, {"hexahedra", 20}, {"hexahedra", 27}};
  for (const auto& [type, nnode] : layouts)
    for (bool lumped : {false, true})
      for (int d = 0; d < 3; ++d)
        EXPECT_NEAR(MovedMass(SolidBlock(type, nnode), d, lumped), 7.0 * 1.5, 1e-9) << type << nnode << lumped << d;
}

// The 14-point rule integrates every monomial of degree 5 or less over the
// unit tetrahedron: x^a y^b z^c gives a! b! c! / (a + b + c + 3)!.
TEST(MassMatrix, TetrahedronMassRuleIsOfDegreeFive)
{
  const auto factorial = [](int n) {
    double f = 1.0;
    for (int k = 2; k <= n; ++k)
      f *= k;
    return f;
  };
  for (int a = 0; a <= 5; ++a)
    for (int b = 0; a + b <= 5; ++b)
      for (int c = 0; a + b + c <= 5; ++c) {
        double sum = 0.0;
        for (int g = 0; g < Tetra10MassPoints; ++g) {
          double x, y, z;
          const double w = GiveTetra10MassPoint(g, x, y, z);
          sum += w * std::pow(x, a) * std::pow(y, b) * std::pow(z, c);
        }
        const double exact = factorial(a) * factorial(b) * factorial(c) / factorial(a + b + c + 3);
        EXPECT_NEAR(sum, exact, 1e-14 * exact + 1e-17) << a << b << c;
      }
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
