// strakon's 6-node conversion: a plate of 3-noded triangles converted to 6
// nodes gives the displacements of the same plate given with 6 nodes, and
// the reactions of its added mid-side supports reach the input nodes.
#include <gtest/gtest.h>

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

}  // namespace
