// strakon run as a process on a propped cantilever: the prop as a rigid
// support, as a spring and as a settlement, with the reactions in the
// Vistrel results against the closed forms of beam theory; and the
// numbering harness run on a hinged beam.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/strakonrun.h"

namespace {

using namespace strakonrun;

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

// Runs strakon on the input; the y reactions by node number, by the
// analysis name of their result block.
std::map<std::string, std::map<int, double>> ReactionsY(const std::string& name, const std::string& input)
{
  const fs::path dir = ScratchDir("strakon_supports", name);
  WriteText(dir / "prop.dat", input);
  EXPECT_EQ(RunStrakon(dir, "prop.dat"), 0) << name;
  std::map<std::string, std::map<int, double>> cases;
  for (const Block& b : ReadTextResults(dir / "prop.moravel.res")) {
    if (b.name != "Reactions (N)")
      continue;
    std::map<int, double>& reactions = cases[b.analysis];
    for (const auto& [node, v] : b.rows)
      reactions[node] = v.at(1);
  }
  return cases;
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
    const std::map<std::string, std::map<int, double>> solved = ReactionsY(c.name, Cantilever(c.prop, c.load));
    ASSERT_EQ(solved.size(), 1u) << c.name;
    const std::map<int, double>& r = solved.begin()->second;
    ASSERT_EQ(r.size(), 2u) << c.name;
    EXPECT_NEAR(r.at(1), c.clamp, 1e-6 * P) << c.name;
    EXPECT_NEAR(r.at(3), c.propReaction, 1e-6 * P) << c.name;
  }
}

// Combined load cases read after the constraints: every case keeps its own
// reactions (the rigid prop's 11P/16 and 5P/16, times the case's factor).
TEST(StrakonSupports, ReactionsOfCombinedCasesReadAfterTheSupports)
{
  std::string input = Cantilever("010000 0 0 0 0 0 0", "-1000");
  const std::string load = "2 0 -1000 0 0 0 0\n";
  input.replace(input.find(load), load.size(), "2 0 -1000 0 0 0 0 name=P\n");
  input +=
      "combined_load_cases\nactive\n"
      "combined_load name=Once\n1.0, P\nend\n"
      "combined_load name=Twice\n2.0, P\nend\n"
      "combined_load name=Thrice\n3.0, P\nend\nend\n";
  const std::map<std::string, std::map<int, double>> solved = ReactionsY("cases", input);
  const char* const names[] = {"Once", "Twice", "Thrice"};
  for (int k = 0; k < 3; ++k) {
    const double P = 1000.0 * (k + 1);
    ASSERT_TRUE(solved.count(names[k])) << names[k];
    const std::map<int, double>& r = solved.at(names[k]);
    ASSERT_EQ(r.size(), 2u) << names[k];
    EXPECT_NEAR(r.at(1), 11.0 * P / 16.0, 1e-6 * P) << names[k];
    EXPECT_NEAR(r.at(3), 5.0 * P / 16.0, 1e-6 * P) << names[k];
  }
}

// The harness numbers a model with its hinges: beam 2 hinged at both ends
// (code 00) gets a rotation run of its own at node 2, and at node 3, which
// only it reaches, its rotations are the hinge run after the translations.
TEST(StrakonNumbering, HarnessPrintsEquationRuns)
{
  const fs::path dir = ScratchDir("strakon_supports", "numbering");
  WriteText(dir / "model.dat",
            "problem type 3d\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n1 -1 0 0\n2 0 0 0\n3 1 0 0\n"
            "end coordinates\nelements\n1 1 2\n2 2 3\nend elements\n");
  WriteText(dir / "hinges.dat", "elem_rotules\r\n2 00\r\nend\r\n");
  const std::string harness = "'" + std::string(HARNESS_DIR) + "/strakon_numbering'";
  ASSERT_EQ(RunIn(dir, harness + " model.dat hinges.dat >dump.txt 2>stderr.txt"), 0);
  EXPECT_EQ(ReadText(dir / "dump.txt"),
            "NumEquations=21\n"
            "node 1 equations 1-6 elm 1 1:1-6\n"
            "node 2 equations 7-15 mask 63 global elm 1 7:1-6 elm 2 7:1-3 13:4-6\n"
            "node 3 equations 16-21 mask 56 global elm 2 16:1-6\n");

  EXPECT_EQ(RunIn(dir, harness + " >usage.txt 2>&1"), 2);
}

}  // namespace
