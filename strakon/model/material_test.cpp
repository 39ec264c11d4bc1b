/*
 * Checks how material lines become typed records: text goes through Read or ReadFromStream, and
 * the tests then compare the type, the slot values and the status that come out. Further tests
 * cover composing one record from another, equality, Euler angles and a whole materials block read
 * through ReadModel. The current units of the catalogue conversions are state shared between
 * tests, so a test that reads with other units ends with UseSiUnits. Bad input is expected to end
 * the run with an exact message.
 */
#include "strakon/model/material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "strakon/base/matriu.h"
#include "strakon/model/material_testing.h"
#include "strakon/model/model_testing.h"

namespace strakon {
namespace {

constexpr double N = Material::NotGiven;

// The number of slots depends on the material's type, so the length of the result checks the
// layout as well as the values. Slots that the line left out come back as N.
std::vector<double> Fields(const Material& m)
{
  std::vector<double> f;
  for (int32_t i = 0; i < m.NumFields(); ++i)
    f.push_back(m.GiveField(i));
  return f;
}

// Each line must give one type and the full slot list of that type. Keys that the type has no slot
// for are dropped: E and nu vanish once HA makes a concrete shell, Euler1 vanishes for a solid,
// and Iy vanishes for a steel profile.
TEST(MaterialReader, TypeFollowsTheKeysGiven)
{
  struct Case {
    const char* text;
    int32_t type;
    std::vector<double> fields;
  };
  // The rectangle is 0.3 by 0.5, so 0.125 is 0.5 cubed and 0.027 is 0.3 cubed: Iy is 0.003125 and
  // Iz is 0.001125. In the beam case these replace the A=99 and J=99 written on the line, and A
  // becomes 0.15.
  const double rectIy = 0.3 * 0.125 / 12.0, rectIz = 0.027 * 0.5 / 12.0;
  // Ratio 0.5 / 0.3 lies below the midpoint 1.75: beta 0.196.
  const double rectJ = 0.196 * 0.027 * 0.5;
  // Some rows fix rules of the reader: one nuXY or G fills its sibling slots, a repeated key keeps
  // the last value, "E =" with nothing after it reads as 0, and keys match in either case (iz, a,
  // g). E=-5000 counts as not given, so with only nu left the result is Noop.
  const Case cases[] = {
      {"E=2.1e11 nu=0.3 t=0.01", Material::Shell, {N, N, N, N, 2.1e11, 0.3, 0.01}},
      {"E:2e11 nu:0.3 t:0.01 Weight=78000 Euler1=0.5 Euler3=0.2",
       Material::Shell,
       {78000, 0.5, N, 0.2, 2e11, 0.3, 0.01}},
      {"E=200 Ey=100 nuXY=0.3 G=50 t=0.1",
       Material::OrthotropicShell,
       {N, N, N, N, 200, 100, 0.3, 0.3, 50, 50, 50, 0.1}},
      {"E=200 Ey=100 nu=0.3 nuYX=0.15 Gxy=50 Gxz=40 Gyz=30 t=0.1",
       Material::OrthotropicShell,
       {N, N, N, N, 200, 100, 0.3, 0.15, 50, 40, 30, 0.1}},
      {"E=3e10 nu=0.2 t=0.2 HA=HA-25", Material::ConcreteShell, {N, N, N, 0.2, 25}},
      {"t=0.01 Steel=A42 Euler2=1", Material::SteelShell, {N, 1, N, 0.01, 42}},
      {"widthY=0.3 widthZ=0.5 HA=HA-30", Material::ConcreteBeam, {N, N, N, 0.3, 0.5, 30}},
      {"widthY=0.3 widthZ=0.5 E=3e10 A=99 J=99 G=1e10",
       Material::Beam,
       {N, N, N, N, 3e10, rectIy, rectIz, 1e10, rectJ, 0.15, N, N, N, N}},
      {"Iy=2 iz=3 J=4 a=5 E=6 g=7 Wy=8 Wz=9 Aty=10 Atz=11 Weight=12",
       Material::Beam,
       {12, N, N, N, 6, 2, 3, 7, 4, 5, 8, 9, 10, 11}},
      {"Section=IPE-200 Steel=A42 Iy=5", Material::SteelProfile, {N, N, N, 42}},
      {"E=2e11 nu=0.3 Weight=77000 Euler1=1", Material::Solid, {77000, 2e11, 0.3}},
      {"nu=0.3 E =", Material::Solid, {N, 0.0, 0.3}},
      {"E=-5000 nu=0.3", Material::Noop, {}},
      {"E=2e11 E=3e11", Material::Solid, {N, 3e11, N}},
      {"t=1 noop", Material::Shell, {N, N, N, N, N, N, 1}},
  };
  for (const Case& c : cases) {
    Material m;
    EXPECT_EQ(m.Read(c.text, SiUnits()), 1) << c.text;
    EXPECT_EQ(m.GiveType(), c.type) << c.text;
    const std::vector<double> f = Fields(m);
    ASSERT_EQ(f.size(), c.fields.size()) << c.text;
    // The tolerance is relative, so an expected 0 must match exactly.
    for (std::size_t i = 0; i < f.size(); ++i)
      EXPECT_NEAR(f[i], c.fields[i], 1e-12 * std::fabs(c.fields[i])) << c.text << " field " << i;
  }
}

TEST(MaterialReader, ResultsWithoutValues)
{
  Material noop;
  EXPECT_EQ(noop.Read("noop", SiUnits()), 1);
  EXPECT_EQ(noop.GiveType(), Material::Noop);
  Material empty;
  EXPECT_EQ(empty.Read(" \r\n", SiUnits()), -1);
  EXPECT_EQ(empty.GiveType(), Material::Noop);
  Material dangling;
  EXPECT_EQ(dangling.Read("t=0.1 E", SiUnits()), 0);
  EXPECT_EQ(dangling.GiveType(), Material::Noop);
}

TEST(MaterialReader, ValuesAreConvertedIntoResultUnits)
{
  // Materials in kN and mm, results in kN and cm.
  const Units& units = KilonewtonCentimetreUnits();
  Material shell;
  shell.Read("E=200 nu=0.3 t=10 Weight=7.7e-5", units);
  // 1 kN/mm2 is 100 kN/cm2, as a square centimetre holds 100 square millimetres. Weight is per
  // volume and so grows by 1000.
  EXPECT_NEAR(shell.GiveField(Material::ShellSlot::E), 200.0 * 100.0, 1e-9);
  EXPECT_NEAR(shell.GiveField(Material::ShellSlot::Thickness), 1.0, 1e-15);
  EXPECT_NEAR(shell.GiveField(Material::ShellSlot::Weight), 7.7e-5 * 1000.0, 1e-15);
  Material beam;
  // A length shrinks by 10 per power: Iy by 1e4, Wy by 1e3, areas by 100. widthY=0 must not
  // trigger the rectangle formulas, or the given Iy and A would be lost.
  beam.Read("Iy=1e4 A=100 Wy=1e3 Aty=10 widthY=0", units);
  EXPECT_NEAR(beam.GiveField(Material::BeamSlot::Iy), 1.0, 1e-15);
  EXPECT_NEAR(beam.GiveField(Material::BeamSlot::A), 1.0, 1e-15);
  EXPECT_NEAR(beam.GiveField(Material::BeamSlot::Wy), 1.0, 1e-15);
  EXPECT_NEAR(beam.GiveField(Material::BeamSlot::Aty), 0.1, 1e-15);
  UseSiUnits();
}

TEST(MaterialReader, AUnitSystemOnTheLineReplacesTheMaterialUnits)
{
  // The system is only registered under its name here; the key units=kNcm on the line selects it.
  // E=2 kN/cm2 is 2 * 1000 / 0.01^2 = 2e7 in SI.
  Units units;
  UnitSystem kNcm;
  std::snprintf(kNcm.Name, sizeof kNcm.Name, "kNcm");
  kNcm.ForceFactor = 1000.0;
  kNcm.LengthFactor = 0.01;
  units.AddUnitSystems(&kNcm, 1);
  Material m;
  m.Read("E=2 nu=0.3 units=kNcm", units);
  EXPECT_NEAR(m.GiveField(Material::SolidSlot::E), 2e7, 1e-6);
  // The local units end with this test, so the lasting SI set is made current before that.
  UseSiUnits();
}

// No bad key may be skipped silently. A good value does not excuse a later bad one (Steel=A4
// Steel=A), and the first laminate row gives one layer but 12 numbers instead of 13. The messages
// name material 0 because Read alone sets no number.
TEST(MaterialReader, BadKeysEndTheRun)
{
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"Ix=1", "error in materials. Inertia modules cannot be for X axe\n"},
      {"Gzz=1", "error in materials. G can be: G Gxy Gxz or Gyz\n"},
      {"Gx=1", "error in materials. G can be: G Gxy Gxz or Gyz\n"},
      {"Ez=1", "error in materials. Young Modulus can only be E, Ex or Ey\n"},
      {"Qx=1", "Input of materials not correct. Unknown char: 'Qx'\n"},
      {"noop 5", "Input of materials not correct. Unknown char: 'noop'\n"},
      {"Euler=1", "error: Euler angles must be: Euler1,Euler2 or Euler3\n"},
      {"Euler4=1", "error: Euler angles must be: Euler1,Euler2 or Euler3\n"},
      {"HA=HA-", "error: propertie HA is not correct\n"},
      {"Steel=A4 Steel=A", "error: propertie Steel is not correct\n"},
      {"E=1 units=none", "error: Unit name 'none' has not been previously defined\n"},
      {"laminate 1 1 1 1 1 1 1 1 1 1 1 1 1",
       "error: the laminate of material 0 must give its layer count and 13 numbers for each layer\n"},
      {"laminate two", "error: the laminate of material 0 must give its layer count and 13 numbers for each layer\n"},
  };
  for (const Case& c : cases) {
    Material m;
    EXPECT_FATAL(m.Read(c.text, SiUnits()), 2, FatalOutput(c.message)) << c.text;
  }
}

