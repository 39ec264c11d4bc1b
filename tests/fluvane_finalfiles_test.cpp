// fluvane's final files of whole runs: the background mesh (".bgm") of the
// lid-driven cavity after a few steps, and the wall loads for strakon
// (".skon.res", ".skon.msh") of a box submerged in still water.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "tests/e2erun.h"

namespace {

namespace fs = std::filesystem;

// The cavity example, 5 steps, with the general-data words added.
fs::path Cavity(const std::string& name, const std::string& words)
{
  const fs::path dir = e2e::ScratchDir("fluvane_finalfiles", name);
  std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/cavity/cavity.dat");
  const std::string steps = "Number_of_Steps 300";
  data.replace(data.find(steps), steps.size(), "Number_of_Steps 5" + words);
  e2e::WriteText(dir / "cavity.dat", data);
  return dir;
}

int RunCavity(const fs::path& dir)
{
  return e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -2D -name cavity.dat > out.txt 2> err.txt");
}

TEST(FluvaneFinalFiles, ResidualBackgroundMeshOfTheCavity)
{
  const fs::path dir = Cavity("bgm", " Refine_Mesh Residual");
  ASSERT_EQ(RunCavity(dir), 0) << e2e::ReadText(dir / "cavity.dat.err");
  std::istringstream in(e2e::ReadText(dir / "cavity.dat.bgm"));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "BackgroundMesh V 1.0");
  std::getline(in, line);
  EXPECT_EQ(line, "MESH    dimension = 3 ElemType Triangle  Nnode = 3");
  int coordinates = 0;
  while (std::getline(in, line) && line != "DesiredSize Nodes")
    coordinates += line.size() == 50 ? 1 : 0;  // node lines: 5 + 3 x 15 columns
  EXPECT_EQ(coordinates, 41 * 41);
  for (int i = 1; i <= 41 * 41; ++i) {
    ASSERT_TRUE(std::getline(in, line));
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    EXPECT_EQ(line.substr(0, tab), std::to_string(i));
    EXPECT_GT(std::stod(line.substr(tab + 1)), 0.0) << line;
  }
  std::getline(in, line);
  EXPECT_EQ(line, "End DesiredSize");
  std::getline(in, line);
  EXPECT_TRUE(line.starts_with("aumentan:")) << line;
  const std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(rest.find("\n dimesi\xF3n del problema:TwoD\n"), std::string::npos);
  EXPECT_TRUE(rest.ends_with("\n error buscado   5.00000e-02")) << rest;
}

TEST(FluvaneFinalFiles, NoBackgroundMeshWithNoneAndDistanceIsRefused)
{
  const fs::path none = Cavity("bgmnone", " Refine_Mesh None");
  ASSERT_EQ(RunCavity(none), 0);
  EXPECT_FALSE(fs::exists(none / "cavity.dat.bgm"));
  const fs::path distance = Cavity("bgmdistance", " Refine_Mesh Distance");
  EXPECT_EQ(RunCavity(distance), 1);
  EXPECT_NE(e2e::ReadText(distance / "cavity.dat.err")
                .find("Background mesh type Distance background mesh not implemented\n"),
            std::string::npos);
}

