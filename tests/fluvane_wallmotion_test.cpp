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

// Runs the flow solver on case.dat in dir.
void RunSolver(const fs::path& dir, int dimension)
{
  EXPECT_EQ(e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -" + std::to_string(dimension) +
                                "D -name case.dat -no_timetable > out.txt 2>&1"),
            0)
      << e2e::ReadText(dir / "out.txt");
}

// Writes case.dat with the test generator and its arguments, runs the flow
// solver on it and gives the result file's text.
std::string RunCase(const fs::path& dir, const std::string& generator, const std::string& arguments, int dimension)
{
  const std::string script = (fs::path(EXAMPLES_DIR) / ".." / "tests" / generator).string();
  EXPECT_EQ(e2e::RunIn(dir, "python3 '" + script + "' " + arguments + " > case.dat"), 0);
  RunSolver(dir, dimension);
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
// Under Crank-Nicolson the same holds: as first written the step's
// prescribed turn was doubled (57.3 degrees at t = 0.125 for 28.6), the
// rings grew to r = 1.025, and the pressure held 2 u - u_start
// divergence-free with the step-start velocity on turned nodes, which
// drove the fluid outwards (2.8 % of Omega R2 once the turn was right).
TEST(FluvaneWallMotion, TurningMeshKeepsARigidRotation)
{
  for (const char* scheme : {"", "crank_nicolson"}) {
    const fs::path dir = e2e::ScratchDir("fluvane_wallmotion", std::string("turning") + scheme);
    const std::string text = RunCase(dir, "fluvane_turning.py", std::string("16 96 10 3 ") + scheme, 2);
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
        EXPECT_LT(error, 1e-5) << scheme << " wall node " << n;  // six digits written
      }
      largest = std::max(largest, error);
    }
    EXPECT_LT(largest, 0.005) << scheme;
  }
}

// The records of the motion file: per line the time and the body's six
// totals (position x y z, angles in degrees).
std::vector<std::vector<double>> MotionRecords(const fs::path& file)
{
  std::vector<std::vector<double>> records;
  for (const std::string& line : e2e::Lines(e2e::ReadText(file))) {
    std::istringstream fields(line);
    std::string name;
    std::vector<double> record(1);
    if (!(fields >> record[0] >> name))
      continue;
    for (double x; fields >> x;)
      record.push_back(x);
    records.push_back(record);
  }
  return records;
}

// A written value of six significant digits against its exact value.
bool WithinDigits(double written, double exact)
{
  return std::fabs(written - exact) <= 5e-6 * std::fabs(exact) + 1e-6;
}

// The annulus body moving by its functions (8 x 48 cells, ten steps), under
// either scheme: at the end of every step the ".mov" record, every node's
// written position (start plus the mesh displacement) and the wall's written
// velocity are those of the prescribed motion x(t) = U t + R(Omega t) x0,
// u_wall = U + Omega x (x - U t). As first written Crank-Nicolson moved the
// body twice as far and its wall velocity alternated (2U, 0, 2U, ... towed).
TEST(FluvaneWallMotion, PrescribedMotionUnderEveryScheme)
{
  struct Case {
    const char* words;
    double speed, omega;
  };
  const double dt = 0.0125;
  for (const char* scheme : {"", " crank_nicolson"})
    for (const Case& c : {Case{"", 0.0, 4.0}, Case{" towed still", 0.5, 0.0}, Case{" towed", 0.5, 4.0}}) {
      const std::string words = std::string(c.words) + scheme;
      const fs::path dir = e2e::ScratchDir("fluvane_wallmotion", "prescribed" + words);
      const std::string text = RunCase(dir, "fluvane_turning.py", "8 48 10 2" + words, 2);
      const std::map<int, Point> start = DataNodes(dir / "case.dat");
      const auto records = MotionRecords(dir / "case.dat.mov");
      ASSERT_EQ(records.size(), 10u) << words;
      for (int k = 1; k <= 10; ++k) {
        const double t = dt * k, angle = c.omega * t, centre = c.speed * t;
        const auto& r = records[static_cast<std::size_t>(k - 1)];
        ASSERT_EQ(r.size(), 7u);
        EXPECT_TRUE(WithinDigits(r[1], centre)) << words << " step " << k << " x " << r[1];
        EXPECT_TRUE(WithinDigits(r[6], angle * 180.0 / M_PI)) << words << " step " << k << " angle " << r[6];
        std::ostringstream time;
        time << t;
        const std::map<int, Point> moved = Vectors(text, "Mesh Deformation (m)\" \"MOVANT", time.str());
        const std::map<int, Point> velocity = Vectors(text, "Velocity (m/s)\" \"TURVEX", time.str());
        ASSERT_EQ(moved.size(), start.size()) << words << " " << time.str();
        int wrong = 0, wrongWall = 0;
        for (const auto& [n, x0] : start) {
          const double x = centre + std::cos(angle) * x0[0] - std::sin(angle) * x0[1];
          const double y = std::sin(angle) * x0[0] + std::cos(angle) * x0[1];
          wrong += !WithinDigits(x0[0] + moved.at(n)[0], x) || !WithinDigits(x0[1] + moved.at(n)[1], y);
          const double r0 = std::hypot(x0[0], x0[1]);
          if (std::fabs(r0 - 0.5) > 1e-9 && std::fabs(r0 - 1.0) > 1e-9)
            continue;
          const Point& u = velocity.at(n);
          wrongWall += !WithinDigits(u[0], c.speed - c.omega * y) || !WithinDigits(u[1], c.omega * (x - centre));
        }
        EXPECT_EQ(wrong, 0) << words << " nodes off the prescribed motion at step " << k;
        EXPECT_EQ(wrongWall, 0) << words << " wall nodes off the body's velocity at step " << k;
      }
    }
}

