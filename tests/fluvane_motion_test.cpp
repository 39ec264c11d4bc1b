// The flow solver end to end with a moving body: the free fall example and a
// prescribed rotation (records of the motion file, the console and the mesh
// deformation results).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2erun.h"

namespace {

namespace fs = std::filesystem;

const std::string kFluvane = std::string(BIN_DIR) + "/fluvane";

// The free fall example in a scratch directory, one text replaced; runs it
// and gives its standard output.
std::string RunFreeFall(const fs::path& dir, const std::string& from = "", const std::string& to = "")
{
  std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/freefall/freefall.dat");
  if (!from.empty()) {
    const std::size_t at = data.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    data.replace(at, from.size(), to);
  }
  e2e::WriteText(dir / "freefall.dat", data);
  EXPECT_EQ(e2e::RunIn(dir, kFluvane + " -3D -name freefall.dat > stdout.txt 2> stderr.txt"), 0)
      << e2e::ReadText(dir / "freefall.dat.err");
  return e2e::ReadText(dir / "stdout.txt");
}

// Records of the motion file: time, then the body's six totals.
std::vector<std::vector<double>> MotionRecords(const fs::path& file)
{
  std::vector<std::vector<double>> records;
  std::istringstream in(e2e::ReadText(file));
  for (std::string line; std::getline(in, line);) {
    if (line.empty())
      continue;
    std::istringstream fields(line);
    std::string name;
    double t = 0.0;
    fields >> t >> name;
    EXPECT_EQ(name, "\"Box\"");
    std::vector<double> record{t};
    for (double x; fields >> x;)
      record.push_back(x);
    records.push_back(record);
  }
  return records;
}

// The z components of the "Mesh Deformation" result at a time, node by node.
std::vector<double> MeshDeformationZ(const fs::path& file, const std::string& time)
{
  const std::string text = e2e::ReadText(file);
  const std::size_t at = text.find("Result \"Mesh Deformation (m)\" \"MOVANT\" " + time + " ");
  std::vector<double> z;
  if (at == std::string::npos)
    return z;
  std::istringstream in(text.substr(text.find("Values\n", at) + 7));
  for (std::string line; std::getline(in, line) && line != "End Values";) {
    std::istringstream values(line);
    double node = 0, x = 0, y = 0, w = 0;
    values >> node >> x >> y >> w;
    z.push_back(w);
  }
  return z;
}

TEST(FluvaneMotion, FreeFallFollowsTheExplicitEulerPositions)
{
  const fs::path dir = e2e::ScratchDir("fluvane_motion", "free_fall");
  const std::string out = RunFreeFall(dir);
  const double dt = 0.1, g = 9.81;
  std::istringstream console(out);
  int k = 0;
  for (std::string line; std::getline(console, line);) {
    if (line.rfind("Current Translation ", 0) != 0)
      continue;
    ++k;
    std::istringstream values(line.substr(20));
    std::string x, y;
    values >> x >> y;
    // The z component follows the y one without a blank when negative.
    const double z = std::stod(line.substr(line.size() - 13));
    EXPECT_NEAR(z, -g * dt * dt * k, 1e-9) << line;
  }
  EXPECT_EQ(k, 10);
  const auto records = MotionRecords(dir / "freefall.dat.mov");
  ASSERT_EQ(records.size(), 10u);
  for (int s = 1; s <= 10; ++s) {
    const auto& r = records[static_cast<std::size_t>(s - 1)];
    ASSERT_EQ(r.size(), 7u);
    EXPECT_NEAR(r[0], dt * s, 1e-12);
    EXPECT_NEAR(r[3], -g * dt * dt * s * (s + 1) / 2, 1e-9) << s;
    EXPECT_EQ(r[1], 0.0);
    EXPECT_EQ(r[6], 0.0);
    std::ostringstream time;
    time << dt * s;
    const std::vector<double> z = MeshDeformationZ(dir / "freefall.dat.res", time.str());
    ASSERT_EQ(z.size(), 8u) << time.str();
    // The accumulated displacement of every node: the body's position.
    for (double w : z)
      EXPECT_NEAR(w, r[3], 1e-9) << time.str();
  }
}

TEST(FluvaneMotion, PrescribedRotationTurnsTheBody)
{
  const fs::path dir = e2e::ScratchDir("fluvane_motion", "rotation");
  RunFreeFall(dir, "Displacement_OZ 1 DOZ \"0\" [m]", "Rotation_OZ 2 ROZ \"0.5*t\" [rad]");
  const auto records = MotionRecords(dir / "freefall.dat.mov");
  ASSERT_EQ(records.size(), 10u);
  for (int s = 1; s <= 10; ++s) {
    const auto& r = records[static_cast<std::size_t>(s - 1)];
    EXPECT_NEAR(r[6], 0.05 * s * 180.0 / M_PI, 1e-5 * 0.05 * s * 180.0 / M_PI) << s;  // six digits
    EXPECT_EQ(r[3], 0.0);
  }
}

}  // namespace
