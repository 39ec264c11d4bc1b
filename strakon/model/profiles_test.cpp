/*
 * Checks the embedded steel table against its data files and published values, then the conversion
 * to model units, the grade ranges, the concrete and rectangle formulas, and the once-per-run
 * printing. The current units are shared by the whole process, so tests that depend on SI values
 * set them and a test that leaves SI restores them. The printing test runs in a process of its own
 * because the print flags cannot be reset.
 */
#include "strakon/model/profiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "strakon/base/messages.h"
#include "strakon/model/material.h"
#include "strakon/model/material_testing.h"

namespace strakon {
namespace {

// Regular expression matching exactly the text.
std::string Exactly(const std::string& text)
{
  std::string re = "^";
  for (char c : text) {
    // These characters have a meaning in a regular expression; unescaped, the dot in 7.69 would
    // match any character.
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
      re += '\\';
    re += c;
  }
  return re + "$";
}

TEST(SteelProfiles, EmbeddedTableIsTheDataFile)
{
  std::ifstream file(TEST_SOURCE_DIR "/data/steel-profiles.tsv");
  ASSERT_TRUE(file) << "data/steel-profiles.tsv";
  std::string line;
  // Drops the header line, so that row 0 is the first profile.
  std::getline(file, line);
  int row = 0;
  while (std::getline(file, line)) {
    // Stops before a file with more rows than the table would index past its end.
    ASSERT_LT(row, NumSteelProfiles);
    const SteelProfileRow& p = SteelProfiles[row];
    std::istringstream fields(line);
    std::string name;
    std::getline(fields, name, '\t');
    EXPECT_EQ(name, p.Name);
    // The order has to be that of the file's columns after the name.
    const double embedded[10] = {p.WidthY, p.WidthZ, p.A, p.Iy, p.Iz, p.J, p.Cy, p.Cz, p.Aty, p.Atz};
    for (double value : embedded) {
      std::string text;
      std::getline(fields, text, '\t');
      // Exact equality is intended: the text must parse to the very same double as the embedded
      // literal.
      EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << name;
    }
    ++row;
  }
  // Catches a file with fewer rows than the table.
  EXPECT_EQ(row, NumSteelProfiles);
}

// The rows of a tab-separated profile file by name, the header skipped.
std::map<std::string, std::vector<std::string>> ReadProfileRows(const std::string& path)
{
  std::map<std::string, std::vector<std::string>> rows;
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::vector<std::string> row;
    for (std::string field; std::getline(fields, field, '\t');)
      row.push_back(field);
    // A repeated name replaces the earlier row, which then shows up as a wrong row count in the
    // test below. An empty line makes at(0) throw.
    rows[row.at(0)] = row;
  }
  return rows;
}

// The table is its source data (steel-profiles-source.tsv, kept verbatim
// with its provenance in steel-profiles.md) but for the values corrected to
// the producers' published tables, each listed here.
TEST(SteelProfiles, TableIsItsSourceDataButForTheCorrectedValues)
{
  const auto table = ReadProfileRows(TEST_SOURCE_DIR "/data/steel-profiles.tsv");
  const auto source = ReadProfileRows(TEST_SOURCE_DIR "/data/steel-profiles-source.tsv");
  // Together with the lookup of each name below, equal sizes mean that both files hold the same
  // set of names.
  ASSERT_EQ(table.size(), static_cast<std::size_t>(NumSteelProfiles));
  ASSERT_EQ(source.size(), table.size());
  struct Correction {
    const char* name;
    int column;  // 1 widthY .. 10 Atz
    const char* source;
    const char* corrected;
  };
  const Correction corrections[] = {
      {"IPE-80", 6, "6.7e-09", "7e-09"},            // It 0.70 cm4
      {"UPN-80", 6, "2.2e-08", "2.16e-08"},         // It 2.16 cm4
      {"UPN-80", 7, "0.0142", "0.0145"},            // centroid 1.45 cm from the back of the web
      {"2UPN-80", 5, "8.32415e-07", "8.51391e-07"}  // 2 (Iz + A cy^2) of the corrected UPN-80
  };
  int changed = 0;
  for (const auto& [name, row] : table) {
    ASSERT_TRUE(source.count(name)) << name;
    const std::vector<std::string>& from = source.at(name);
    // The name and ten values; checked before the loop indexes columns 1 to 10.
    ASSERT_EQ(row.size(), 11u) << name;
    ASSERT_EQ(from.size(), 11u) << name;
    for (int c = 1; c < 11; ++c) {
      const auto k = static_cast<std::size_t>(c);
      // Stays null for a cell without a listed correction, which must then have the same text in
      // both files.
      const Correction* fix = nullptr;
      for (const Correction& x : corrections)
        if (name == x.name && c == x.column)
          fix = &x;
      if (!fix) {
        EXPECT_EQ(row[k], from[k]) << name << " column " << c;
        continue;
      }
      // The source value is checked too, so a listed correction cannot outlive a change in the
      // source data.
      EXPECT_EQ(from[k], fix->source) << name << " column " << c;
      EXPECT_EQ(row[k], fix->corrected) << name << " column " << c;
      ++changed;
    }
  }
  // A correction whose name or column matches no cell would go unnoticed in the loop; the count
  // reveals it.
  EXPECT_EQ(changed, 4);
  // The pair follows its member.
  const SteelProfileRow* single = FindSteelProfile("UPN-80");
  const SteelProfileRow* pair = FindSteelProfile("2UPN-80");
  ASSERT_TRUE(single && pair);
  // Parallel axis theorem: each channel adds its area times the squared distance Cy to its own Iz.
  // The relative tolerance allows for the rounded digits in the table.
  EXPECT_NEAR(pair->Iz, 2 * (single->Iz + single->A * single->Cy * single->Cy), 1e-6 * pair->Iz);
}

TEST(SteelProfiles, NamesAreInByteOrderAndAllFound)
{
  // Strictly less, so duplicate names fail as well. The bisection in FindSteelProfile depends on
  // this order.
  for (int i = 1; i < NumSteelProfiles; ++i)
    EXPECT_LT(std::strcmp(SteelProfiles[i - 1].Name, SteelProfiles[i].Name), 0) << SteelProfiles[i].Name;
  // Comparing addresses shows that the very row was found, not one with equal contents.
  for (const SteelProfileRow& p : SteelProfiles)
    EXPECT_EQ(FindSteelProfile(p.Name), &p);
  // Byte order is not numeric order: 10 sorts before 8 because '1' is less than '8', and IPE-80
  // comes after IPE-600.
  EXPECT_LT(FindSteelProfile("2L-100-10"), FindSteelProfile("2L-100-8"));
  EXPECT_GT(FindSteelProfile("IPE-80"), FindSteelProfile("IPE-600"));
  // Near misses must fail too: other letter case, a trailing blank, a bare prefix and the empty
  // name.
  for (const char* missing : {"", "IPE-210", "ipe-200", "IPE-200 ", "2L", "ZZ-1", "0"})
    EXPECT_EQ(FindSteelProfile(missing), nullptr) << missing;
}

// A sample of rows against the producers' published section tables
// (ArcelorMittal sales programme, DIN 1026-1 for the channel centroids), in
// cm units; 0 marks a value not compared.
TEST(SteelProfiles, SampleRowsAgreeWithPublishedTables)
{
  struct Case {
    const char* name;
    double A, Iy, Iz, J, cy, cz;
  };
  // The cz of L-80-8 is entered as the 8 cm side less 2.26, which is 5.74.
  const Case cases[] = {
      {"IPE-80", 7.64, 80.14, 8.49, 0.70, 0, 0},        {"IPE-300", 53.81, 8356, 603.8, 20.12, 0, 0},
      {"HEA-200", 53.83, 3692, 1336, 20.98, 0, 0},      {"HEB-300", 149.1, 25170, 8563, 185.0, 0, 0},
      {"HEM-300-340", 303.1, 59200, 19400, 1408, 0, 0}, {"IPN-200", 33.4, 2140, 117, 13.5, 0, 0},
      {"UPN-80", 11.0, 106, 19.4, 2.16, 1.45, 0},       {"UPN-100", 13.5, 206, 29.3, 2.81, 1.55, 0},
      {"UPN-300", 58.8, 8030, 495, 37.4, 2.70, 0},      {"L-80-8", 12.3, 72.2, 72.2, 0, 0, 8.0 - 2.26},
  };
  for (const Case& c : cases) {
    const SteelProfileRow* p = FindSteelProfile(c.name);
    ASSERT_NE(p, nullptr) << c.name;
    // From metres to centimetres: 1e4 for areas, 1e8 for inertias, 1e2 for lengths.
    const double table[6] = {p->A * 1e4, p->Iy * 1e8, p->Iz * 1e8, p->J * 1e8, p->Cy * 1e2, p->Cz * 1e2};
    const double published[6] = {c.A, c.Iy, c.Iz, c.J, c.cy, c.cz};
    for (int k = 0; k < 6; ++k) {
      if (published[k] > 0.0) {
        // Half a percent of the published value, so an area of 53.81 may differ by about 0.27.
        EXPECT_NEAR(table[k], published[k], 0.005 * published[k]) << c.name << " column " << k;
      }
    }
  }
}

TEST(SteelProfiles, ValuesComeInModelUnits)
{
  // IPE-200 in kN and cm: 10 x 20 cm, 28.5 cm2, 1940 and 142 cm4.
  const Units& units = KilonewtonCentimetreUnits();
  Material m;
  ASSERT_EQ(m.Read("Section=IPE-200 Steel=A42", units), 1);
  double widthY, widthZ, Iy, Iz, J, A, cy, cz, Aty, Atz, fy;
  ASSERT_EQ(m.GiveSteelSectionProps(widthY, widthZ, Iy, Iz, J, A, cy, cz, Aty, Atz, fy), 0);
  EXPECT_NEAR(widthY, 10.0, 1e-12);
  EXPECT_NEAR(widthZ, 20.0, 1e-12);
  EXPECT_NEAR(A, 28.5, 1e-12);
  EXPECT_NEAR(Iy, 1940.0, 1e-9);
  EXPECT_NEAR(Iz, 142.0, 1e-10);
  EXPECT_NEAR(J, 6.67, 1e-12);
  EXPECT_NEAR(cy, 5.0, 1e-12);
  EXPECT_NEAR(Atz, 11.2, 1e-12);
  // 254.8 MPa = 25.48 kN/cm2.
  EXPECT_NEAR(fy, 25.48, 1e-12);
  // Without this the kN and cm units would stay current for the tests that follow in the same
  // process.
  UseSiUnits();
}

TEST(SteelProfiles, AnUnknownSectionEndsTheRunWhenAskedFor)
{
  Material m;
  // Reading accepts the unknown name and still classes the material as a steel profile; the run
  // ends only when the values are requested.
  ASSERT_EQ(m.Read("Section=IPE-210", SiUnits()), 1);
  EXPECT_EQ(m.GiveType(), Material::SteelProfile);
  double v[10];
  EXPECT_FATAL(m.GiveSteelProfileValues(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]), 2,
               FatalOutput("error, Steel section IPE-210 is not in the database\n"));
}