// A body that moves and turns without "Center_of_Gravity" turns about the
// origin carried by its translation: the same flow, motion and force records
// as with its centre given at the origin (as first written its centre went
// back to 0 every step, with only the last step's translation added: the
// flow 5.2 % off the rigid motion where the given centre gives 0.37 %, and
// the moments taken about that point).
TEST(FluvaneWallMotion, CentreOfATurningTowedBodyTravelsWithIt)
{
  std::string res[2], mov[2], forces[2];
  for (int given = 0; given < 2; ++given) {
    const fs::path dir = e2e::ScratchDir("fluvane_wallmotion", given ? "carried_centre_given" : "carried_centre");
    res[given] = RunCase(dir, "fluvane_turning.py", given ? "8 48 10 3 towed centre" : "8 48 10 3 towed", 2);
    mov[given] = e2e::ReadText(dir / "case.dat.mov");
    forces[given] = e2e::ReadText(dir / "case.dat.for");
  }
  EXPECT_EQ(mov[0], mov[1]);
  EXPECT_EQ(forces[0], forces[1]);
  const std::map<int, Point> a = Vectors(res[0], "Velocity (m/s)\" \"TURVEX", "0.125");
  const std::map<int, Point> b = Vectors(res[1], "Velocity (m/s)\" \"TURVEX", "0.125");
  ASSERT_EQ(a.size(), 9u * 48u);
  ASSERT_EQ(b.size(), a.size());
  for (const auto& [n, u] : a)
    for (std::size_t k = 0; k < 2; ++k)
      EXPECT_NEAR(u[k], b.at(n)[k], 1e-6) << "node " << n;
}

// Ten steps of a moving body, and five steps continued by a restart to ten:
// the same flow, mesh and motion at the end, for a prescribed turn and for a
// free body that the fluid's shear sets turning. As first written the
// restart file held nothing of the body: the prescribed one stood still for
// a step (0.05 rad behind from then on), the free one restarted from rest.
// A restart file without the body's motion still restarts, with a warning.
TEST(FluvaneWallMotion, RestartContinuesAMovingBody)
{
  const auto steps = [](const fs::path& dir, const std::string& from, const std::string& to) {
    std::string data = e2e::ReadText(dir / "case.dat");
    data.replace(data.find(from), from.size(), to);
    e2e::WriteText(dir / "case.dat", data);
  };
  for (const char* words : {"", " free"}) {
    const fs::path whole = e2e::ScratchDir("fluvane_wallmotion", std::string("restart_whole") + words);
    const fs::path split = e2e::ScratchDir("fluvane_wallmotion", std::string("restart_split") + words);
    const std::string arguments = std::string("8 48 10 2") + words;
    const std::string a = RunCase(whole, "fluvane_turning.py", arguments, 2);
    const std::string script = (fs::path(EXAMPLES_DIR) / ".." / "tests" / "fluvane_turning.py").string();
    ASSERT_EQ(e2e::RunIn(split, "python3 '" + script + "' " + arguments + " > case.dat"), 0);
    steps(split, "Number_of_Steps 10", "Number_of_Steps 5");
    RunSolver(split, 2);
    steps(split, "Number_of_Steps 5", "Number_of_Steps 10 Restart");
    RunSolver(split, 2);
    const std::string b = e2e::ReadText(split / "case.dat.res");
    for (const char* result : {"Velocity (m/s)\" \"TURVEX", "Mesh Deformation (m)\" \"MOVANT"}) {
      const std::map<int, Point> x = Vectors(a, result, "0.125"), y = Vectors(b, result, "0.125");
      ASSERT_EQ(x.size(), 9u * 48u) << words << result;
      ASSERT_EQ(y.size(), x.size()) << words << result;
      for (const auto& [n, v] : x)
        for (std::size_t k = 0; k < 2; ++k)
          EXPECT_NEAR(v[k], y.at(n)[k], 1e-6) << words << " " << result << " node " << n;
    }
    const auto records = MotionRecords(whole / "case.dat.mov"), continued = MotionRecords(split / "case.dat.mov");
    ASSERT_EQ(records.size(), 10u);
    ASSERT_EQ(continued.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k)
      EXPECT_EQ(continued[k], records[k + 5]) << words << " step " << k + 6;
    EXPECT_NE(records.back()[6], 0.0) << words;
  }
  // The same restart file without the body's record (as older files are).
  const fs::path old = e2e::ScratchDir("fluvane_wallmotion", "restart_older_file");
  const std::string script = (fs::path(EXAMPLES_DIR) / ".." / "tests" / "fluvane_turning.py").string();
  ASSERT_EQ(e2e::RunIn(old, "python3 '" + script + "' 8 48 5 2 > case.dat"), 0);
  RunSolver(old, 2);
  std::string rst = e2e::ReadText(old / "case.dat.rst");
  const std::size_t record = rst.find("_Motion_");
  ASSERT_NE(record, std::string::npos);
  rst.erase(record, rst.find("EndFluid") - record);
  e2e::WriteText(old / "case.dat.rst", rst);
  steps(old, "Number_of_Steps 5", "Number_of_Steps 10 Restart");
  RunSolver(old, 2);
  EXPECT_NE(e2e::ReadText(old / "case.dat.war").find("The restart file holds no motion of the moving body Rotor"),
            std::string::npos);
  EXPECT_EQ(MotionRecords(old / "case.dat.mov").size(), 5u);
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