// A line with just a number still sets Number and returns -1, also with a carriage return before
// the line end. A word in place of the number returns 0 and must leave the stream usable and the
// word unread, so that the caller can see "end".
TEST(MaterialReader, StreamGivesTheNumberAndTheRestOfTheLine)
{
  std::istringstream is("7 noop\n8\r\n9 E=1 nu=0.2 t=1\nend materials\n");
  Material a, b, c, d;
  EXPECT_EQ(a.ReadFromStream(is, SiUnits()), 1);
  EXPECT_EQ(a.Number, 7);
  EXPECT_EQ(b.ReadFromStream(is, SiUnits()), -1);
  EXPECT_EQ(b.Number, 8);
  EXPECT_EQ(c.ReadFromStream(is, SiUnits()), 1);
  EXPECT_EQ(c.GiveType(), Material::Shell);
  EXPECT_EQ(d.ReadFromStream(is, SiUnits()), 0);
  std::string word;
  is >> word;
  EXPECT_EQ(word, "end");
}

// ComposeMaterial fills only the slots that are not given, so own keeps t=0.02 and takes the rest.
// A null pointer changes nothing, and differing types end the run. ResetAndCompose instead
// discards the old values and the number first.
TEST(MaterialRecord, ComposingTakesTheMissingValuesOfTheListedMaterial)
{
  Material listed, own;
  listed.Read("E=2e11 nu=0.3 t=0.01 Weight=77000", SiUnits());
  own.Read("t=0.02", SiUnits());
  own.ComposeMaterial(&listed);
  EXPECT_EQ(Fields(own), (std::vector<double>{77000, N, N, N, 2e11, 0.3, 0.02}));
  own.ComposeMaterial(nullptr);

  Material profile, ownProfile;
  profile.Read("Section=UPN-200 Steel=A52", SiUnits());
  ownProfile.Read("Section=", SiUnits());
  ownProfile.SetType(Material::SteelProfile);
  ownProfile.ComposeMaterial(&profile);
  EXPECT_EQ(ownProfile.GiveSectionName(), "UPN-200");
  EXPECT_EQ(ownProfile.GiveField(Material::SteelProfileSlot::Grade), 52.0);

  Material reset;
  reset.Read("E=1 nu=0.1 t=5", SiUnits());
  reset.Number = 4;
  reset.ResetAndCompose(listed);
  EXPECT_EQ(Fields(reset), Fields(listed));
  EXPECT_EQ(reset.Number, 0);

  Material solid;
  solid.Read("E=1", SiUnits());
  EXPECT_FATAL(own.ComposeMaterial(&solid), 2, FatalOutput("error in Material::ComposeMaterial\n"));
}

