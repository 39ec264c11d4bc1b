/*
 * Feeds units_names blocks from strings to a Units object and checks the sorted table, the lookups
 * and the full text of the fatal messages. A helper reads a whole block into a fresh object; the
 * tests of defaults and of result quantities work without a block and use the public fields
 * directly.
 */
#include "strakon/model/units.h"

#include <gtest/gtest.h>

#include <sstream>

#include "strakon/base/fatal_testing.h"

namespace strakon {
namespace {

Units ReadUnits(const std::string& block)
{
  Units u;
  std::istringstream is(block);
  u.ReadUnitsNames(is);
  return u;
}

// Mixes a comment line, a CRLF ending and plain line ends, which the reader has to cope with in
// one block.
const char* const TwoSystems =
    "# name force length pressure mass factors\n"
    "SI N m Pa kg 1 1 1 1\r\n"
    "kNmm kN mm MPa t 1000 0.001 1e6 1000\n"
    "end\n";

TEST(Units, DefaultsAreSI)
{
  Units u;
  EXPECT_EQ(u.ResForceName, "N");
  EXPECT_EQ(u.ResMassName, "kg");
  EXPECT_DOUBLE_EQ(u.MeshLengthFactor, 1.0);
  EXPECT_EQ(u.NumUnitSystems(), 0);
}

TEST(Units, BlockIsSortedByNameAndLooksUpExactly)
{
  // The systems come in exactly the reverse of byte order, and the closing word is in capitals.
  Units u = ReadUnits("kNmm kN mm MPa t 1000 0.001 1e6 1000\nSI N m Pa kg 1 1 1 1\nAb N cm Pa kg 1 0.01 1 1\nEND\n");
  ASSERT_EQ(u.NumUnitSystems(), 3);
  EXPECT_STREQ(u.GiveUnitSystems()[0].Name, "Ab");
  EXPECT_STREQ(u.GiveUnitSystems()[1].Name, "SI");
  EXPECT_STREQ(u.GiveUnitSystems()[2].Name, "kNmm");
  EXPECT_DOUBLE_EQ(u.GiveUnits("kNmm").LengthFactor, 0.001);
  EXPECT_STREQ(u.GiveUnits("SI").MassName, "kg");
  EXPECT_FATAL(u.GiveUnits("si"), 2, FatalOutput("error: Unit name 'si' has not been previously defined\n"));
  // These 21 letters are one more than fit, so the length is refused before the table is searched.
  EXPECT_FATAL(u.GiveUnits("abcdefghijklmnopqrstu"), 2,
               FatalOutput("error: Unit name 'abcdefghijklmnopqrstu' is too long\n"));
}

TEST(Units, SevenItemLineHasKgMass)
{
  Units u = ReadUnits("imp lbf in psi 4.448 0.0254 6894.76\nend\n");
  const UnitSystem& s = u.GiveUnits("imp");
  // The capital K tells the mass name filled in for the short form from the default "kg". It also
  // shows that "4.448", which the first scan takes as mass name, is gone.
  EXPECT_STREQ(s.MassName, "Kg");
  EXPECT_DOUBLE_EQ(s.MassFactor, 1.0);
  EXPECT_DOUBLE_EQ(s.PressureFactor, 6894.76);
}

TEST(Units, MalformedBlocksAreRefused)
{
  const char* twoForms =
      "error: 'units_names' items should be one of:\n"
      "name nameN nameM namePa NameKg facN facM facPa facKg\n"
      "name nameN nameM namePa facN facM facPa\n";
  // Eight items fit neither form: the long scan stops at 8 of 9, and the short one meets "kg"
  // where its first factor should be.
  EXPECT_FATAL(ReadUnits("a N m Pa kg 1 1 1\nend\n"), 2, FatalOutput(twoForms));
  EXPECT_FATAL(ReadUnits("SI N m Pa kg 1 1 1 1\n"), 2,
               FatalOutput("error: 'units_names' should finish with the 'end' word\n"));
}

TEST(Units, LaterBlockAddsToTable)
{
  Units u = ReadUnits(TwoSystems);
  std::istringstream more("# more\nZZ kN m kPa t 1000 1 1000 1000\nend\n");
  u.ReadUnitsNames(more);
  // Two systems from the first block and one from the second, which adds to the table and doesn't
  // replace it.
  EXPECT_EQ(u.NumUnitSystems(), 3);
  EXPECT_DOUBLE_EQ(u.GiveUnits("ZZ").ForceFactor, 1000.0);
}

TEST(Units, LatinOneNamesPassThrough)
{
  // The byte B2, a superscript two in Latin-1, is not valid UTF-8 by itself, so this checks that
  // names are copied byte for byte.
  Units u = ReadUnits("tf tf m tf/m\xB2 t 9806.65 1 9806.65 1000\r\nend\r\n");
  EXPECT_STREQ(u.GiveUnits("tf").PressureName, "tf/m\xB2");
}

TEST(Units, LengthUnitIsFirstInNameOrder)
{
  Units u = ReadUnits("zz N mm Pa kg 1 0.002 1 1\nkNmm kN mm MPa t 1000 0.001 1e6 1000\nend\n");
  // Both systems measure in mm. "zz" is read first, but "kNmm" sorts ahead of it, hence 0.001 and
  // not 0.002.
  EXPECT_DOUBLE_EQ(u.GiveLengthUnit("mm").LengthFactor, 0.001);
  EXPECT_FATAL(u.GiveLengthUnit("MM"), 2,
               FatalOutput("error: Unit length name 'MM' has not been previously defined\n"));
  // An empty table ends in the same message as an unknown name.
  EXPECT_FATAL(Units().GiveLengthUnit("m"), 2,
               FatalOutput("error: Unit length name 'm' has not been previously defined\n"));
}

TEST(Units, UnitsInLine)
{
  Units u = ReadUnits(TwoSystems);
  // Covers the three spellings, separators with and without blanks, a key with nothing behind it
  // and a line with no key.
  struct Case {
    const char* line;
    const char* name;  // null: no system
  } cases[] = {
      {"1 0 0 name=A Units=SI", "SI"}, {"text units : kNmm other", "kNmm"}, {"UNITS=SI", "SI"},
      {"1 2 3 units:", nullptr},       {"1 2 3 name=A", nullptr},
  };
  for (const Case& c : cases) {
    const UnitSystem* s = u.GiveUnitsInLine(c.line);
    if (c.name)
      ASSERT_TRUE(s && std::string(s->Name) == c.name) << c.line;
    else
      EXPECT_EQ(s, nullptr) << c.line;
  }
}

TEST(Units, ResultNamesAndFactors)
{
  Units u;
  u.ResForceName = "kN";
  u.ResLengthName = "mm";
  u.ResPressureName = "MPa";
  u.ResForceFactor = 1000.0;
  u.ResLengthFactor = 0.001;
  u.ResPressureFactor = 1e6;
  EXPECT_EQ(u.GiveUnitsNames("N\xB7m/m"), "kN\xB7mm/mm");
  EXPECT_EQ(u.GiveUnitsNames("N\xB7m"), "kN\xB7mm");
  EXPECT_EQ(u.GiveUnitsNames("N/m"), "kN/mm");
  EXPECT_EQ(u.GiveUnitsNames("Pa"), "MPa");
  // kN/mm^2 expressed in MPa: 1000 / 0.001 / 0.001 / 1e6.
  EXPECT_DOUBLE_EQ(u.GiveResUnitsFactor("Pa"), 1000.0);
  // Stays 1.0 although force and length have factors of 1000 and 0.001, since these do not enter
  // for a moment.
  EXPECT_DOUBLE_EQ(u.GiveResUnitsFactor("N\xB7m"), 1.0);
  EXPECT_FATAL(u.GiveUnitsNames("kg"), 2, FatalOutput("error in Units::GiveUnitsNames\n"));
  EXPECT_FATAL(u.GiveResUnitsFactor("kg"), 2, FatalOutput("error in Units::GiveResUnitsFactor\n"));
}

}  // namespace
}  // namespace strakon