TEST(SteelGrades, YieldStressByGradeRange)
{
  UseSiUnits();
  struct Case {
    double grade;
    double fy;
  };
  // The next double above each value, which is exactly how the constants are stored; a plain
  // 235.2e6 would fail the exact comparison.
  const double a37 = std::nextafter(235.2e6, 1e9);
  const double a42 = std::nextafter(254.8e6, 1e9);
  // The cases sit on both sides of the limits at 40 and 60. A grade that was not given counts as
  // A37.
  const Case cases[] = {{37.0, a37},     {39.9, a37},    {Material::NotGiven, a37}, {40.0, a42}, {42.0, a42},
                        {52.0, 352.8e6}, {59.9, 352.8e6}};
  for (const Case& c : cases)
    EXPECT_EQ(GiveSteelYieldStress(c.grade), c.fy) << c.grade;
  double fy37, fy42, fy52;
  GiveSteelGradeStrengths(fy37, fy42, fy52);
  EXPECT_EQ(fy37, a37);
  EXPECT_EQ(fy42, a42);
  EXPECT_EQ(fy52, 352.8e6);
  // The upper limit is exclusive: 59.9 is still A52, but 60 ends the run.
  EXPECT_FATAL(GiveSteelYieldStress(60.0), 2, FatalOutput("error in Material::GiveSteelSectionProps\n"));
}