// Numbers compare with a tolerance, so nu 0.3 and 0.300001 are equal while t 0.01 and 0.02 are
// not. Steel profiles are equal only to themselves, even when read from the same text.
TEST(MaterialRecord, Equality)
{
  Material a, b, c, p, q;
  a.Read("E=2e11 nu=0.3 t=0.01", SiUnits());
  b.Read("E=2e11 nu=0.300001 t=0.01", SiUnits());
  c.Read("E=2e11 nu=0.3 t=0.02", SiUnits());
  p.Read("Section=IPE-200 Steel=A42", SiUnits());
  q.Read("Section=IPE-200 Steel=A42", SiUnits());
  EXPECT_EQ(Material::IsEqual(a, b), 1);
  EXPECT_EQ(Material::IsEqual(a, c), 0);
  EXPECT_EQ(Material::IsEqual(a, p), 0);
  EXPECT_EQ(Material::IsEqual(p, q), 0);
  EXPECT_EQ(Material::IsEqual(p, p), 1);
  Material bad;
  EXPECT_FATAL(bad.SetType(10), 2, FatalOutput("error in Material::NumFields\n"));
}

TEST(MaterialRecord, EulerAngles)
{
  double angles[3];
  Matriu m;
  Material shell;
  shell.Read("E=1 nu=0.3 t=1 Euler1=0.3 Euler2=1.2 Euler3=5", SiUnits());
  ASSERT_EQ(shell.GiveEulerAnglesMatrix(m), 0);
  // The angles go through the matrix and back. 5.0 lies above pi, so the way back must not return
  // it as 5.0 - 2 pi.
  MatrixToEulerAngles(m, angles);
  EXPECT_NEAR(angles[0], 0.3, 1e-12);
  EXPECT_NEAR(angles[2], 5.0, 1e-12);

  Material plain, profile, solid, noop;
  plain.Read("E=1 nu=0.3 t=1 Euler2=1", SiUnits());
  // Status 1 reports incomplete angles. A missing third angle alone does not cause it, as the
  // profile below shows with status 0 and N in the last place.
  EXPECT_EQ(plain.GiveEulerAngles(angles), 1);
  profile.Read("Section=IPE-200", SiUnits());
  profile.EnterEulerAngles(std::array<double, 3>{0.1, 0.2, N}.data());
  ASSERT_EQ(profile.GiveEulerAngles(angles), 0);
  EXPECT_EQ(angles[1], 0.2);
  EXPECT_EQ(angles[2], N);
  // Profiles and concrete beams keep the angles of their lines.
  for (const char* line : {"Section=IPE-200 Steel=A42 Euler1=0 Euler2=1.5 Euler3=0",
                           "widthY=0.3 widthZ=0.5 HA=HA-30 Euler1=0 Euler2=1.5 Euler3=0"}) {
    Material turned;
    turned.Read(line, SiUnits());
    ASSERT_EQ(turned.GiveEulerAngles(angles), 0) << line;
    EXPECT_EQ(angles[1], 1.5) << line;
  }
  solid.Read("E=1", SiUnits());
  EXPECT_FATAL(solid.GiveEulerAngles(angles), 2, FatalOutput("error in Material::GiveEulerAngles\n"));
  EXPECT_FATAL(solid.EnterEulerAngles(angles), 2, FatalOutput("error in Material::EnterEulerAngles\n"));
  EXPECT_FATAL(noop.GiveEulerAnglesMatrix(m), 2, FatalOutput("error in Material::GiveEulerAngles\n"));
}

