// The lid-driven cavity example at Reynolds number 100 (41 x 41 nodes, 300
// steps of 0.1 s) against Ghia, Ghia & Shin (1982), J. Comput. Phys. 48,
// Tables I and II, Re 100: u on the vertical centreline and v on the
// horizontal one, linearly interpolated between the nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2erun.h"

namespace {

namespace fs = std::filesystem;

// Node 1 + i + 41 j at (i / 40, j / 40): the velocity components of the
// ".res" block at time 30, by node.
std::vector<std::vector<double>> Velocity(const std::string& res)
{
  std::istringstream in(res.substr(res.find("Result \"Velocity (m/s)\" \"TURVEX\" 30 ")));
  std::string line;
  while (std::getline(in, line) && line != "Values") {
  }
  std::vector<std::vector<double>> v(1682);
  while (std::getline(in, line) && line.rfind("End", 0) != 0) {
    std::istringstream row(line);
    int node = 0;
    row >> node;
    for (double x; row >> x;)
      v.at(static_cast<std::size_t>(node)).push_back(x);
  }
  return v;
}

// Linear interpolation along a line of 41 nodes at spacing 1/40.
double Along(const std::vector<double>& line, double s)
{
  const double t = s * 40.0;
  const auto k = std::min(static_cast<std::size_t>(t), std::size_t{39});
  return line[k] + (line[k + 1] - line[k]) * (t - static_cast<double>(k));
}

TEST(FluvaneCavity, GhiaGhiaShinRe100)
{
  const fs::path dir = e2e::ScratchDir("fluvane_cavity", "re100");
  fs::copy_file(fs::path(EXAMPLES_DIR) / "fluvane/cavity/cavity.dat", dir / "cavity.dat");
  ASSERT_EQ(e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -2D -name cavity.dat > stdout.txt 2> stderr.txt"), 0)
      << e2e::ReadText(dir / "cavity.dat.err");
  // Steady: the velocity's increment ratio of each of the last 10 steps.
  std::istringstream out(e2e::ReadText(dir / "stdout.txt"));
  std::vector<double> ratios;
  for (std::string line; std::getline(out, line);)
    if (line.rfind("VarIncrRatio(Vel) ", 0) == 0)
      ratios.push_back(std::stod(line.substr(18)));
  ASSERT_GE(ratios.size(), 10u);
  for (std::size_t k = ratios.size() - 10; k < ratios.size(); ++k)
    EXPECT_LT(ratios[k], 1e-5) << k;
  const auto v = Velocity(e2e::ReadText(dir / "cavity.dat.res"));
  std::vector<double> u(41), w(41);
  for (std::size_t k = 0; k <= 40; ++k) {
    u[k] = v.at(1 + 20 + 41 * k).at(0);
    w[k] = v.at(1 + k + 41 * 20).at(1);
  }
  const double uy[] = {1.0,   .9766, .9688, .9609, .9531, .8516, .7344, .6172, .5000,
                       .4531, .2813, .1719, .1016, .0703, .0625, .0547, 0.0};
  const double ug[] = {1.0,     .84123,  .78871,  .73722,  .68717,  .23151,  .00332,  -.13641, -.20581,
                       -.21090, -.15662, -.10150, -.06434, -.04775, -.04192, -.03717, 0.0};
  const double vx[] = {1.0,   .9688, .9609, .9531, .9453, .9063, .8594, .8047, .5000,
                       .2344, .2266, .1563, .0938, .0781, .0703, .0625, 0.0};
  const double vg[] = {0.0,    -.05906, -.07391, -.08864, -.10313, -.16914, -.22445, -.24533, .05454,
                       .17527, .17507,  .16077,  .12317,  .10890,  .10091,  .09233,  0.0};
  // 0.04 at y >= 0.95, where a spacing of 0.025 cannot resolve the lid layer.
  for (std::size_t k = 0; k < std::size(uy); ++k)
    EXPECT_NEAR(Along(u, uy[k]), ug[k], uy[k] >= 0.95 ? 0.04 : 0.02) << "u at y " << uy[k];
  for (std::size_t k = 0; k < std::size(vx); ++k)
    EXPECT_NEAR(Along(w, vx[k]), vg[k], 0.02) << "v at x " << vx[k];
  EXPECT_NEAR(Along(u, .4531), -.21090, 0.05 * .21090);
  EXPECT_NEAR(Along(w, .2344), .17527, 0.05 * .17527);
  EXPECT_NEAR(Along(w, .8047), -.24533, 0.05 * .24533);
}

}  // namespace
