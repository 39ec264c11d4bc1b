// strakon's quadrilateral plates on skewed and distorted elements: Morley's
// 30 degree skew plate as it thins, and a patch of distorted elements in a
// state of constant curvature.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/strakonmodels.h"

namespace {

using namespace strakonmodels;

constexpr double E = 1e6, Nu = 0.3;

std::string Model(const std::string& mesh, double t, const std::string& rest)
{
  return "problem type: Plates\nanalysis_type Static\nWriteAsciiResults\n" + mesh + "materials\n1 E=" + Num(E) +
         " nu=" + Num(Nu) + " t=" + Num(t) + "\nend\n" + rest;
}

// The result blocks of a run that must succeed.
std::vector<Block> Results(const std::string& name, const std::string& input)
{
  int code = 0;
  std::vector<Block> blocks = RunModel("strakon_skewplate", name, input, code);
  EXPECT_EQ(code, 0) << name;
  return blocks;
}

// Morley's (1963) rhombic plate of side 1 and acute angles of 30 degrees on
// n x n parallelograms of the same skew, soft simple supports (deflection
// held), a unit pressure: the centre deflection over Morley's thin-plate
// value 4.08e-4 q L^4 / D. With grade = k the cell lines go to
// u - k sin(2 pi u) / (2 pi), cells 1 - k times the uniform size at the
// corners (mid-side nodes midway).
double SkewPlateDeflection(const std::string& kind, int n, double ratio, double grade = 0.0)
{
  const PlateMesh mesh(kind, n);
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6), t = 1.0 / ratio, h = 1.0 / mesh.m;
  const auto drawn = [&](double u) { return u - grade * std::sin(2 * M_PI * u) / (2 * M_PI); };
  const auto line = [&](double u) {
    return std::lround(u / h) % 2 == 1 && mesh.m != n ? (drawn(u - h) + drawn(u + h)) / 2 : drawn(u);
  };
  const std::string text = mesh.MeshText(
      [&](double x, double y, double* p) { p[0] = line(x) + c * line(y), p[1] = s * line(y), p[2] = 0.0; });
  const auto onSide = [&](int i, int j) { return mesh.OnEdgeX(i) || mesh.OnEdgeX(j); };
  const auto blocks =
      Results(kind + std::to_string(n) + "_" + Num(ratio) + "_" + Num(grade),
              Model(text, t, mesh.Supports(onSide, "001000") + mesh.ElementLines("global_pressure_loads", "0 0 -1")));
  const double D = E * t * t * t / (12 * (1 - Nu * Nu));
  const Block* d = FindBlock(blocks, "Displacements");
  for (const auto& [node, v] : d ? d->rows : std::vector<std::pair<int, std::vector<double>>>{})
    if (node == mesh.Centre())
      return -v[2] * D / 4.08e-4;
  return 0.0;
}

// The 8-noded element tied its transverse shears as the 9-noded one does,
// which relaxes nothing of its serendipity field: it locked as the plate
// thinned (0.13 of Morley's deflection at span/thickness 1e5 on 16 x 16).
// Every quadrilateral keeps its deflection from span/thickness 1000 to 1e5
// and approaches Morley's from below (the obtuse corners' singular moments
// make every Reissner-Mindlin family converge slowly there).
TEST(StrakonSkewPlate, QuadrilateralsDoNotLockAsTheSkewPlateThins)
{
  for (const char* kind : {"Q4", "Q8", "Q9"}) {
    const double thick = SkewPlateDeflection(kind, 8, 1e3), thin = SkewPlateDeflection(kind, 8, 1e5);
    EXPECT_GT(thin / thick, 0.97) << kind;
    EXPECT_GT(thin, 0.8) << kind;
    EXPECT_LT(thick, 1.0) << kind;
  }
}

// On 32 x 32 parallelograms at span/thickness 1000 the uniform mesh leaves
// every quadrilateral 5 to 12 % short of Morley's deflection: the moments
// are singular at the obtuse corners (r^-0.8 in a thin plate), and the
// error falls only as h^0.4 there. The same count of cells drawn towards
// the corners (0.1 of the uniform size there) brings each within 3 %.
TEST(StrakonSkewPlate, CornerGradedMeshReachesMorleysDeflection)
{
  for (const char* kind : {"Q4", "Q8", "Q9"}) {
    const double uniform = SkewPlateDeflection(kind, 32, 1e3), graded = SkewPlateDeflection(kind, 32, 1e3, 0.9);
    EXPECT_NEAR(graded, 1.0, 0.03) << kind;
    EXPECT_LT(std::fabs(graded - 1.0), std::fabs(uniform - 1.0)) << kind;
  }
}

