// The flow solver end to end at moving walls and wall-law corners: a rigid
// rotation of fluid on a turning mesh stays rigid, and a box with a wall
// law, fixed or towed, lets nothing through the faces that meet at its
// corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2erun.h"
#include "tests/fluvaneres.h"

namespace {

namespace fs = std::filesystem;

using Point = std::array<double, 3>;

// Writes case.dat with the test generator and its arguments, runs the flow
// solver on it and gives the result file's text.
std::string RunCase(const fs::path& dir, const std::string& generator, const std::string& arguments, int dimension)
{
  const std::string script = (fs::path(EXAMPLES_DIR) / ".." / "tests" / generator).string();
  EXPECT_EQ(e2e::RunIn(dir, "python3 '" + script + "' " + arguments + " > case.dat"), 0);
  EXPECT_EQ(e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -" + std::to_string(dimension) +
                                "D -name case.dat -no_timetable > out.txt 2>&1"),
            0)
      << e2e::ReadText(dir / "out.txt");
  return e2e::ReadText(dir / "case.dat.res");
}

// The "Nodes" block of a data file: number -> coordinates.
std::map<int, Point> DataNodes(const fs::path& file)
{
  std::map<int, Point> nodes;
  std::istringstream in(e2e::ReadText(file));
  std::string line;
  while (std::getline(in, line) && line.rfind("Nodes ", 0) != 0) {
  }
  for (int n = 0; std::getline(in, line) && std::istringstream(line) >> n;) {
    Point x{};
    std::istringstream(line) >> n >> x[0] >> x[1] >> x[2];
    nodes[n] = x;
  }
  return nodes;
}

// The vector result `name` at output time `time`: node number -> value.
std::map<int, Point> Vectors(const std::string& text, const std::string& name, const std::string& time)
{
  std::map<int, Point> values;
  for (const auto& row : e2e::BlockRows(text, text.find("Result \"" + name + "\" " + time + " ")))
    values[static_cast<int>(row.at(0))] = {row.at(1), row.at(2), row.at(3)};
  return values;
}

// Fluid turning rigidly at Omega = 4 in the annulus 0.5 <= r <= 1 whose
// both rings turn the whole mesh, 16 x 96 cells, the mesh turning by 0.05
// rad a step, three iterations a step: after ten steps every node's
// velocity is Omega x r at its written position (the start position plus
// the mesh displacement) within 0.5 % of Omega R2, the walls' to the six
// digits written. (A
// wall velocity taken where the nodes were before the step leaves the
// field 50 % off; on a fixed mesh the same rotation holds within 0.03 %.)
TEST(FluvaneWallMotion, TurningMeshKeepsARigidRotation)
{
  const fs::path dir = e2e::ScratchDir("fluvane_wallmotion", "turning");
  const std::string text = RunCase(dir, "fluvane_turning.py", "16 96 10 3", 2);
  const double omega = 4.0, outer = 1.0;
  const std::map<int, Point> start = DataNodes(dir / "case.dat");
  const std::map<int, Point> velocity = Vectors(text, "Velocity (m/s)\" \"TURVEX", "0.125");
  const std::map<int, Point> moved = Vectors(text, "Mesh Deformation (m)\" \"MOVANT", "0.125");
  ASSERT_EQ(start.size(), 17u * 96u);
  ASSERT_EQ(velocity.size(), start.size());
  ASSERT_EQ(moved.size(), start.size());
  double largest = 0.0;
  for (const auto& [n, x0] : start) {
    const double x = x0[0] + moved.at(n)[0], y = x0[1] + moved.at(n)[1];
    const Point& u = velocity.at(n);
    const double error = std::hypot(u[0] + omega * y, u[1] - omega * x) / (omega * outer);
    const double r = std::hypot(x0[0], x0[1]);
    if (std::fabs(r - 0.5) < 1e-9 || std::fabs(r - 1.0) < 1e-9) {
      EXPECT_LT(error, 1e-5) << "wall node " << n;  // six digits written
    }
    largest = std::max(largest, error);
  }
  EXPECT_LT(largest, 0.005);
}

// The box [0.25, 0.75]^3 with the "YplusWall" law in the unit cube of 4 x
// 4 x 4 cells of tetrahedra, the stream U = (1, 0.3, 0.2), three steps:
// at each of the box's nodes the velocity relative to the wall along the
// normal of every box face that meets there stays below 1e-6 |U| (at the
// eight corners, where three faces meet, a summed edge direction let up
// to 0.58 |U| through). The towed box (velocity (-1, 0, 0), the mesh
// following it): its corners move with it, its faces and edges let nothing
// through (an edge's line through the origin, not relative to the wall,
// let 0.17 |U| through).
TEST(FluvaneWallMotion, WallLawBoxCornersLetNothingThrough)
{
  struct Case {
    const char* name;
    const char* arguments;
    Point wall;
  };
  const double speed = std::sqrt(1.0 + 0.09 + 0.04);
  for (const Case& c : {Case{"fixed", "4 3", {0.0, 0.0, 0.0}}, Case{"towed", "4 3 towed", {-1.0, 0.0, 0.0}}}) {
    const fs::path dir = e2e::ScratchDir("fluvane_wallmotion", std::string("box_") + c.name);
    const std::string text = RunCase(dir, "fluvane_boxwall.py", c.arguments, 3);
    const std::map<int, Point> velocity = Vectors(text, "Velocity (m/s)\" \"TURVEX", "0.15");
    int corners = 0;
    for (const auto& [n, x] : DataNodes(dir / "case.dat")) {
      std::vector<int> faces;  // the axes of the box faces through the node
      for (int a = 0; a < 3; ++a) {
        const bool inBox =
            x[(a + 1) % 3] >= 0.25 && x[(a + 1) % 3] <= 0.75 && x[(a + 2) % 3] >= 0.25 && x[(a + 2) % 3] <= 0.75;
        if (inBox && (x[a] == 0.25 || x[a] == 0.75))
          faces.push_back(a);
      }
      if (faces.empty())
        continue;
      const Point& u = velocity.at(n);
      for (int a : faces)
        EXPECT_LT(std::fabs(u[static_cast<std::size_t>(a)] - c.wall[static_cast<std::size_t>(a)]), 1e-6 * speed)
            << c.name << " node " << n << " face " << a;
      if (faces.size() == 3) {
        ++corners;
        for (std::size_t a = 0; a < 3; ++a)
          EXPECT_NEAR(u[a], c.wall[a], 1e-12) << c.name << " corner " << n;
      }
    }
    EXPECT_EQ(corners, 8) << c.name;
  }
}

}  // namespace
