/*
 * Checks the numbers and error messages that Material gives for beams, shells and solids against
 * hand-written closed forms. Material lines go through Read, and the test then calls one property
 * method and compares its matrices or scalars with the formula. BeamTimes joins the three 6x6
 * blocks of a beam into one 12x12 product, which the stiffness test uses for rigid motions and
 * KineticMass uses for total mass. Refused input is listed in tables of material line and exact
 * message, so a changed wording in Material fails here as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "strakon/base/fatal_testing.h"
#include "strakon/base/matriu.h"
#include "strakon/model/material.h"
#include "strakon/model/material_testing.h"

namespace strakon {
namespace {

// Calls such as Read(text)->GiveE() keep the material only until the end of that full expression,
// so a result must be copied out, as all the matrix and scalar outputs are.
std::unique_ptr<Material> Read(const std::string& text)
{
  // GiveDensity asks for the current units, a setting outside the material, so it is set on each
  // read and no test depends on what ran before it.
  UseSiUnits();
  auto m = std::make_unique<Material>();
  m->Read(text, SiUnits());
  return m;
}

// The expected values are a zero-based array in row order while Matriu counts from 1: with three
// columns, m(2, 1) is compared with expected[3]. The array must hold rows * m.Cols() values, since
// only the row count is checked.
void ExpectMatrix(const Matriu& m, int rows, const double* expected, double tolerance)
{
  // A failed ASSERT leaves this helper only, which keeps the loop off rows that are not there; the
  // calling test carries on.
  ASSERT_EQ(m.Rows(), rows);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= m.Cols(); ++j)
      EXPECT_NEAR(m(i, j), expected[(i - 1) * m.Cols() + j - 1], tolerance) << i << "," << j;
  }
}

// The 12x12 beam matrix [[K11, K12], [K12^T, K22]] times a vector.
void BeamTimes(const Matriu& K11, const Matriu& K12, const Matriu& K22, const double u[12], double out[12])
{
  for (int i = 1; i <= 6; ++i) {
    // The result is cleared and summed while u is still being read, so u and out must not overlap.
    out[i - 1] = out[i + 5] = 0.0;
    for (int j = 1; j <= 6; ++j) {
      out[i - 1] += K11(i, j) * u[j - 1] + K12(i, j) * u[j + 5];
      out[i + 5] += K12(j, i) * u[j - 1] + K22(i, j) * u[j + 5];
    }
  }
}

TEST(BeamBlocks, BlocksOfATypeOneSection)
{
  // Iy and Iz differ so that swapped bending planes show up: with L = 2, K11(2, 2) is 12 * 200 * 2
  // / 8 = 600 and K11(3, 3) is 900.
  const auto m = Read("E=200 G=80 Iy=3 Iz=2 J=5 A=10");
  Matriu K11, K12, K22;
  const double L = 2.0;
  // The method takes the squared length, so L = 2 goes in as 4.
  m->GiveAnyBeamPropsByMode(1, K11, K12, K22, L * L, 1, 11);
  EXPECT_DOUBLE_EQ(K11(1, 1), 200.0 * 10.0 / L);
  EXPECT_DOUBLE_EQ(K11(2, 2), 12.0 * 200.0 * 2.0 / (L * L * L));
  EXPECT_DOUBLE_EQ(K11(3, 3), 12.0 * 200.0 * 3.0 / (L * L * L));
  EXPECT_DOUBLE_EQ(K11(4, 4), 80.0 * 5.0 / L);
  EXPECT_DOUBLE_EQ(K12(5, 5), 2.0 * 200.0 * 3.0 / L);
  EXPECT_DOUBLE_EQ(K22(2, 6), -6.0 * 200.0 * 2.0 / (L * L));

  // The assembled beam is symmetric and carries rigid motions without force:
  // a translation, and rotations about z and y (v = theta x, w = -theta x).
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) {
      EXPECT_DOUBLE_EQ(K11(i, j), K11(j, i));
      EXPECT_DOUBLE_EQ(K22(i, j), K22(j, i));
    }
  }
  // A row holds three translations and three rotations of the first node, then the same of the
  // second. In the second row a unit rotation about z moves the far end by L, and the transverse
  // force at the first node is 600 - 1200 + 600 = 0. The last row is a twist by equal angles about
  // the beam axis.
  const double rigid[][12] = {{1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0},
                              {0, 0, 0, 0, 0, 1, 0, L, 0, 0, 0, 1},
                              {0, 0, 0, 0, 1, 0, 0, 0, -L, 0, 1, 0},
                              {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0}};
  for (const auto& u : rigid) {
    double f[12];
    BeamTimes(K11, K12, K22, u, f);
    // The zeros come from cancelling terms in the hundreds, so rounding leaves a small remainder
    // and an exact comparison could fail.
    for (double v : f)
      EXPECT_NEAR(v, 0.0, 1e-9);
  }
}

TEST(BeamBlocks, MissingSectionValuesEndTheRun)
{
  struct Case {
    const char* text;
    // This is a std::string because most messages are put together from two lines; the tables with
    // fixed texts hold plain pointers.
    std::string message;
  };
  // The second line says what was read and what is accepted.
  const auto needed = [](const char* read) {
    return std::string("error: ") + read + "; a positive number is needed\n";
  };
  const char* const none = "no value was given (values below -1000 count as not given)";
  // The first line of the message says "is 0" for a missing, zero or negative value alike, and the
  // second tells them apart. A = -10 lies above -1000, so it counts as given and is quoted. The
  // last entry is a shell line without any beam section and gets the general message, which has no
  // element number.
  const Case cases[] = {
      {"G=80 Iy=3 Iz=2 J=5 A=10", "error: material parameter E is 0 for element 7\n" + needed(none)},
      {"E=200 G=80 Iy=3 Iz=2 J=5 A=-10",
       "error: section parameter A is 0 for element 7\n" + needed("the value is -10")},
      {"E=200 G=80 Iy=3 J=5 A=10", "error: section parameter Iz is 0 for element 7\n" + needed(none)},
      {"E=200 G=80 Iy=0 Iz=2 J=5 A=10", "error: section parameter Iy is 0 for element 7\n" + needed("the value is 0")},
      {"E=200 Iy=3 Iz=2 J=5 A=10", "error: material parameter G is 0 for element 7\n" + needed(none)},
      {"E=200 G=80 Iy=3 Iz=2 A=10", "error: section parameter J is 0 for element 7\n" + needed(none)},
      {"E=200 nu=0.3 t=1", std::string("error in Material::GiveAnyBeamProps\n")},
  };
  for (const Case& c : cases) {
    const auto m = Read(c.text);
    Matriu K11, K12, K22;
    EXPECT_FATAL(m->GiveAnyBeamPropsByMode(7, K11, K12, K22, 4.0, 1, 11), 2, FatalOutput(c.message)) << c.text;
  }
}

TEST(BeamSection, CatalogueAndRectangleSections)
{
  double EIy, EIz, EA;
  Read("Section=IPE-200")->GiveAnyBeamSectionProps(EIy, EIz, EA);
  EXPECT_DOUBLE_EQ(EIy, 2.1e11 * 1.94e-05);
  EXPECT_DOUBLE_EQ(EA, 2.1e11 * 0.00285);
  Read("widthY=0.3 widthZ=0.5 HA=HA-25")->GiveAnyBeamSectionProps(EIy, EIz, EA);
  // 0.125 is 0.5 cubed: bending about y takes widthZ as the depth, so Iy = 0.3 * 0.125 / 12 =
  // 0.003125. The product is near 8.5e7, which makes 1e-3 a tight tolerance.
  EXPECT_NEAR(EIy, 8500.0 * std::cbrt(33.0) * 1e6 * 0.3 * 0.125 / 12.0, 1e-3);

  double J, A, Iy, Iz, Wy, Wz, Aty, Atz;
  Read("Section=IPE-200")->GiveAnyBeamStressProps(J, A, Iy, Iz, Wy, Wz, Aty, Atz);
  // The section modulus is the inertia over the distance to the edge, here half the depth of 0.2
  // for y and half the width of 0.1 for z.
  EXPECT_DOUBLE_EQ(Wy, 1.94e-05 / 0.1);
  EXPECT_DOUBLE_EQ(Wz, 1.42e-06 / 0.05);
  // UPN-200: the centroid lies 20.1 mm from the back, so the far edge counts.
  Read("Section=UPN-200")->GiveAnyBeamStressProps(J, A, Iy, Iz, Wy, Wz, Aty, Atz);
  EXPECT_NEAR(Wz, 1.48e-06 / (0.075 - 0.0201), 1e-18);
  Read("widthY=0.2 widthZ=0.5 HA=HA-25")->GiveAnyBeamStressProps(J, A, Iy, Iz, Wy, Wz, Aty, Atz);
  // For a rectangle the moduli are b * h * h / 6, so the depth enters squared: 0.25 is 0.5 squared
  // for Wy, and 0.04 is 0.2 squared for Wz.
  EXPECT_NEAR(Wy, 0.2 * 0.25 / 6.0, 1e-15);
  EXPECT_NEAR(Wz, 0.04 * 0.5 / 6.0, 1e-15);
  // The expected shear area is the full 0.2 * 0.5, without the factor 5/6 that the shell shear
  // matrix carries.
  EXPECT_DOUBLE_EQ(Atz, 0.1);
  EXPECT_FATAL(Read("E=1")->GiveAnyBeamStressProps(J, A, Iy, Iz, Wy, Wz, Aty, Atz), 2,
               FatalOutput("error in Material::GiveAnyBeamStressProps\n"));
}

TEST(MaterialProperties, ModulusThicknessAndWidths)
{
  EXPECT_EQ(Read("E=5 nu=0.2 t=1")->GiveE(), 5.0);
  EXPECT_EQ(Read("t=1 Steel=A42")->GiveE(), 2.1e11);
  EXPECT_NEAR(Read("t=0.2 HA=HA-25")->GiveE(), 8500.0 * std::cbrt(33.0) * 1e6, 1e-3);
  // E alone is enough for GiveE, although the same line is refused below when a thickness or a
  // width is asked for.
  EXPECT_EQ(Read("E=7")->GiveE(), 7.0);
  EXPECT_FATAL(Read("noop")->GiveE(), 2, FatalOutput("error in Material::GiveE\n"));
  EXPECT_EQ(Read("E=200 Ey=100 nu=0.3 G=50 t=0.3")->GiveShellThickness(), 0.3);
  EXPECT_FATAL(Read("E=7")->GiveShellThickness(), 2, FatalOutput("error in Material::GiveShellThickness\n"));
  EXPECT_DOUBLE_EQ(Read("Section=HEB-200")->GiveWidthZ(), 0.2);
  // With only inertias known, the width is that of a square with the same Iz: a^4 / 12 = 2 gives
  // a^4 = 24 and a of about 2.21.
  EXPECT_DOUBLE_EQ(Read("Iy=3 Iz=2")->GiveWidthYAprox(), std::pow(24.0, 0.25));
  // Where the line gives the rectangle itself, the approximate method returns the real width.
  EXPECT_DOUBLE_EQ(Read("widthY=0.3 widthZ=0.5 HA=HA-25")->GiveWidthZAprox(), 0.5);
  EXPECT_FATAL(Read("E=7")->GiveWidthY(), 2, FatalOutput("error in Material::GiveWidthY\n"));
  // The exact width is refused for the same line that gave an approximate one above, since
  // inertias alone do not fix the outline.
  EXPECT_FATAL(Read("Iy=3 Iz=2")->GiveWidthZ(), 2, FatalOutput("error in Material::GiveWidthZ\n"));
  EXPECT_FATAL(Read("E=7")->GiveWidthYAprox(), 2, FatalOutput("error in Material::GiveWidthYAprox\n"));
  EXPECT_FATAL(Read("E=7")->GiveWidthZAprox(), 2, FatalOutput("error in Material::GiveWidthZAprox\n"));
}

TEST(ShellMatrices, IsotropicPlaneStressAgreesWithTheClosedForm)
{
  const double E = 2e11, nu = 0.3, t = 0.02;
  // The caller sizes the shell matrices: 3x3 for membrane and bending, 2x2 for transverse shear.
  Matriu Dm(3, 3), Db(3, 3), Ds(2, 2);
  Read("E=2e11 nu=0.3 t=0.02")->GiveAnyShellProps(1, Dm, Db, Ds);
  const double f = E * t / (1.0 - nu * nu);
  const double G = E / (2.0 * (1.0 + nu));
  const double membrane[9] = {f, f * nu, 0, f * nu, f, 0, 0, 0, G * t};
  // The entries are around 4.4e9, so a tolerance of 1 is still a relative error below 1e-9.
  ExpectMatrix(Dm, 3, membrane, 1.0);
  // The bending matrix is the membrane matrix times t * t / 12, here 0.0004 / 12.
  const double bending = t * t / 12.0;
  const double bent[9] = {f * bending, f * nu * bending, 0, f * nu * bending, f * bending, 0, 0, 0, G * t * bending};
  ExpectMatrix(Db, 3, bent, 1e-6);
  const double shear[4] = {G * t * 5.0 / 6.0, 0, 0, G * t * 5.0 / 6.0};
  ExpectMatrix(Ds, 2, shear, 1.0);

  // A steel shell takes G = 8.1e10, not E / 2.6.
  Read("t=0.02 Steel=A42")->GiveAnyShellProps(1, Dm, Db, Ds);
  // E / 2.6 would give a value about 4e6 lower than 8.1e10 does, far outside the tolerance of 1.
  EXPECT_NEAR(Ds(1, 1), 8.1e10 * t * 5.0 / 6.0, 1.0);
}

TEST(ShellMatrices, OrthotropicReciprocity)
{
  Matriu Dm(3, 3), Db(3, 3), Ds(2, 2);
  // Here Ex * nuXY = 60 while Ey * nuYX = 30, so the data are refused; with nuYX = 0.6 in the next
  // read both products are 60.
  EXPECT_FATAL(Read("E=200 Ey=100 nuXY=0.3 nuYX=0.3 G=50 t=1")->GiveAnyShellProps(3, Dm, Db, Ds), 2,
               FatalOutput("error in element 3 Ex*nuXY must be equal to Ey*nuYX\n"));
  Read("E=200 Ey=100 nuXY=0.3 nuYX=0.6 G=50 t=1")->GiveAnyShellProps(3, Dm, Db, Ds);
  // Reciprocal data give a symmetric membrane matrix.
  EXPECT_DOUBLE_EQ(Dm(1, 2), Dm(2, 1));

  struct Case {
    const char* text;
    const char* message;
  };
  // A negative modulus is reported with the same "is 0" text as a zero one, as Ey = -1 shows. nu =
  // 1 is refused because the plane stress factor divides by 1 - nu * nu.
  const Case cases[] = {
      {"E=200 nu=0.3 t=0", "error in element 3 Shell thickness is 0\n"},
      {"E=0 nu=0.3 t=1", "error in element 3 Ex is 0\n"},
      {"E=200 Ey=-1 nu=0.3 G=50 t=1", "error in element 3 Ey is 0\n"},
      {"E=200 Ey=100 nu=0.3 nuYX=0.15 Gxy=50 Gxz=0 t=1", "error in element 3 Gxz is 0\n"},
      {"E=200 Ey=200 nu=0.3 G=0 t=1", "error in element 3 Gxy is 0\n"},
      {"E=200 nu=1 t=1", "error in element 3 nuXY is 1\n"},
      {"E=7", "error in Material::GiveAnyShellProps\n"},
  };
  for (const Case& c : cases)
    EXPECT_FATAL(Read(c.text)->GiveAnyShellProps(3, Dm, Db, Ds), 2, FatalOutput(c.message)) << c.text;
}

TEST(PlaneStrain, IsotropicMatrixAndItsLimits)
{
  const double E = 100.0, nu = 0.25, t = 2.0;
  Matriu D(3, 3);
  Read("E=100 nu=0.25 t=2")->GiveAnyShellPropsPlaneStrain(1, D);
  // With these values c = 200 / (1.25 * 0.5) = 320, so the diagonal is 240 and both the coupling
  // and the shear entry are 80.
  const double c = E * t / ((1.0 + nu) * (1.0 - 2.0 * nu));
  const double expected[9] = {c * (1 - nu), c * nu, 0, c * nu, c * (1 - nu), 0, 0, 0, t * E / (2.0 * (1.0 + nu))};
  ExpectMatrix(D, 3, expected, 1e-12);

  // An orthotropic material with equal values keeps its own Gxy.
  Read("E=100 Ey=100 nu=0.25 G=30 t=2")->GiveAnyShellPropsPlaneStrain(1, D);
  // The given G times t is 30 * 2 = 60; deriving G from E and nu would give 80.
  EXPECT_NEAR(D(3, 3), 60.0, 1e-12);
  struct Case {
    const char* text;
    const char* message;
  };
  // The two limits on nu are the zeros of the divisor (1 + nu) * (1 - 2 nu). The last entry
  // expects the message of GiveAnyShellProps, which plane strain shares for lines that describe no
  // shell.
  const Case cases[] = {
      {"E=100 Ey=90 nuXY=0.25 nuYX=0.225 G=30 t=2",
       "error in element 4 orthotropy is not supported for plane strain\n"},
      {"E=100 nu=0.5 t=2", "error in element 4 nu must be greater than -1 and less than 0.5\n"},
      {"E=100 nu=-1 t=2", "error in element 4 nu must be greater than -1 and less than 0.5\n"},
      {"E=7", "error in Material::GiveAnyShellProps\n"},
  };
  for (const Case& k : cases)
    EXPECT_FATAL(Read(k.text)->GiveAnyShellPropsPlaneStrain(4, D), 2, FatalOutput(k.message)) << k.text;
}

TEST(SolidMatrix, IsotropicElasticityAndItsLimits)
{
  const double E = 210.0, nu = 0.3;
  Matriu D(6, 6);
  Read("E=210 nu=0.3")->GiveAnySolidProps(1, D);
  // Lame constants: D = lambda (1 1^T) + 2 mu on the normal block, mu on shear.
  const double lambda = E * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
  // With E = 210 and nu = 0.3, lambda is about 121.15 and mu about 80.77, so the normal diagonal
  // is about 282.69.
  const double mu = E / (2.0 * (1.0 + nu));
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) {
      double expected = 0.0;
      if (i <= 3 && j <= 3)
        expected = lambda + (i == j ? 2.0 * mu : 0.0);
      else if (i == j)
        expected = mu;
      EXPECT_NEAR(D(i, j), expected, 1e-12) << i << "," << j;
    }
  }
  struct Case {
    const char* text;
    const char* message;
  };
  // nu = 1 also lies outside the permitted range but has a message of its own, so that check has
  // to come before the range check. The last line has a thickness, which makes it a shell and no
  // solid.
  const Case cases[] = {
      {"E=0 nu=0.3", "error in element 9 E is 0\n"},
      {"E=1 nu=1", "error in element 9 nu is 1\n"},
      {"E=1 nu=0.5", "error in element 9 nu must be greater than -1 and less than 0.5\n"},
      {"E=1 nu=-1.5", "error in element 9 nu must be greater than -1 and less than 0.5\n"},
      {"E=1 nu=0.3 t=1", "error in Material::GiveAnySolidProps\n"},
  };
  for (const Case& c : cases)
    EXPECT_FATAL(Read(c.text)->GiveAnySolidProps(9, D), 2, FatalOutput(c.message)) << c.text;
}

TEST(MaterialWeights, BuiltInAndGivenSpecificWeights)
{
  struct Case {
    const char* text;
    double weight;
  };
  // The fifth entry gives no weight, and GiveSpecificWeight hands back the marker -10000
  // unchanged; turning it into zero mass is left to GiveDensity.
  const Case cases[] = {
      {"t=0.2 HA=HA-25", 25000.0},  {"widthY=0.3 widthZ=0.5 HA=HA-25", 25000.0},
      {"Section=IPE-200", 76900.0}, {"t=0.01 Steel=A42", 78000.0},
      {"E=1 nu=0.3 t=1", -10000.0}, {"E=1 Weight=12", 12.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(Read(c.text)->GiveSpecificWeight(), c.weight) << c.text;
  const auto ipe = Read("Section=IPE-200");
  EXPECT_DOUBLE_EQ(ipe->GiveDensity(), 76900.0 / 9.8);
  EXPECT_DOUBLE_EQ(ipe->GiveBeamWeight(), 76900.0 * 0.00285);
  EXPECT_DOUBLE_EQ(Read("t=0.2 HA=HA-25")->GiveShellWeight(), 0.2 * 25000.0);
  EXPECT_FATAL(Read("noop")->GiveSpecificWeight(), 2, FatalOutput("error in Material::GiveSpecificWeight\n"));
  EXPECT_FATAL(Read("E=1 nu=0.3 t=1")->GiveBeamWeight(), 2, FatalOutput("error in Material::GiveAnyBeamProps\n"));
}

TEST(MaterialWeights, ShellMassPerUnitArea)
{
  Matriu M(6, 6);
  M = 0.0;
  // The -1 is a sentinel: the shell mass method must leave the sixth diagonal entry alone, which
  // is checked below.
  M(6, 6) = -1.0;
  Read("E=1 nu=0.3 t=0.1 Weight=9.8")->GiveAnyShellMassProps(2, 0.5, M);
  // A weight of 9.8 makes the density 1, so rho * t is 0.1 and the added 0.5 per unit area brings
  // it to 0.6.
  EXPECT_DOUBLE_EQ(M(1, 1), 0.1 + 0.5);
  EXPECT_DOUBLE_EQ(M(3, 3), 0.1 + 0.5);
  EXPECT_NEAR(M(5, 5), (0.001 + 0.01 * 0.5) / 12.0, 1e-16);
  EXPECT_EQ(M(6, 6), -1.0);
  EXPECT_FATAL(Read("E=1 nu=0.3 t=0")->GiveAnyShellMassProps(2, 0.0, M), 2,
               FatalOutput("error in element 2 Shell thickness is 0\n"));
  EXPECT_FATAL(Read("E=1")->GiveAnyShellMassProps(2, 0.0, M), 2, FatalOutput("error in Material::GiveAnyShellProps\n"));
}

// u^T M u of the 12x12 beam mass for a rigid motion u.
double KineticMass(const Matriu& M11, const Matriu& M12, const Matriu& M22, const double u[12])
{
  double f[12];
  // The mass blocks have the same layout as the stiffness blocks, with the lower left one the
  // transpose of M12, so the same product serves.
  BeamTimes(M11, M12, M22, u, f);
  double sum = 0.0;
  for (int i = 0; i < 12; ++i)
    sum += u[i] * f[i];
  return sum;
}

TEST(MaterialWeights, BeamMassCarriesTheWholeMassInRigidMotion)
{
  const auto beam = Read("E=1 G=1 Iy=0.02 Iz=0.03 J=1 A=0.5 Weight=9.8");
  // The added values are in the order mass, polar inertia, Iy, Iz, all per unit length, and all
  // differ so that a mix-up shows.
  const double L = 3.0, rho = 1.0, added[4] = {0.25, 0.1, 0.2, 0.3};
  // This gives m = 0.5 + 0.25 = 0.75, so the translating beam must carry 0.75 * 3 = 2.25, and the
  // twist 0.15 * 3 = 0.45.
  const double m = rho * 0.5 + added[0];
  const double mJ = rho * 0.05 + added[1];
  Matriu M11, M12, M22;
  const double translateY[12] = {0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  const double twist[12] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0};
  // The lumped kind, 0, has to come last: the two checks after the loop read the blocks that it
  // left behind.
  for (int kind : {1, 0}) {
    beam->GiveAnyBeamMassProps(1, M11, M12, M22, L * L, 1, added, kind);
    EXPECT_NEAR(KineticMass(M11, M12, M22, translateY), m * L, 1e-12) << kind;
    EXPECT_NEAR(KineticMass(M11, M12, M22, twist), mJ * L, 1e-12) << kind;
  }
  EXPECT_DOUBLE_EQ(M11(5, 5), m * 27.0 / 420.0 + (0.02 + 0.2) * L / 10.0);
  EXPECT_EQ(M12(1, 1), 0.0);

  // A steel IPE-200 in N and m: rho = 76900 / 9.8, m = rho A per metre and
  // the polar inertia rho (Iy + Iz).
  const auto ipe = Read("Section=IPE-200");
  const double rhoSteel = 76900.0 / 9.8;
  ipe->GiveAnyBeamMassProps(1, M11, M12, M22, L * L, 1, nullptr, 1);
  EXPECT_DOUBLE_EQ(M11(1, 1), rhoSteel * 0.00285 * L / 3.0);
  EXPECT_DOUBLE_EQ(M12(4, 4), rhoSteel * (1.94e-05 + 1.42e-06) * L / 6.0);
  ipe->GiveAnyBeamMassProps(1, M11, M12, M22, L * L, 1, nullptr, 0);
  EXPECT_DOUBLE_EQ(M22(2, 2), rhoSteel * 0.00285 * L / 2.0);

  // A line without a weight carries no mass of its own.
  const auto massless = Read("E=1 G=1 Iy=0.02 Iz=0.03 J=1 A=0.5");
  for (int kind : {1, 0}) {
    // The comparison with zero is exact because the density is 0 and not merely small. Entries
    // with a minus sign may come out as -0.0, which compares equal to 0.0.
    massless->GiveAnyBeamMassProps(1, M11, M12, M22, L * L, 1, nullptr, kind);
    for (const Matriu* block : {&M11, &M12, &M22})
      for (int32_t i = 1; i <= 6; ++i)
        for (int32_t j = 1; j <= 6; ++j)
          EXPECT_EQ((*block)(i, j), 0.0) << kind << " " << i << " " << j;
  }

  // Any other kind leaves the blocks as they were.
  M11 = 5.0;
  beam->GiveAnyBeamMassProps(1, M11, M12, M22, L * L, 1, nullptr, 2);
  EXPECT_EQ(M11(1, 1), 5.0);
}

}  // namespace
}  // namespace strakon