// The patch of five distorted elements of MacNeal and Harder (1985), its
// rim held at the values of w = 1e-3 (1 + x + 2 y + x^2 + x y + y^2) / 2 and
// its slopes (theta_x = w,y, theta_y = -w,x), no load: a state of constant
// curvature and no shear that the inner nodes must take, span / thickness
// 240. The 9-noded patch has straight sides (mid-side nodes at
// the middles, the centre at the corners' mean).
TEST(StrakonSkewPlate, DistortedPatchTakesConstantCurvature)
{
  const std::vector<std::pair<double, double>> corners = {{0, 0},       {0.24, 0},    {0.24, 0.12}, {0, 0.12},
                                                          {0.04, 0.02}, {0.18, 0.03}, {0.16, 0.08}, {0.08, 0.08}};
  const int cells[5][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};
  const auto w = [](double x, double y) { return 1e-3 * (1 + x + 2 * y + x * x + x * y + y * y) / 2; };
  const auto tx = [](double x, double y) { return 1e-3 * (2 + x + 2 * y) / 2; };
  const auto ty = [](double x, double y) { return -1e-3 * (1 + 2 * x + y) / 2; };
  // MITC9 takes the state exactly on parallelograms only: on a distorted
  // element a node's tied in-plane strains are not its compatible ones, and
  // the nodes are out of balance under constant moments (within 3 % here).
  const struct {
    int nnode;
    double wTolerance, mTolerance;
  } cases[] = {{4, 2e-6, 1e-5}, {9, 1e-5, 3e-2}};
  for (const auto& [nnode, wTolerance, mTolerance] : cases) {
    std::vector<std::pair<double, double>> points = corners;
    std::map<std::pair<int, int>, int> middles;
    const auto middle = [&](int a, int b) {
      const auto key = std::minmax(a, b);
      if (!middles.count(key)) {
        middles[key] = static_cast<int>(points.size());
        points.push_back({(points[a].first + points[b].first) / 2, (points[a].second + points[b].second) / 2});
      }
      return middles[key];
    };
    std::vector<std::vector<int>> elements;
    for (const auto& c : cells) {
      std::vector<int> e(c, c + 4);
      if (nnode == 9) {
        for (int k = 0; k < 4; ++k)
          e.push_back(middle(c[k], c[(k + 1) % 4]));
        double x = 0, y = 0;
        for (int k = 0; k < 4; ++k)
          x += points[c[k]].first / 4, y += points[c[k]].second / 4;
        e.push_back(static_cast<int>(points.size()));
        points.push_back({x, y});
      }
      for (int& v : e)
        ++v;
      elements.push_back(e);
    }
    std::string mesh =
        "mesh\nMESH dimension = 3 ElemType Quadrilateral Nnode = " + std::to_string(nnode) + "\nCoordinates\n";
    std::string held = "constraints\n";
    const auto onRim = [](double x, double y) {
      return std::fabs(x) < 1e-12 || std::fabs(x - 0.24) < 1e-12 || std::fabs(y) < 1e-12 || std::fabs(y - 0.12) < 1e-12;
    };
    for (std::size_t k = 0; k < points.size(); ++k) {
      const auto [x, y] = points[k];
      mesh += std::to_string(k + 1) + " " + Num(x) + " " + Num(y) + " 0\n";
      if (onRim(x, y))
        held +=
            std::to_string(k + 1) + " 001110 0 0 " + Num(w(x, y)) + " " + Num(tx(x, y)) + " " + Num(ty(x, y)) + " 0\n";
    }
    // A load, so that the case is solved; it goes to a held node.
    const std::string input =
        Model(mesh + ElementsText(elements), 1e-3, held + "end\nnodal_point_loads\n1 0 0 1 0 0 0\nend\n");
    const std::vector<Block> blocks = Results("patch" + std::to_string(nnode), input);
    const Block* d = FindBlock(blocks, "Displacements");
    const Block* m = FindBlock(blocks, "Momentus");
    ASSERT_TRUE(d && m) << nnode;
    ASSERT_EQ(d->rows.size(), points.size()) << nnode;
    // The text results keep six digits.
    for (const auto& [node, v] : d->rows) {
      const auto [x, y] = points[static_cast<std::size_t>(node - 1)];
      EXPECT_NEAR(v[2], w(x, y), wTolerance * w(x, y)) << nnode << " node " << node;
    }
    // Principal curvatures 1.5e-3 and 0.5e-3: principal moments
    // D (k1 + nu k2) and D (k2 + nu k1) at every point, whatever its axes.
    const double t = 1e-3, D = E * t * t * t / (12 * (1 - Nu * Nu));
    const double M1 = D * (1.5e-3 + Nu * 0.5e-3), M2 = D * (0.5e-3 + Nu * 1.5e-3);
    EXPECT_EQ(m->rows.size(), 5u * (nnode == 4 ? 4 : 9)) << nnode;
    for (const auto& [e, v] : m->rows) {
      const double mean = (v[0] + v[1]) / 2, radius = std::hypot((v[0] - v[1]) / 2, v[2]);
      EXPECT_NEAR(std::fabs(mean) + radius, M1, mTolerance * M1) << nnode << " element " << e;
      EXPECT_NEAR(std::fabs(mean) - radius, M2, mTolerance * M1) << nnode << " element " << e;
    }
  }
}

}  // namespace