TEST(MaterialBlock, ReadIntoTheModelWithItsUnits)
{
  const std::string input = BeamModel() +
                            "units_names\nkNmm kN mm MPa 1000 0.001 1e6\nkNcm kN cm kN/cm2 1000 0.01 1e7\nend\n"
                            "units_mat_and_load kNmm\nunits_res kNcm\n"
                            "materials\n"
                            "1 Section=IPE-200 Steel=A42\n"
                            "# a comment line\n"
                            "2 widthY=300 widthZ=500 HA=HA-25\n"
                            "3 E=210 nu=0.3 Weight=7.7e-5 Iy=19400000 Iz=1420000 J=66700 A=2850 G=81\n"
                            "4 E=210 nu=0.3 t=10\n"
                            "5 E=210 nu=0.3 units=kNcm\n"
                            "6\n"
                            "end materials\n";
  const std::unique_ptr<Project> project = ReadModel(input);
  MaterialList& list = project->Materials;
  auto material = [&](int32_t n) { return list.Get(n); };
  ASSERT_EQ(list.Count(), 6);
  EXPECT_EQ(material(1)->GiveType(), Material::SteelProfile);
  EXPECT_EQ(material(1)->GiveSectionName(), "IPE-200");
  EXPECT_EQ(material(2)->GiveType(), Material::ConcreteBeam);
  EXPECT_NEAR(material(2)->GiveWidthY(), 30.0, 1e-12);
  EXPECT_NEAR(material(2)->GiveWidthZ(), 50.0, 1e-12);
  const Material& beam = *material(3);
  EXPECT_EQ(beam.GiveType(), Material::Beam);
  EXPECT_NEAR(beam.GiveField(Material::BeamSlot::E), 21000.0, 1e-9);  // 210 kN/mm2 in kN/cm2
  EXPECT_NEAR(beam.GiveField(Material::BeamSlot::Iy), 1940.0, 1e-9);
  EXPECT_NEAR(beam.GiveField(Material::BeamSlot::A), 28.5, 1e-12);
  EXPECT_NEAR(beam.GiveField(Material::BeamSlot::Weight), 7.7e-5 * 1000.0, 1e-15);
  EXPECT_EQ(material(4)->GiveType(), Material::Shell);
  EXPECT_NEAR(material(4)->GiveShellThickness(), 1.0, 1e-15);
  EXPECT_EQ(material(5)->GiveType(), Material::Solid);
  EXPECT_NEAR(material(5)->GiveE(), 210.0, 1e-12);
  EXPECT_EQ(material(6)->GiveType(), Material::Noop);
  // IPE-200 in cm.
  EXPECT_NEAR(material(1)->GiveWidthZ(), 20.0, 1e-12);
  UseSiUnits();
}

}  // namespace
}  // namespace strakon
