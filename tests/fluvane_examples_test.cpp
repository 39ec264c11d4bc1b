// Flow solver examples end to end, each in a scratch directory: the steady
// strips (their result files hold the exact linear profiles) and the
// sink-and-trim file of a body under a free surface; the shape bump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>
#include <sstream>
#include <string>

#include "tests/e2erun.h"
#include "tests/fluvaneres.h"

namespace {

namespace fs = std::filesystem;

const std::string kFluvane = std::string(BIN_DIR) + "/fluvane";

// The values of every block of a result, node by node; later blocks win.
std::map<int, double> LastValues(const fs::path& file, const std::string& result)
{
  const std::string text = e2e::ReadText(file);
  std::map<int, double> values;
  for (std::size_t at = text.find("Result \"" + result); at != std::string::npos;
       at = text.find("Result \"" + result, at + 1))
    for (const auto& row : e2e::BlockRows(text, at))
      values[static_cast<int>(row.at(0))] = row.at(1);
  return values;
}

struct StripCase {
  const char* name;
  const char* result;
  std::function<double(double)> exact;
  double tolerance;
};

TEST(FluvaneExamples, StripsReachTheirLinearProfiles)
{
  const StripCase cases[] = {
      {"conduction", "Temperature (Gt)", [](double x) { return 100 * x; }, 1e-4},
      {"slabs", "Temperature (Gt)", [](double x) { return x <= 0.5 ? 160 * x : 80 + 40 * (x - 0.5); }, 1e-4},
      {"phistrip", "Dye", [](double x) { return x; }, 1e-6},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = e2e::ScratchDir("fluvane_examples", c.name);
    const std::string file = std::string(c.name) + ".dat";
    e2e::WriteText(dir / file, e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane" / c.name / file));
    ASSERT_EQ(e2e::RunIn(dir, kFluvane + " -2D -name " + file + " > stdout.txt 2> stderr.txt"), 0)
        << e2e::ReadText(dir / (file + ".err"));
    const std::map<int, double> values = LastValues(dir / (file + ".res"), c.result);
    ASSERT_EQ(values.size(), 22u);
    for (const auto& [node, value] : values)
      EXPECT_NEAR(value, c.exact(0.1 * ((node - 1) % 11)), c.tolerance) << "node " << node;
  }
}

TEST(FluvaneExamples, SinkAndTrimFileOfABodyUnderAFreeSurface)
{
  const std::string file = "sinktrim.dat";
  const std::string example = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/sinktrim" / file);
  // The corners of the unit cube: the order follows the sign of the
  // reference velocity's x component, z from the top first.
  const std::vector<std::pair<std::string, std::vector<std::string>>> signs = {
      {"0.5", {"0  1  1;", "0  0  1;", "1  0  1;", "1  1  1;", "0  1  0;", "0  0  0;", "1  0  0;", "1  1  0;"}},
      {"-0.5", {"1  1  1;", "1  0  1;", "0  0  1;", "0  1  1;", "1  1  0;", "1  0  0;", "0  0  0;", "0  1  0;"}},
  };
  for (const auto& [velocity, corners] : signs) {
    SCOPED_TRACE(velocity);
    const fs::path dir = e2e::ScratchDir("fluvane_examples", "sinktrim" + velocity);
    std::string data = example;
    const std::string initial = "VelocityX \"0.5\"";
    data.replace(data.find(initial), initial.size(), "VelocityX \"" + velocity + "\"");
    e2e::WriteText(dir / file, data);
    ASSERT_EQ(e2e::RunIn(dir, kFluvane + " -3D -name " + file + " > stdout.txt 2> stderr.txt"), 0)
        << e2e::ReadText(dir / (file + ".err"));
    const std::vector<std::string> lines = e2e::Lines(e2e::ReadText(dir / (file + ".sat")));
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Sink_and_Trim V 2.0");
    EXPECT_EQ(lines[1], "UnitsFactor 1;");
    EXPECT_EQ(lines[2], "Body Box;");
    const auto find = [&](const std::string& line) {
      return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
    };
    const std::size_t endBody = find("end body;"), reference = find("ReferenceVelocity;");
    const std::size_t volume = find("VolumeData;"), frees = find("Frees Top;");
    ASSERT_LT(endBody, reference);
    ASSERT_LT(reference + 1, lines.size());
    EXPECT_EQ(lines[reference + 1], velocity + "  0  0;");
    EXPECT_EQ(lines[find("PressureOrigin;") + 1], "0  0  1;");
    ASSERT_LT(volume + 9, lines.size());
    for (std::size_t c = 0; c < 8; ++c)
      EXPECT_EQ(lines[volume + 1 + c], corners[c]) << c;
    EXPECT_EQ(lines[volume + 9], "end volumedata;");
    // One line per node of the free surface: x, y and the height of the
    // water line.
    ASSERT_LT(frees + 26, lines.size());
    for (std::size_t i = 1; i <= 25; ++i) {
      std::istringstream row(lines[frees + i]);
      double x = -1, y = -1, z = -1;
      row >> x >> y >> z;
      EXPECT_GE(x, 0.0);
      EXPECT_LE(y, 1.0);
      EXPECT_NEAR(z, 1.0, 1e-12) << lines[frees + i];
    }
    EXPECT_EQ(lines[frees + 26], "end frees;");
  }
}

TEST(FluvaneExamples, ShapeBumpChangesThePlateEveryPeriod)
{
  const fs::path dir = e2e::ScratchDir("fluvane_examples", "shapebump");
  const std::string file = "shapebump.dat";
  e2e::WriteText(dir / file, e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/shapebump" / file));
  ASSERT_EQ(e2e::RunIn(dir, kFluvane + " -3D -name " + file + " > stdout.txt 2> stderr.txt"), 0)
      << e2e::ReadText(dir / (file + ".err"));
  const std::string out = e2e::ReadText(dir / "stdout.txt");
  // 20 steps, a change every 1 + 0.1 * 20 = 3 steps.
  int focus = 0, done = 0;
  for (std::size_t at = out.find("Focus inode = "); at != std::string::npos; at = out.find("Focus inode = ", at + 1))
    ++focus;
  for (std::size_t at = out.find("Body Mesh deformation performed succesfully\n"); at != std::string::npos;
       at = out.find("Body Mesh deformation performed succesfully\n", at + 1))
    ++done;
  EXPECT_EQ(focus, 6);
  EXPECT_EQ(done, 6);
  // The last bump on the plate z = 0 (nodes 1-25 of the 5 x 5 face): along
  // the normal, 0 on the plate's edges, its peak 0.025 times the diagonal.
  const std::string res = e2e::ReadText(dir / (file + ".res"));
  const auto rows = e2e::BlockRows(res, res.rfind("Result \"Mesh Deformation (m)"));
  ASSERT_GE(rows.size(), 25u);
  double peak = 0.0;
  for (std::size_t n = 0; n < 25; ++n) {
    const auto& row = rows[n];
    ASSERT_GE(row.size(), 4u);
    const int i = static_cast<int>(n % 5), j = static_cast<int>(n / 5);
    EXPECT_EQ(row[1], 0.0);
    EXPECT_EQ(row[2], 0.0);
    EXPECT_GE(row[3], 0.0);
    if (i == 0 || j == 0 || i == 4 || j == 4) {
      EXPECT_EQ(row[3], 0.0) << "edge node " << n + 1;
    }
    peak = std::max(peak, row[3]);
  }
  EXPECT_NEAR(peak, 0.025 * std::sqrt(2.0), 1e-5 * 0.025 * std::sqrt(2.0));
  // The peak sits at the last focus printed.
  const std::size_t last = out.rfind("Focus inode = ");
  ASSERT_NE(last, std::string::npos);
  const auto focusNode = static_cast<std::size_t>(std::stoi(out.substr(last + 14)));
  ASSERT_GE(focusNode, 1u);
  ASSERT_LE(focusNode, 25u);
  EXPECT_EQ(rows[focusNode - 1][3], peak);
}

}  // namespace