TEST(SteelGrades, GradeTextOfAProfile)
{
  std::string name, grade;
  Material m;
  m.Read("Section=HEB-200 Steel=A42", SiUnits());
  ASSERT_EQ(m.GiveSteelSectionName(name, grade), 0);
  EXPECT_EQ(name, "HEB-200");
  EXPECT_EQ(grade, "A42");
  Material without;
  // Leaving out the Steel key is no error here; the grade text then reads A-10000.
  without.Read("Section=HEB-200", SiUnits());
  without.GiveSteelSectionName(name, grade);
  EXPECT_EQ(grade, "A-10000");
  Material shell;
  shell.Read("E=1 nu=0.3 t=1", SiUnits());
  // A shell has no section name, which the return value -1 reports.
  EXPECT_EQ(shell.GiveSteelSectionName(name, grade), -1);
}

TEST(Concrete, ConstantsFromTheCharacteristicStrength)
{
  UseSiUnits();
  // 8500 (25 + 8)^(1/3) MPa.
  const double E = 8500.0 * std::cbrt(33.0) * 1e6;
  EXPECT_NEAR(GiveConcreteE(25.0), E, 1e-3);
  // An independent check against the rounded figure in MPa, so an error shared by both formulas
  // would show.
  EXPECT_NEAR(GiveConcreteE(25.0) / 1e6, 27264.0, 0.5);
  double e, nu, G;
  GiveConcreteProps(25.0, e, nu, G);
  EXPECT_EQ(e, GiveConcreteE(25.0));
  EXPECT_DOUBLE_EQ(nu, 0.2);
  // 2.4 is 2 * (1 + nu) with nu = 0.2.
  EXPECT_NEAR(G, E / 2.4, 1e-3);
}

