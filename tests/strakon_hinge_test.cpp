// strakon run as a process on a beam with a hinge at mid-length: the hinge
// given by name and by element end code, and the same beam without it,
// against beam theory; hinges on unknown nodes or elements end the run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/strakonrun.h"

namespace {

using namespace strakonrun;

// A fresh directory holding the hinge example with the edits as hinge.dat.
fs::path HingeInput(const std::string& name, const Edits& edits)
{
  const fs::path dir = ScratchDir("strakon_hinge", name);
  CopyExample("hinge", dir, "hinge.dat", edits);
  return dir;
}

int Strakon(const fs::path& dir)
{
  return RunStrakon(dir, "-e hinge.err hinge.dat");
}

// The rows of the text result blocks of one analysis, by block name; a
// row's entity is repeated over the Gauss points of an element.
using Rows = std::vector<std::pair<int, std::vector<double>>>;

std::map<std::string, Rows> ReadResults(const fs::path& file, const std::string& analysis)
{
  std::map<std::string, Rows> blocks;
  for (const Block& b : ReadTextResults(file)) {
    if (b.analysis == analysis) {
      Rows& rows = blocks[b.name];
      rows.insert(rows.end(), b.rows.begin(), b.rows.end());
    }
  }
  return blocks;
}

// Beam A-B-C of the example: two elements of L = 2 m, E I = 2e6 N m2, A
// fixed, C held along y, P = 3000 N along -y at B.
constexpr double P = 3000.0, L = 2.0, EI = 2e11 * 1e-5;
constexpr int Points = 5;  // NumOfDivisions 4

const Edits NoHinge = {{"rotules", ""},      {"2 000001 name=H", ""}, {"end rotules", ""},
                       {"elem_rotules", ""}, {"2 name=H", ""},        {"end elem_rotules", ""}};

TEST(StrakonHinge, HingedAndContinuousBeamsMatchBeamTheory)
{
  struct Case {
    const char* name;
    Edits edits;
    double reactionC;  // along y
    double deflectionB;
  };
  const double cantilever = P * L * L * L / (3 * EI);  // 0.004 m
  const Case cases[] = {
      // BC is a link without shear: A carries P as a cantilever of length L.
      {"named", {}, 0.0, -cantilever},
      // End code 01 frees all rotations of element 2 at node 2; C is also
      // held out of the plane and against twist, so the plane answer holds.
      {"endcode", {{"2 000001 name=H", ""}, {"2 name=H", "2 01"}}, 0.0, -cantilever},
      // Propped cantilever of length 2L loaded at mid-span.
      {"continuous", NoHinge, 5.0 * P / 16.0, -7.0 * P * L * L * L / (96.0 * EI)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = HingeInput(c.name, c.edits);
    ASSERT_EQ(Strakon(dir), 0) << ReadText(dir / "hinge.err");
    EXPECT_EQ(ReadText(dir / "hinge.err"), "");
    std::map<std::string, Rows> r = ReadResults(dir / "hinge.moravel.res", "Estatic");

    const Rows& u = r["Displacements (m)"];
    ASSERT_EQ(u.size(), 3u);
    EXPECT_NEAR(u[1].second[1], c.deflectionB, 1e-9 * cantilever);
    EXPECT_NEAR(u[2].second[1], 0.0, 1e-9 * cantilever);

    // Reactions at A (node 1) and C (node 3): the vertical forces balance P
    // and the moment at A balances P L less the lever of C.
    const Rows& f = r["Reactions (N)"];
    const Rows& m = r["M_Reactions (N\xB7m)"];
    ASSERT_EQ(f.size(), 2u);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(f[1].first, 3);
    EXPECT_NEAR(f[1].second[1], c.reactionC, 1e-9 * P);
    EXPECT_NEAR(f[0].second[1], P - c.reactionC, 1e-9 * P);
    EXPECT_NEAR(m[0].second[2], P * L - c.reactionC * 2 * L, 1e-9 * P * L);

    // Bending moment along BC: the reaction of C times its lever, so zero
    // throughout with the hinge.
    const Rows& mz = r["Z'_Momentus (N\xB7m)"];
    ASSERT_EQ(mz.size(), 2u * Points);
    for (int i = 0; i < Points; ++i) {
      const double lever = L * (1.0 - static_cast<double>(i) / (Points - 1));
      EXPECT_NEAR(std::fabs(mz[Points + i].second[3]), c.reactionC * lever, 1e-9 * P * L) << i;
    }

    // Deflected shape: with the hinge BC stays straight, since its ends
    // carry the element's own rotations, not the node's.
    if (c.reactionC == 0.0) {
      const Rows& shape = r["BDisplacements (m)"];
      ASSERT_EQ(shape.size(), 2u * Points);
      for (int i = 0; i < Points; ++i) {
        const double straight = c.deflectionB * (1.0 - static_cast<double>(i) / (Points - 1));
        EXPECT_NEAR(shape[Points + i].second[1], straight, 1e-9 * cantilever) << i;
      }
    }
  }
}

TEST(StrakonHinge, HingesOnMissingEntitiesEndTheRun)
{
  struct Case {
    const char* name;
    Edits edits;
    const char* message;
  };
  const Case cases[] = {
      {"node", {{"2 000001 name=H", "9 000001 name=H"}}, "error: Trying to assign rotule to unknown node\n"},
      {"beforemesh", {{"mesh", "rotules\n1\nend\nmesh"}}, "error: Trying to assign rotule to unknown node\n"},
      {"element",
       {{"2 name=H", "5 name=H"}},
       "error: trying to assign a rotule to element number 5 and it does not exist\n"},
  };
  for (const Case& c : cases) {
    const fs::path dir = HingeInput(c.name, c.edits);
    EXPECT_EQ(Strakon(dir), 2) << c.name;
    EXPECT_EQ(ReadText(dir / "hinge.err"), c.message) << c.name;
    EXPECT_FALSE(fs::exists(dir / "hinge.moravel.res")) << c.name;
  }
}

}  // namespace
