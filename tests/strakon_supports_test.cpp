// strakon run as a process on a propped cantilever: the prop as a rigid
// support, as a spring and as a settlement, with the reactions in the
// Vistrel results against the closed forms of beam theory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Length 2 m in two beams, EI = 2e11 Pa x 1e-5 m4 = 2e6 N m2, clamped at
// node 1; the prop at node 3 and the load at node 2 (midspan) are given.
std::string Cantilever(const std::string& prop, const std::string& load)
{
  return "problem type 3d\nWriteAsciiResults\n"
         "mesh dimension 3 elemtype linear nnode 2\ncoordinates\n1 0 0 0\n2 1 0 0\n3 2 0 0\nend coordinates\n"
         "elements\n1 1 2 1\n2 2 3 1\nend elements\n"
         "materials\n1 E=2e11 G=8e10 nu=0.3 A=0.01 Iy=1e-5 Iz=1e-5 J=2e-5\nend materials\n"
         "constraints\n1 111111 0 0 0 0 0 0\n3 " +
         prop + "\nend constraints\nnodal_point_loads\n2 0 " + load + " 0 0 0 0\nend\n";
}

// Runs strakon on the input; the y reactions by node number.
std::map<int, double> ReactionsY(const std::string& name, const std::string& input)
{
  const fs::path dir = fs::path(SCRATCH_DIR) / "strakon_supports" / (name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "prop.dat", std::ios::binary) << input;
  const std::string command =
      "cd '" + dir.string() + "' && '" + BIN_DIR + "/strakon' prop.dat </dev/null >stdout.txt 2>stderr.txt";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
  std::ifstream results(dir / "prop.moravel.res", std::ios::binary);
  std::map<int, double> reactions;
  std::string line;
  while (std::getline(results, line) && line.rfind("Result \"Reactions", 0) != 0) {
  }
  while (std::getline(results, line) && line.rfind("Values", 0) != 0) {
  }
  while (std::getline(results, line) && line.rfind("End Values", 0) != 0) {
    std::istringstream row(line);
    int node = 0;
    double x = 0.0, y = 0.0;
    row >> node >> x >> y;
    reactions[node] = y;
  }
  return reactions;
}

TEST(StrakonSupports, ProppedCantileverReactions)
{
  const double P = 1000.0, EI = 2e6, L = 2.0;
  struct Case {
    const char* name;
    std::string prop;
    std::string load;
    double clamp, propReaction;
  };
  const double spring = 3.0 * EI / (L * L * L);  // as stiff as the cantilever at its tip
  const double settlement = -0.001;
  const Case cases[] = {
      // Rigid prop: 5P/16 at the prop, 11P/16 at the clamp.
      {"rigid", "010000 0 0 0 0 0 0", "-1000", 11.0 * P / 16.0, 5.0 * P / 16.0},
      // Spring of 3EI/L^3: the prop takes half of the rigid share, -k u.
      {"spring", "020000 0 " + std::to_string(spring) + " 0 0 0 0", "-1000", P - 5.0 * P / 32.0, 5.0 * P / 32.0},
      // Settlement d of the prop without load: 3EI d / L^3 pulls it down.
      {"settlement", "010000 0 " + std::to_string(settlement) + " 0 0 0 0", "0", -spring * settlement,
       spring * settlement},
  };
  for (const Case& c : cases) {
    const std::map<int, double> r = ReactionsY(c.name, Cantilever(c.prop, c.load));
    ASSERT_EQ(r.size(), 2u) << c.name;
    EXPECT_NEAR(r.at(1), c.clamp, 1e-6 * P) << c.name;
    EXPECT_NEAR(r.at(3), c.propReaction, 1e-6 * P) << c.name;
  }
}

}  // namespace
