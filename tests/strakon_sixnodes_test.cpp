// strakon's 6-node conversion: a plate of 3-noded triangles converted to 6
// nodes gives the displacements of the same plate given with 6 nodes, and
// the reactions of its added mid-side supports reach the input nodes.
// Smoothing makes the moments of a plate continuous at its nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/strakonmodels.h"

namespace {

using namespace strakonmodels;

// The plate simply supported on its sides x = 0 and x = a under a uniform
// pressure. No element edge joins two supported nodes across the plate, so
// that the conversion gives no interior mid-side node a support.
std::string Plate(const PlateMesh& mesh, const std::string& options)
{
  return "problem type: Plates\nanalysis_type Static\nWriteAsciiResults\n" + options + mesh.MeshText() +
         "materials\n1 E=1e6 nu=0.3 t=0.1\nend\n" +
         mesh.Supports([&](int i, int) { return mesh.OnEdgeX(i); }, "001100") +
         mesh.ElementLines("global_pressure_loads", "0 0 -1");
}

TEST(StrakonSixNodes, ConvertedPlateEqualsTheSixNodedPlate)
{
  const PlateMesh t3("T3", 4), t6("T6", 4);
  int code = 0;
  const std::vector<Block> converted = RunModel("strakon_sixnodes", "converted", Plate(t3, "ConvertTo6Nodes\n"), code);
  ASSERT_EQ(code, 0);
  const std::vector<Block> given = RunModel("strakon_sixnodes", "given", Plate(t6, ""), code);
  ASSERT_EQ(code, 0);
  // Only the input nodes are written.
  ASSERT_EQ(FindBlock(converted, "Displacements")->rows.size(), t3.points.size());
  std::map<int, std::vector<double>> t6Rows;
  for (const auto& [node, v] : FindBlock(given, "Displacements")->rows)
    t6Rows[node] = v;
  double largest = 0.0;
  for (const auto& [node, v] : FindBlock(converted, "Displacements")->rows) {
    const auto& [x, y] = t3.points[static_cast<std::size_t>(node - 1)];
    const int i = static_cast<int>(std::lround(x * t3.m)), j = static_cast<int>(std::lround(y * t3.m));
    const std::vector<double>& w = t6Rows.at(t6.number.at({2 * i, 2 * j}));
    for (std::size_t c = 0; c < v.size(); ++c) {
      EXPECT_NEAR(v[c], w[c], 1e-5 * std::fabs(w[c]) + 1e-12) << node << " " << c;  // written to 6 digits
      largest = std::max(largest, std::fabs(v[c]));
    }
  }
  EXPECT_GT(largest, 0.0);
  // The reactions of the input nodes carry the whole load, q a^2 = 1: the
  // supports of the added mid-side nodes handed theirs to the corners.
  double total = 0.0;
  for (const auto& [node, v] : FindBlock(converted, "Reactions")->rows)
    total += v[2];
  EXPECT_NEAR(total, 1.0, 1e-5);
}

// A spectrum run on the converted plate: the supports of the added mid-side
// nodes hand their reactions to the corners in both seismic slots, so the
// written reactions of "+Seismic" and "-Seismic" average to the whole
// static load, q a^2 = 1, and differ from it by opposite seismic parts.
TEST(StrakonSixNodes, SpectrumReactionsOfConvertedSupportsReachTheCorners)
{
  const PlateMesh t3("T3", 4);
  std::string input = Plate(t3, "ConvertTo6Nodes\n");
  input.replace(input.find("analysis_type Static\n"), 21,
                "analysis_type Dynamic\ndynamics_analysis_type Spectrum_Analysis\nnumber_of_modes 2\n"
                "matrix_storage Lumped\ndamping_type Modal_Damping\ndamping_ratio 0.05\n"
                "spectrum_analysis_type User_defined_spectrum\nbegin_spectral_table\n0.01 2.0\n10 5.0\nend_table\n"
                "jx 0 jy 0 jz 1\n");
  input.replace(input.find(" t=0.1"), 6, " t=0.1 Weight=1000");
  int code = 0;
  const std::vector<Block> blocks = RunModel("strakon_sixnodes", "spectrum", input, code);
  ASSERT_EQ(code, 0);
  std::map<std::string, double> totals;
  for (const Block& b : blocks)
    if (b.name.rfind("Reactions", 0) == 0 && b.analysis.find("Seismic") != std::string::npos) {
      double sum = 0.0;
      for (const auto& row : b.rows) {
        EXPECT_LE(row.first, static_cast<int>(t3.points.size()));
        sum += row.second[2];
      }
      totals[b.analysis] = sum;
    }
  ASSERT_EQ(totals.size(), 2u);
  const double plus = totals.begin()->second, minus = std::next(totals.begin())->second;
  // Six printed digits of seismic parts some hundred times the load.
  EXPECT_NEAR(0.5 * (plus + minus), 1.0, 1e-5 * (std::fabs(plus) + std::fabs(minus)));
  EXPECT_GT(std::fabs(plus - minus), 1.0);
}

// Mx (or the first component of the named block) extrapolated to the
// corners of every quadrilateral from its four
// Gauss values: corner k takes (1 + r)^2 / 4 of point k, -1/2 of its two
// neighbours and (1 - r)^2 / 4 of the opposite one, r = sqrt(3).
std::vector<std::array<double, 4>> CornerMoments(const std::vector<Block>& blocks, const std::string& name = "Momentus")
{
  const Block* m = FindBlock(blocks, name);
  std::vector<std::array<double, 4>> corners;
  if (!m)
    return corners;
  const double r = std::sqrt(3.0), own = (1 + r) * (1 + r) / 4, opposite = (1 - r) * (1 - r) / 4;
  for (std::size_t e = 0; e + 3 < m->rows.size(); e += 4) {
    std::array<double, 4> c{};
    for (int k = 0; k < 4; ++k)
      c[static_cast<std::size_t>(k)] = own * m->rows[e + static_cast<std::size_t>(k)].second[0] -
                                       0.5 * m->rows[e + static_cast<std::size_t>((k + 1) % 4)].second[0] -
                                       0.5 * m->rows[e + static_cast<std::size_t>((k + 3) % 4)].second[0] +
                                       opposite * m->rows[e + static_cast<std::size_t>((k + 2) % 4)].second[0];
    corners.push_back(c);
  }
  return corners;
}

TEST(StrakonSixNodes, SmoothedPlateMomentsDoNotJumpAtTheNodes)
{
  // Grid point (1, 2) of a 4 x 4 plate of quadrilaterals is corner 3, 4, 2
  // and 1 of elements 5, 6, 9 and 10. The elements group by their axes, or
  // with principal values by their mean principal angles, here all of them.
  const PlateMesh mesh("Q4", 4);
  const struct {
    const char* option;
    const char* block;
    const char* smoothing;
  } runs[] = {{"", "Momentus", "DoSmoothing 0.1\n"},
              {"MainStresses\n", "Main_Momentus", "DoSmoothing 3.1\n"},
              {"MainAndLocalStresses\n", "Momentus", "DoSmoothing 3.1\n"},
              {"MainAndLocalStresses\n", "Main_Momentus", "DoSmoothing 3.1\n"}};
  for (const auto& run : runs) {
    const std::string what = std::string(run.option) + run.block;
    std::vector<std::vector<std::array<double, 4>>> corners;
    for (const std::string smoothing : {"", run.smoothing}) {
      int code = 0;
      const std::string input = "problem type: Plates\nanalysis_type Static\nWriteAsciiResults\n" + smoothing +
                                run.option + mesh.MeshText() + "materials\n1 E=1e6 nu=0.3 t=0.1\nend\n" +
                                mesh.SimpleSupports() + mesh.ElementLines("global_pressure_loads", "0 0 -1");
      corners.push_back(CornerMoments(
          RunModel("strakon_sixnodes", smoothing.empty() ? "plain" : "smoothed", input, code), run.block));
      ASSERT_EQ(code, 0) << what << smoothing;
      ASSERT_EQ(corners.back().size(), 16u) << what << smoothing;
    }
    const auto centre = [](const std::vector<std::array<double, 4>>& c) {
      return std::array<double, 4>{c[4][2], c[5][3], c[8][1], c[9][0]};
    };
    const std::array<double, 4> plain = centre(corners[0]), smoothed = centre(corners[1]);
    double spread = 0.0;
    for (int k = 1; k < 4; ++k) {
      spread = std::max(spread, std::fabs(plain[static_cast<std::size_t>(k)] - plain[0]));
      EXPECT_NEAR(smoothed[static_cast<std::size_t>(k)], smoothed[0], 1e-5 * std::fabs(smoothed[0])) << what << k;
    }
    EXPECT_GT(spread, 1e-3 * std::fabs(plain[0])) << what;  // the unsmoothed values jump
    // The average over the node's elements is kept.
    double a = 0.0, b = 0.0;
    for (int k = 0; k < 4; ++k) {
      a += plain[static_cast<std::size_t>(k)] / 4;
      b += smoothed[static_cast<std::size_t>(k)] / 4;
    }
    EXPECT_NEAR(b, a, 1e-5 * std::fabs(a)) << what;
  }
}

}  // namespace