// Archimedes: the box [0.25, 0.75]^3 in water (density 1000, g 9.81) up to
// z = 1. The traction rho p n at the box's nodes, integrated over the
// triangles of ".skon.msh" (area vector times the mean |t| of the three
// nodes, exact for the linear pressure), is the buoyancy rho g V.
TEST(FluvaneFinalFiles, SubmergedBoxCarriesItsBuoyancy)
{
  const fs::path dir = e2e::ScratchDir("fluvane_finalfiles", "archimedes");
  fs::copy_file(fs::path(EXAMPLES_DIR) / "fluvane/archimedes/archimedes.dat", dir / "archimedes.dat");
  ASSERT_EQ(e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -3D -name archimedes.dat > out.txt 2> err.txt"), 0)
      << e2e::ReadText(dir / "archimedes.dat.err");
  const double buoyancy = 1000 * 9.81 * 0.125;

  std::istringstream result(e2e::ReadText(dir / "archimedes.dat.skon.res"));
  std::string line;
  std::getline(result, line);
  EXPECT_TRUE(line.starts_with("FORCE           2    ")) << line;
  EXPECT_TRUE(line.ends_with("   2    1    1    1")) << line;
  for (const char* name : {"FORCEX", "FORCEY", "FORCEZ"}) {
    std::getline(result, line);
    EXPECT_EQ(line, name);
  }
  std::map<int, double> traction;  // |t| per geometry node
  int node = 0;
  for (std::array<double, 3> t{}; result >> node >> t[0] >> t[1] >> t[2];)
    traction[node] = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
  EXPECT_EQ(traction.size(), 125u);

  std::istringstream mesh(e2e::ReadText(dir / "archimedes.dat.skon.msh"));
  std::map<int, std::array<double, 3>> coordinates;
  std::array<double, 3> sum{};
  bool elements = false;
  while (std::getline(mesh, line)) {
    if (line == "Elements" || line == "end elements") {
      elements = line == "Elements";
      continue;
    }
    std::istringstream fields(line);
    if (!elements) {
      std::array<double, 3> x{};
      if (fields >> node >> x[0] >> x[1] >> x[2])
        coordinates[node] = x;
      continue;
    }
    int element = 0, a = 0, b = 0, c = 0;
    if (!(fields >> element >> a >> b >> c))
      continue;
    const auto& p = coordinates[a];
    const auto& q = coordinates[b];
    const auto& r = coordinates[c];
    const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]}, v[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    const double area[3] = {0.5 * (u[1] * v[2] - u[2] * v[1]), 0.5 * (u[2] * v[0] - u[0] * v[2]),
                            0.5 * (u[0] * v[1] - u[1] * v[0])};
    const double mean = (traction[a] + traction[b] + traction[c]) / 3;
    for (int i = 0; i < 3; ++i)
      sum[std::size_t(i)] += area[i] * mean;
  }
  EXPECT_NEAR(sum[0], 0.0, 1e-4 * buoyancy);
  EXPECT_NEAR(sum[1], 0.0, 1e-4 * buoyancy);
  EXPECT_NEAR(std::fabs(sum[2]), buoyancy, 1e-4 * buoyancy);

  // The force file's pressure force of the box, at every step.
  std::istringstream forces(e2e::ReadText(dir / "archimedes.dat.for"));
  int records = 0;
  while (std::getline(forces, line)) {
    std::istringstream fields(line);
    double time = 0, fx = 0, fy = 0, fz = 0;
    std::string name;
    if (!(fields >> time >> name >> fx >> fy >> fz))
      continue;
    ++records;
    EXPECT_EQ(name, "\"Box\"");
    EXPECT_NEAR(fz, buoyancy, 1e-4 * buoyancy);
    EXPECT_NEAR(fx, 0.0, 1e-4 * buoyancy);
  }
  EXPECT_EQ(records, 3);

  // strakon's projection tool reads the pair: its echo of the fluid's nodal
  // loads holds the same values.
  std::ostringstream hull;
  hull << "MESH    dimension = 3 ElemType Triangle  Nnode = 3\nCoordinates\n";
  for (const auto& [n, x] : coordinates)
    hull << n << ' ' << x[0] << ' ' << x[1] << ' ' << x[2] << '\n';
  hull << "end coordinates\n\nElements\n1 32 33 38 1\nend elements\n";
  e2e::WriteText(dir / "hull.msh", hull.str());
  ASSERT_EQ(e2e::RunIn(dir, std::string(BIN_DIR) +
                                "/strakon -t archimedes.dat.skon.msh archimedes.dat.skon.res hull.msh loads.txt "
                                "</dev/null > strakon.txt 2>&1"),
            0)
      << e2e::ReadText(dir / "strakon.txt");
  // Node -> its line after the header.
  const auto rows = [](const std::string& text) {
    std::map<int, std::string> lines;
    std::istringstream in(text.substr(text.find("FORCEZ\n") + 7));
    for (std::string row; std::getline(in, row);)
      lines[std::stoi(row)] = row;
    return lines;
  };
  const auto echoed = rows(e2e::ReadText(dir / "test.fluvane.res"));
  const auto written = rows(e2e::ReadText(dir / "archimedes.dat.skon.res"));
  int loaded = 0;
  for (const auto& [n, row] : echoed) {
    EXPECT_EQ(row, written.at(n));
    loaded += traction[n] > 0.0 ? 1 : 0;
  }
  EXPECT_EQ(loaded, 26);  // every node of the box
}

}  // namespace
