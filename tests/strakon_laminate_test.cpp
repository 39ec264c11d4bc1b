// strakon on a laminate plate: one isotropic layer deflects like the
// isotropic shell of the same E, nu and t (the laminate's bending integral
// uses 0.3333 for 1/3, 0.01 % stiffer), and writes its security factor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/strakonmodels.h"

namespace {

using namespace strakonmodels;

constexpr double E = 1e6, Nu = 0.3, T = 0.05;

double CentreDeflection(const std::string& name, const std::string& material, std::vector<Block>& blocks)
{
  const PlateMesh mesh("Q9", 4);
  int code = 0;
  blocks =
      RunModel("strakon_laminate", name,
               "problem type: Plates\nanalysis_type Static\nWriteAsciiResults\n" + mesh.MeshText() + "materials\n1 " +
                   material + "\nend\n" + mesh.SimpleSupports() + mesh.ElementLines("global_pressure_loads", "0 0 -1"),
               code);
  EXPECT_EQ(code, 0) << name;
  const Block* d = FindBlock(blocks, "Displacements");
  if (!d)
    return 0.0;
  for (const auto& [node, v] : d->rows) {
    if (node == mesh.Centre())
      return v[2];
  }
  return 0.0;
}

TEST(StrakonLaminate, OneIsotropicLayerDeflectsLikeTheShell)
{
  const double G = E / (2 * (1 + Nu));
  std::vector<Block> shell, laminate;
  const double w = CentreDeflection("shell", "E=" + Num(E) + " nu=" + Num(Nu) + " t=" + Num(T), shell);
  // E1 E2 nu12 G12 G13 G23 Xt Xc Yt Yc S angle t
  const double wl = CentreDeflection("laminate",
                                     "laminate 1 " + Num(E) + " " + Num(E) + " " + Num(Nu) + " " + Num(G) + " " +
                                         Num(G) + " " + Num(G) + " 1e4 1e4 1e4 1e4 5e3 0 " + Num(T),
                                     laminate);
  ASSERT_LT(w, 0.0);
  EXPECT_NEAR(wl / w, 1.0, 2e-4);
  EXPECT_EQ(FindBlock(shell, "Laminate Security factor"), nullptr);
  const Block* sf = FindBlock(laminate, "Laminate Security factor");
  ASSERT_NE(sf, nullptr);
  ASSERT_FALSE(sf->rows.empty());
  for (const auto& row : sf->rows)
    EXPECT_GT(row.second.at(0), 0.0);
}

}  // namespace
