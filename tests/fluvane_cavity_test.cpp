// The lid-driven cavity example at Reynolds number 100 (41 x 41 nodes, 300
// steps of 0.1 s) against Ghia, Ghia & Shin (1982), J. Comput. Phys. 48,
// Tables I and II, Re 100: u on the vertical centreline and v on the
// horizontal one, linearly interpolated between the nodes. The same cavity on
// 81 x 81 nodes in both assembly modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2erun.h"

namespace {

namespace fs = std::filesystem;

// Ghia, Ghia & Shin's points: u at (0.5, uy) and v at (vx, 0.5).
const double uy[] = {1.0,   .9766, .9688, .9609, .9531, .8516, .7344, .6172, .5000,
                     .4531, .2813, .1719, .1016, .0703, .0625, .0547, 0.0};
const double ug[] = {1.0,     .84123,  .78871,  .73722,  .68717,  .23151,  .00332,  -.13641, -.20581,
                     -.21090, -.15662, -.10150, -.06434, -.04775, -.04192, -.03717, 0.0};
const double vx[] = {1.0,   .9688, .9609, .9531, .9453, .9063, .8594, .8047, .5000,
                     .2344, .2266, .1563, .0938, .0781, .0703, .0625, 0.0};
const double vg[] = {0.0,    -.05906, -.07391, -.08864, -.10313, -.16914, -.22445, -.24533, .05454,
                     .17527, .17507,  .16077,  .12317,  .10890,  .10091,  .09233,  0.0};

// The two centrelines of an n x n grid (node 1 + i + n j at (i, j) / (n - 1)):
// u along x = 0.5 and v along y = 0.5 from the ".res" velocity at time 30.
struct Centrelines {
  std::vector<double> u, v;
};

Centrelines Velocity(const std::string& res, std::size_t n)
{
  std::istringstream in(res.substr(res.find("Result \"Velocity (m/s)\" \"TURVEX\" 30 ")));
  std::string line;
  while (std::getline(in, line) && line != "Values") {
  }
  std::vector<std::vector<double>> v(n * n + 1);
  while (std::getline(in, line) && line.rfind("End", 0) != 0) {
    std::istringstream row(line);
    int node = 0;
    row >> node;
    for (double x; row >> x;)
      v.at(static_cast<std::size_t>(node)).push_back(x);
  }
  Centrelines c;
  const std::size_t m = (n - 1) / 2;
  for (std::size_t k = 0; k < n; ++k) {
    c.u.push_back(v.at(1 + m + n * k).at(0));
    c.v.push_back(v.at(1 + k + n * m).at(1));
  }
  return c;
}

// Linear interpolation along a line of equally spaced nodes from 0 to 1.
double Along(const std::vector<double>& line, double s)
{
  const std::size_t last = line.size() - 1;
  const double t = s * static_cast<double>(last);
  const auto k = std::min(static_cast<std::size_t>(t), last - 1);
  return line[k] + (line[k + 1] - line[k]) * (t - static_cast<double>(k));
}

// Runs fluvane on the data in a scratch directory of its own; gives its
// directory.
fs::path RunCavity(const std::string& name, const std::string& data)
{
  const fs::path dir = e2e::ScratchDir("fluvane_cavity", name);
  e2e::WriteText(dir / "cavity.dat", data);
  EXPECT_EQ(e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -2D -name cavity.dat > stdout.txt 2> stderr.txt"), 0)
      << e2e::ReadText(dir / "cavity.dat.err");
  return dir;
}

TEST(FluvaneCavity, GhiaGhiaShinRe100)
{
  const fs::path dir = RunCavity("re100", e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/cavity/cavity.dat"));
  // Steady: the velocity's increment ratio of each of the last 10 steps.
  std::istringstream out(e2e::ReadText(dir / "stdout.txt"));
  std::vector<double> ratios;
  for (std::string line; std::getline(out, line);)
    if (line.rfind("VarIncrRatio(Vel) ", 0) == 0)
      ratios.push_back(std::stod(line.substr(18)));
  ASSERT_GE(ratios.size(), 10u);
  for (std::size_t k = ratios.size() - 10; k < ratios.size(); ++k)
    EXPECT_LT(ratios[k], 1e-5) << k;
  const Centrelines c = Velocity(e2e::ReadText(dir / "cavity.dat.res"), 41);
  // 0.04 at y >= 0.95, where a spacing of 0.025 cannot resolve the lid layer.
  for (std::size_t k = 0; k < std::size(uy); ++k)
    EXPECT_NEAR(Along(c.u, uy[k]), ug[k], uy[k] >= 0.95 ? 0.04 : 0.02) << "u at y " << uy[k];
  for (std::size_t k = 0; k < std::size(vx); ++k)
    EXPECT_NEAR(Along(c.v, vx[k]), vg[k], 0.02) << "v at x " << vx[k];
  EXPECT_NEAR(Along(c.u, .4531), -.21090, 0.05 * .21090);
  EXPECT_NEAR(Along(c.v, .2344), .17527, 0.05 * .17527);
  EXPECT_NEAR(Along(c.v, .8047), -.24533, 0.05 * .24533);
}

// The example's generator on 81 x 81 nodes, in the nodal and the elemental
// assembly modes. Both take the streamline term back against the projection
// of the convection and agree within 1e-4 of the lid speed (0.0012 on 41 x
// 41 nodes); the elemental streamline term alone left them 0.015 apart
// (0.027 on 41 x 41). Both stay within 0.02 of the reference values.
TEST(FluvaneCavity, ElementalModeAgreesWithNodalOn81Nodes)
{
  const fs::path gen = e2e::ScratchDir("fluvane_cavity", "generator");
  ASSERT_EQ(e2e::RunIn(gen, "python3 '" + (fs::path(EXAMPLES_DIR) / "fluvane/cavity/cavity.py").string() +
                                "' 81 > cavity.dat"),
            0);
  const std::string nodal = e2e::ReadText(gen / "cavity.dat");
  std::string elemental = nodal;
  const std::string general = "Max_Iterations 1";
  elemental.insert(elemental.find(general) + general.size(), " Assembling_Type 2");
  Centrelines c[2];
  for (int mode = 0; mode < 2; ++mode) {
    const fs::path dir = RunCavity(mode == 0 ? "nodal81" : "elemental81", mode == 0 ? nodal : elemental);
    c[mode] = Velocity(e2e::ReadText(dir / "cavity.dat.res"), 81);
  }
  for (std::size_t k = 0; k < std::size(uy); ++k) {
    EXPECT_NEAR(Along(c[1].u, uy[k]), Along(c[0].u, uy[k]), 1e-3) << "u at y " << uy[k];
    EXPECT_NEAR(Along(c[1].u, uy[k]), ug[k], 0.02) << "u at y " << uy[k];
  }
  for (std::size_t k = 0; k < std::size(vx); ++k) {
    EXPECT_NEAR(Along(c[1].v, vx[k]), Along(c[0].v, vx[k]), 1e-3) << "v at x " << vx[k];
    EXPECT_NEAR(Along(c[1].v, vx[k]), vg[k], 0.02) << "v at x " << vx[k];
  }
}

}  // namespace
