#include "strakon/model/laminate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "strakon/base/fatal_testing.h"
#include "strakon/model/material.h"
#include "strakon/model/material_testing.h"

namespace strakon {
namespace {

// A carbon-epoxy layer: E1, E2, nu12, G12, G13, G23, Xt, Xc, Yt, Yc, S.
constexpr char Ply[] = "1.4e11 1e10 0.3 5e9 5e9 3e9 1.5e9 1.2e9 5e7 2e8 7e7";
constexpr double E1 = 1.4e11, E2 = 1e10, Nu12 = 0.3, G12 = 5e9, G13 = 5e9, G23 = 3e9;

std::string Layer(double angle, double t)
{
  std::ostringstream os;
  os << " " << Ply << " " << angle << " " << t;
  return os.str();
}

Laminate Build(const std::string& text)
{
  Laminate l;
  EXPECT_EQ(l.Create(text), 0);
  return l;
}

void ExpectMatrix(const Matriu& m, const Matriu& expected, double scale)
{
  for (int i = 1; i <= m.Rows(); ++i)
    for (int j = 1; j <= m.Cols(); ++j)
      EXPECT_NEAR(m(i, j), expected(i, j), 1e-12 * scale) << i << "," << j;
}

TEST(Laminate, OneLayerAtZeroDegrees)
{
  const double t = 0.002;
  const Laminate l = Build("1" + Layer(0.0, t));
  const double d = 1.0 - Nu12 * Nu12 * E2 / E1;
  Matriu Q(3, 3);
  Q = 0.0;
  Q(1, 1) = E1 / d;
  Q(1, 2) = Q(2, 1) = E2 * Nu12 / d;
  Q(2, 2) = E2 / d;
  Q(3, 3) = G12;
  ExpectMatrix(l.Qbar[0], Q, E1);
  ExpectMatrix(l.A, Matriu(Q * t), E1 * t);
  // The bending factor is the decimal 0.3333, not 1/3.
  ExpectMatrix(l.D, Matriu(Q * (t * t * t / 4.0 * 0.3333)), E1 * t * t * t);
  EXPECT_LT(l.B.maxAbsVal(), 1e-12 * E1 * t * t);
  EXPECT_NEAR(l.H(1, 1), G13 * t * 5.0 / 6.0, 1e-9 * G13 * t);
  EXPECT_NEAR(l.H(2, 2), G23 * t * 5.0 / 6.0, 1e-9 * G13 * t);
  EXPECT_NEAR(l.H(1, 2), 0.0, 1e-9 * G13 * t);
}

TEST(Laminate, CouplingOfLayUps)
{
  const double t = 0.001;
  const Laminate symmetric = Build("3" + Layer(0, t) + Layer(90, t) + Layer(0, t));
  EXPECT_LT(symmetric.B.maxAbsVal(), 1e-9 * E1 * t * t);
  const Laminate pair = Build("2" + Layer(30, t) + Layer(-30, t));
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      const bool coupled = (i == 3) != (j == 3);
      if (coupled)
        EXPECT_GT(std::fabs(pair.B(i, j)), 1e-3 * E1 * t * t) << i << "," << j;
      else
        EXPECT_LT(std::fabs(pair.B(i, j)), 1e-9 * E1 * t * t) << i << "," << j;
    }
  }
}

// The angle factor leaves cos 90 degrees at about 1.8e-9: Qbar(1,1) is E2's
// term up to relative terms of order 1e-17.
TEST(Laminate, NinetyDegrees)
{
  const Laminate l = Build("1" + Layer(90, 0.001));
  const double expected = E2 / (1.0 - Nu12 * Nu12 * E2 / E1);
  EXPECT_NEAR(l.Qbar[0](1, 1), expected, 1e-15 * expected);
  EXPECT_NEAR(std::cos(l.AngleRad[0]), 1.8e-9, 0.1e-9);
}

// A layer with equal tensile and compressive strengths under uniaxial
// stress along its fibres fails at X / sigma1.
TEST(Laminate, StrengthRatios)
{
  const double t = 0.002, X = 1.5e9;
  Laminate one = Build("1 1.4e11 1e10 0.3 5e9 5e9 3e9 1.5e9 1.5e9 5e7 5e7 7e7 0 0.002");
  const double sigma = 3e8;
  const double N[6] = {sigma * t, 0, 0, 0, 0, 0};
  EXPECT_NEAR(one.GiveLayerStresses(N), X / sigma, 1e-6 * X / sigma);

  // Two layers: the laminate fails with its weaker layer.
  Laminate two = Build("2" + Layer(0, t) + Layer(90, t));
  const double across[6] = {0, 1e5, 0, 0, 0, 0};
  const double factor = two.GiveLayerStresses(across);
  ASSERT_EQ(two.StrengthRatios.size(), 2u);
  EXPECT_NE(two.StrengthRatios[0], two.StrengthRatios[1]);
  EXPECT_EQ(factor, std::min(two.StrengthRatios[0], two.StrengthRatios[1]));

  // Zero stress never fails.
  const double none[6] = {};
  EXPECT_EQ(two.GiveLayerStresses(none), Laminate::NoFailureRatio);
}

