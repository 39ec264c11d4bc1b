/*
 * Checks DiffusionElement against matrices worked out by hand and against degenerate shapes. Place
 * loads the node coordinates, Evaluate runs, and ExpectMatrix compares the entries. The failure
 * cases pin down which status wins when an element is flat, inverted or has no integration points.
 */
#include "fluvane/assembly/diffusion.h"

#include <gtest/gtest.h>

#include <vector>

namespace fluvane {
namespace {

using Status = DiffusionElement::Status;

void Place(DiffusionElement& e, const std::vector<std::vector<double>>& x)
{
  for (std::size_t i = 0; i < x.size(); ++i)
    for (std::size_t c = 0; c < x[i].size(); ++c)
      e.SetCoordinate(static_cast<int>(i), static_cast<int>(c), x[i][c]);
}

// Both expected matrices need at least Nodes() rows and columns, since the loops index them
// without a check.
void ExpectMatrix(const DiffusionElement& e, const std::vector<std::vector<double>>& mass,
                  const std::vector<std::vector<double>>& conduction)
{
  for (int a = 0; a < e.Nodes(); ++a)
    for (int b = 0; b < e.Nodes(); ++b) {
      const auto i = static_cast<std::size_t>(a), j = static_cast<std::size_t>(b);
      EXPECT_NEAR(e.Mass(a, b), mass[i][j], 1e-14) << a << "," << b;
      EXPECT_NEAR(e.Conduction(a, b), conduction[i][j], 1e-14) << a << "," << b;
    }
}

TEST(DiffusionElement, UnitTriangleWithAnisotropicTensor)
{
  DiffusionElement e(3);
  Place(e, {{0, 0}, {1, 0}, {0, 1}});
  const double k[] = {3, 1, 1, 2};
  ASSERT_EQ(e.Evaluate(k), Status::kOk);
  EXPECT_DOUBLE_EQ(e.Volume(), 0.5);
  // S(a, b) = V grad N_a . K grad N_b with grad N = (-1, -1), (1, 0), (0, 1).
  const double m = 1.0 / 12.0, o = 1.0 / 24.0;
  // For node 0, K grad N = (-4, -3), so S(0, 0) = 0.5 * (4 + 3) = 3.5 and S(0, 1) = 0.5 * (-4) =
  // -2. The mass diagonal is 0.5 / 6 = 1/12.
  ExpectMatrix(e, {{m, o, o}, {o, m, o}, {o, o, m}}, {{3.5, -2, -1.5}, {-2, 1.5, 0.5}, {-1.5, 0.5, 1}});
}

TEST(DiffusionElement, TriangleTestsAreaFirstTetrahedronJacobianFirst)
{
  const double k2[] = {1, 0, 0, 1}, k3[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  DiffusionElement triangle(3);
  Place(triangle, {{0, 0}, {0, 1}, {1, 0}});  // clockwise
  EXPECT_EQ(triangle.Evaluate(k2), Status::kVolume);
  Place(triangle, {{0, 0}, {1, 0}, {2, 0}});  // collinear: singular, area 0
  EXPECT_EQ(triangle.Evaluate(k2), Status::kVolume);
  DiffusionElement tetrahedron(8);
  // All nodes have z = 0, so volume and determinant both vanish, and kShape shows that the
  // Jacobian was tested first.
  Place(tetrahedron, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});  // flat
  EXPECT_EQ(tetrahedron.Evaluate(k3), Status::kShape);
  // Swapping two nodes makes the determinant -1: the Jacobian can be inverted, but the volume is
  // negative.
  Place(tetrahedron, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}});  // inverted
  EXPECT_EQ(tetrahedron.Evaluate(k3), Status::kVolume);
}

TEST(DiffusionElement, TetrahedronMixedComponentEntersIn3D)
{
  DiffusionElement e(8);
  Place(e, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  const double isotropic[] = {2, 0, 0, 0, 2, 0, 0, 0, 2};
  ASSERT_EQ(e.Evaluate(isotropic), Status::kOk);
  const double v = 1.0 / 6.0, m = v / 10.0, o = v / 20.0;
  ExpectMatrix(e, {{m, o, o, o}, {o, m, o, o}, {o, o, m, o}, {o, o, o, m}},
               {{6 * v, -2 * v, -2 * v, -2 * v}, {-2 * v, 2 * v, 0, 0}, {-2 * v, 0, 2 * v, 0}, {-2 * v, 0, 0, 2 * v}});
  const double withXz[] = {2, 0, 0.5, 0, 2, 0, 0.5, 0, 2};
  ASSERT_EQ(e.Evaluate(withXz), Status::kOk);
  EXPECT_NEAR(e.Conduction(1, 3), 0.5 * v, 1e-15);  // grad N2 . K grad N4 = Kxz
  // grad N1 = (-1, -1, -1) sums all tensor entries: 6 from the diagonal plus twice 0.5 gives 7.
  EXPECT_NEAR(e.Conduction(0, 0), 7 * v, 1e-15);
}

TEST(DiffusionElement, BilinearSquareByGaussRule)
{
  DiffusionElement e(5);
  EXPECT_EQ(e.Points(), 4);
  Place(e, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  const double k[] = {1, 0, 0, 1};
  ASSERT_EQ(e.Evaluate(k), Status::kOk);
  EXPECT_NEAR(e.Volume(), 1.0, 1e-14);
  // m, s and t belong to a node with itself, an edge neighbour and the opposite corner; d, a and c
  // likewise for conduction. A mass row sums to 1/4, a quarter of the area, and a conduction row
  // to 0, as a constant field has no gradient.
  const double m = 1.0 / 9, s = 1.0 / 18, t = 1.0 / 36, d = 2.0 / 3, a = -1.0 / 6, c = -1.0 / 3;
  ExpectMatrix(e, {{m, s, t, s}, {s, m, s, t}, {t, s, m, s}, {s, t, s, m}},
               {{d, a, c, a}, {a, d, a, c}, {c, a, d, a}, {a, c, a, d}});
  Place(e, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});  // clockwise
  EXPECT_EQ(e.Evaluate(k), Status::kVolume);
  // With all nodes in one place the Jacobian is zero at the first point, so the volume test is not
  // reached.
  Place(e, {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
  EXPECT_EQ(e.Evaluate(k), Status::kShape);
}

TEST(DiffusionElement, PrismUsesSixPointsAndUnknownKindHasNone)
{
  EXPECT_EQ(DiffusionElement(16).Points(), 6);
  EXPECT_EQ(DiffusionElement(4).Points(), 6);
  DiffusionElement none(0);
  EXPECT_EQ(none.Points(), 0);
  // The null tensor is allowed here because evaluation ends before reading it.
  EXPECT_EQ(none.Evaluate(nullptr), Status::kVolume);
}

}  // namespace
}  // namespace fluvane