TEST(Rectangle, TorsionFactorOfTheNearestTabulatedRatio)
{
  struct Case {
    double ratio;
    double beta;
  };
  // The ratios lie close to the midpoints between tabulated values: 2.74 is just below 2.75 and
  // keeps 0.249, while 1.25 and 9.5 are midpoints and take the upper entry.
  const Case cases[] = {{1.0, 0.141}, {1.2, 0.141}, {1.25, 0.196}, {2.5, 0.249},  {2.74, 0.249},
                        {9.49, 0.31}, {9.5, 0.313}, {9.7, 0.313},  {10.0, 0.333}, {12.0, 0.333}};
  for (const Case& c : cases)
    EXPECT_EQ(RectangleTorsionFactor(c.ratio), c.beta) << c.ratio;
}

TEST(Rectangle, SectionValues)
{
  double Iy, Iz, J, A;
  GiveRectangleSectionProps(0.3, 0.3, Iy, Iz, J, A);
  // A square has ratio 1, so the first factor of the table applies.
  EXPECT_NEAR(J, 0.141 * std::pow(0.3, 4), 1e-15);
  GiveRectangleSectionProps(0.2, 0.5, Iy, Iz, J, A);
  EXPECT_NEAR(Iy, 0.2 * 0.125 / 12.0, 1e-15);
  EXPECT_NEAR(Iz, 0.008 * 0.5 / 12.0, 1e-15);
  EXPECT_DOUBLE_EQ(A, 0.1);
  EXPECT_NEAR(J, 0.249 * 0.008 * 0.5, 1e-15);
  // The longer side may lie along either axis.
  double J2;
  GiveRectangleSectionProps(0.5, 0.2, Iy, Iz, J2, A);
  // Exactly equal, because the sides are sorted into shorter and longer before J is computed.
  EXPECT_EQ(J2, J);
}

// Asks twice for every constant block, with the information stream on
// standard error, then ends the process.
void AskForEveryBlockTwice()
{
  // Death tests match what the child writes to standard error, so the blocks have to go there.
  TheMessages().SetInfoFile(stderr);
  const Units& units = KilonewtonCentimetreUnits();
  SetCurrentUnits(units);
  double E, nu, G, sw;
  for (int i = 0; i < 2; ++i) {
    GiveSteelProps(42.0, E, nu, G, sw);
    // The second pass asks with 30 instead of 25; no HA-30 block may follow.
    GiveConcreteProps(25.0 + 5 * i, E, nu, G);
    // New objects in each pass, so that the single printing cannot come from something remembered
    // in a material.
    Material concrete, steelShell, profile;
    concrete.Read("t=10 HA=HA-30", units);
    steelShell.Read("t=10 Steel=A42", units);
    profile.Read("Section=IPE-200", units);
    concrete.GiveSpecificWeight();
    steelShell.GiveSpecificWeight();
    // The expected text holds no line for this call, as the steel block is already out by then.
    profile.GiveBeamWeight();
  }
  // Ends the child with the code 0 that the test expects.
  std::exit(0);
}

// The constant blocks appear once per run, whatever asks for them; a fresh
// process shows the whole sequence.
TEST(ConstantBlocks, EachIsWrittenOncePerRun)
{
  // This style starts the test program anew for the child, so its print flags are unset. A plain
  // fork would inherit flags already set by earlier tests, and blocks would be missing.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Values are in kN and cm: 27264 MPa is 2726.4 kN/cm2, and dividing by 2.4 gives G = 1136.
  const std::string expected =
      "\nYoung module for Steel: E=21000 kN/cm2\n"
      "Transversal elasticity module for Steel: G=8100 kN/cm2\n"
      "Specific weight for Steel: SW=7.69e-05 kN/cm3\n"
      "Poisson coefficient for Steel: nu=0.3\n\n"
      "\nConcrete HA-25\n"
      "Young module for Concrete: E=2726.4 kN/cm2\n"
      "Transversal elasticity module for Concrete: G=1136 kN/cm2\n"
      "Poisson coefficient for Concrete: nu=0.2\n\n"
      "\nSpecific weight for Concrete: SW=2.5e-05 kN/cm3\n"
      "\nSpecific weight for Steel: SW=7.8e-05 kN/cm3\n";
  // EXPECT_EXIT accepts a match anywhere in the output; the anchors added by Exactly make a
  // repeated or extra block fail.
  EXPECT_EXIT(AskForEveryBlockTwice(), testing::ExitedWithCode(0), Exactly(expected));
}

}  // namespace
}  // namespace strakon