TEST(Laminate, MaterialLine)
{
  Material m;
  m.Number = 4;
  EXPECT_EQ(m.Read("Weight=7 laminate 2" + Layer(0, 0.001) + Layer(90, 0.001), SiUnits()), 1);
  ASSERT_EQ(m.GiveType(), Material::Laminate);
  ASSERT_NE(m.GiveLaminate(), nullptr);
  using Slot = Material::LaminateSlot;
  EXPECT_EQ(m.GiveField(Slot::Weight), 1.0);
  EXPECT_EQ(m.GiveField(Slot::A), m.GiveLaminate()->A(1, 1));
  EXPECT_EQ(m.GiveField(Slot::D + 8), m.GiveLaminate()->D(3, 3));
  EXPECT_EQ(m.GiveField(Slot::H + 3), m.GiveLaminate()->H(2, 2));
  EXPECT_EQ(m.GiveField(Slot::B), m.GiveLaminate()->B(1, 1));
  EXPECT_EQ(m.GiveField(Slot::B + 8), m.GiveLaminate()->B(3, 3));
  EXPECT_EQ(Slot::Count, 35);
  const double N[6] = {1e5, 0, 0, 0, 0, 0};
  EXPECT_GT(m.GiveLaminateStresses(N), 0.0);
  Material bad;
  bad.Number = 5;
  EXPECT_FATAL(
      bad.Read("laminate 2" + Layer(0, 0.001) + " 1 2 3", SiUnits()), 2,
      FatalOutput("error: the laminate of material 5 must give its layer count and 13 numbers for each layer\n"));
}

// The shells take B about the mid-surface whenever the lay-up is not
// symmetric: [0/90] and [90/0] couple with opposite signs, [0/90/90/0] and
// the other types do not.
TEST(Laminate, ShellCouplingOfUnsymmetricLayUps)
{
  const double t = 0.001;
  const auto coupling = [](const std::string& line, Matriu& Dc) {
    Material m;
    m.Number = 1;
    EXPECT_EQ(m.Read(line, SiUnits()), 1);
    return m.GiveShellCoupling(Dc);
  };
  Matriu Dc, reversed;
  ASSERT_TRUE(coupling("laminate 2" + Layer(0, t) + Layer(90, t), Dc));
  ASSERT_TRUE(coupling("laminate 2" + Layer(90, t) + Layer(0, t), reversed));
  const Laminate l = Build("2" + Layer(0, t) + Layer(90, t));
  ExpectMatrix(Dc, l.B, E1 * t * t);
  // B11 = (Q22 - Q11) t^2 / 2 with the 0-degree layer below the mid-surface.
  EXPECT_NEAR(Dc(1, 1), (l.Qbar[1](1, 1) - l.Qbar[0](1, 1)) * t * t / 2, 1e-12 * E1 * t * t);
  ExpectMatrix(reversed, Matriu(l.B * -1.0), E1 * t * t);
  // An element's own [0/90] completed from a [90/0] material keeps its B,
  // whose entries lie below the marker of a missing value.
  Material own, base;
  own.Number = 0, base.Number = 2;
  own.Read("laminate 2" + Layer(0, t) + Layer(90, t), SiUnits());
  base.Read("laminate 2" + Layer(90, t) + Layer(0, t), SiUnits());
  own.ComposeMaterial(&base);
  Matriu composed;
  ASSERT_TRUE(own.GiveShellCoupling(composed));
  ExpectMatrix(composed, Dc, E1 * t * t);
  Matriu untouched;
  EXPECT_FALSE(coupling("laminate 4" + Layer(0, t) + Layer(90, t) + Layer(90, t) + Layer(0, t), untouched));
  EXPECT_FALSE(coupling("E=2e11 nu=0.3 t=0.01", untouched));
  EXPECT_EQ(untouched.Rows(), 0);
}

TEST(Laminate, ListingNamesEveryMatrix)
{
  const Laminate l = Build("1" + Layer(45, 0.001));
  std::ostringstream os;
  l.WriteListing(os);
  const std::string text = os.str();
  for (const char* line :
       {"E1_E2_nu12_G12_G13_G23_ang_t\n", "===========La matriz Qbar de La capa =========1=======\n",
        "===========La matriz Qstar de La capa =========1=======\n", "============Matriz de rigidez 'K'=======\n",
        "============Tensiones y deformaciones para la capa =======1\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace strakon
