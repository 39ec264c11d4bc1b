// fluvane's final files of whole runs: the background mesh (".bgm") of the
// lid-driven cavity after a few steps.
#include <gtest/gtest.h>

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

}  // namespace
