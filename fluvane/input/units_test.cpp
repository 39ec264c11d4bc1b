/*
 * Checks unit tokens, unit systems, their labels and the fatal reports with hand-computed numbers.
 * Most tests start from the default system, whose base units are the reference ones, so its
 * conversions show the parsed factor directly. Other systems then exercise the division by the
 * system's own unit and the temperature offsets in both directions. The last test fixes the exact
 * messages, including which of the possible reports a wrong token reaches.
 */
#include "fluvane/input/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "ground/base/charplex.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

Units DefaultUnits()
{
  return Units("[m]", "[s]", "[Kg]", "[rad]", "[Gt]");
}

TEST(UnitsTest, TokensConvertIntoTheDefaultSystem)
{
  const Units units = DefaultUnits();
  // The rows cover one parsing rule or another: "[1000.Kg]" a number as factor, "[/s]" nothing
  // before the slash, "[cm0003]" leading zeros in a power, "[Pm]" and "[Em]" the largest prefixes.
  // "[K]" appears twice because 300 as a temperature is shifted to 26.84, while 5 as an increment
  // stays 5.
  const struct {
    const char* token;
    int k;
    double value, expected;
  } cases[] = {
      // Factors from the symbol table and prefixes, checked by hand.
      {"[Km/h]", magnitude::Velocity, 36.0, 10.0},
      {"[g/cc]", magnitude::Density, 1.0, 1000.0},
      {"[Kg/m3]", magnitude::Density, 7.0, 7.0},
      {"[lb/ft3]", magnitude::Density, 1.0, 0.45359237 / (0.3048 * 0.3048 * 0.3048)},
      {"[m/s2]", magnitude::Acceleration, 2.0, 2.0},
      {"[1000.Kg]", magnitude::Mass, 1.0, 1000.0},
      {"[/s]", magnitude::Frequency, 3.0, 3.0},
      {"[Pm]", magnitude::Length, 1.0, 1e15},
      {"[Em]", magnitude::Length, 1.0, 1e18},
      {"[knot]", magnitude::Velocity, 1.0, 0.51444444444444},
      {"[psi]", magnitude::Pressure, 1.0, 6894.7578895157},
      {"[atm]", magnitude::Pressure, 1.0, 101325.0},
      {"[%]", magnitude::Undimensional, 50.0, 0.5},
      {"[mm2]", magnitude::Area, 1.0, 1e-6},
      {"[cm0003]", magnitude::Volume, 1.0, 1e-6},
      {"[Kg.m/s2]", magnitude::Force, 2.0, 2.0},
      {"[deg]", magnitude::Angle, 180.0, 180.0 * 0.01745329251994},
      {"[Gt]", magnitude::Temperature, 20.0, 20.0},
      {"[K]", magnitude::Temperature, 300.0, 300.0 - 273.16},
      {"[Fh]", magnitude::Temperature, 212.0, (212.0 - 32.0) * 5.0 / 9.0},
      {"[K]", magnitude::TemperatureIncrement, 5.0, 5.0},
      {"anything", magnitude::Undimensional, 4.0, 4.0},
  };
  // The tolerance is relative, as the expected values run from 1e-6 to 1e18. A row expecting 0
  // would have to match exactly.
  for (const auto& c : cases)
    EXPECT_NEAR(units.GiveConversion(c.token, c.k).Apply(c.value), c.expected, 1e-12 * std::fabs(c.expected))
        << c.token;
}

TEST(UnitsTest, KelvinSystemTakesValuesOfTheGtScale)
{
  // With "[K]" as base the offset sits on the target side: "[Gt]" input gets only the backward
  // shift. "[K]" input is shifted to the "Gt" scale and back again, which must leave 20 unchanged.
  const Units kelvin("[m]", "[s]", "[Kg]", "[rad]", "[K]");
  EXPECT_DOUBLE_EQ(kelvin.GiveConversion("[Gt]", magnitude::Temperature).Apply(20.0), 293.16);
  EXPECT_DOUBLE_EQ(kelvin.GiveConversion("[K]", magnitude::Temperature).Apply(20.0), 20.0);
  EXPECT_DOUBLE_EQ(kelvin.GiveConversionTo(DefaultUnits(), magnitude::Temperature).Apply(0.0), 273.16);
}

// Every magnitude goes from one system to another and back unchanged.
TEST(UnitsTest, ConversionsBetweenSystemsRoundTrip)
{
  const Units a = DefaultUnits();
  // Each base symbol differs in size from the reference one, apart from the degree of "[K]", which
  // differs by its offset. An exponent used wrongly would therefore show up. The extra "[dn]"
  // plays no part in conversions.
  const Units systems[] = {Units("[ft]", "[min]", "[lb]", "[deg]", "[Fh]"),
                           Units("[cm]", "[h]", "[g]", "[grad]", "[K]", "[dn]")};
  for (const Units& b : systems) {
    for (int k = 0; k < magnitude::Count; ++k) {
      for (double v : {-3.5, 0.0, 1.0, 273.16, 1234.5}) {
        const double there = b.GiveConversionTo(a, k).Apply(v);
        // The fixed part of the tolerance is for v = 0, where adding and removing a temperature
        // offset may leave a small rounding residue.
        EXPECT_NEAR(a.GiveConversionTo(b, k).Apply(there), v, 1e-9 * (1.0 + std::fabs(v))) << k;
      }
    }
  }
  // 1 ft/min is 0.00508 m/s.
  EXPECT_NEAR(a.GiveConversionTo(systems[0], magnitude::Velocity).Apply(1.0), 0.3048 / 60.0, 1e-15);
}

TEST(UnitsTest, SymbolStringsAndLabels)
{
  const Units units = DefaultUnits();
  // Symbols always follow from the base units, whereas labels prefer a customary name: pressure is
  // "[Kg/m.s2]" as symbol but "(Pa)" as label. The undimensional label stays empty, because
  // GiveUnitsLabel then appends nothing.
  const struct {
    int k;
    const char* symbol;
    const char* label;
  } cases[] = {
      {magnitude::Density, "[Kg/m3]", "(Kg/m3)"},
      {magnitude::Pressure, "[Kg/m.s2]", "(Pa)"},
      {magnitude::Frequency, "[1/s]", "(hz)"},
      {magnitude::Undimensional, "[1]", ""},
      {magnitude::Force, "[Kg.m/s2]", "(N)"},
      {magnitude::ForcePerVolume, "[Kg/m2.s2]", "(N/m3)"},
      {magnitude::Velocity, "[m/s]", "(m/s)"},
      {magnitude::Energy, "[Kg.m2/s2]", "(J)"},
      {magnitude::SpecificHeat, "[m2/s2.Gt]", "(m2/s2.Gt)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(units.GiveSymbolString(c.k, true), c.symbol);
    CharString label;
    units.GiveUnitsLabel(label, c.k);
    EXPECT_STREQ(label.Text(), c.label) << c.symbol;
  }
  const Units kiloNewton("[m]", "[s]", "[Kg]", "[rad]", "[Gt]", "[KN]");
  CharString label;
  kiloNewton.GiveUnitsLabel(label, magnitude::Force);
  EXPECT_STREQ(label.Text(), "(mKN)");  // the system's force unit, 1 N, is 0.001 KN
  // Here the pound label has a ratio of exactly 1, yet the number is written out, as imperial
  // systems skip the prefix letters.
  const Units imperial("[ft]", "[s]", "[lb]", "[rad]", "[Fh]");
  CharString mass;
  imperial.GiveUnitsLabel(mass, magnitude::Mass);
  EXPECT_STREQ(mass.Text(), "1.0e+00 x (lb)");
}

// Base symbols of four characters and an extra symbol of fourteen fill
// their fields exactly and are taken.
TEST(UnitsTest, SymbolsAtTheirFieldLimits)
{
  // The fourteen letters are no known unit. The constructor accepts them because it checks only
  // the length of the extra symbol.
  const Units units("[pica]", "[hour]", "[Kg]", "[mdeg]", "[Gt]", "[NNNNNNNNNNNNNN]");
  EXPECT_EQ(units.GiveBaseSymbol(0), "pica");
  EXPECT_NEAR(units.GiveConversion("[m]", magnitude::Length).Apply(1.0), 1.0 / 0.00423333333333, 1e-9);
  // The system's unit is mdeg/hour, so 1 rad/s is about 1.2e7 of them. That size is the reason for
  // the wider tolerance.
  EXPECT_NEAR(units.GiveConversion("[rad/s]", magnitude::AngularVelocity).Apply(1.0), 3600.0 / 0.000290888208665721,
              1e-3);
  EXPECT_EQ(units.GiveSymbolString(magnitude::Velocity, true), "[pica/hour]");
}

TEST(UnitsTest, ToolsCheckAndConvertTokens)
{
  const Units units = DefaultUnits();
  EXPECT_EQ(units.CheckUnits("[N/m2]", magnitude::Pressure), 1);
  EXPECT_EQ(units.CheckUnits("plain", magnitude::Undimensional), 1);
  EXPECT_DOUBLE_EQ(ConvertUnits("[Km/h]", "[m/s]", magnitude::Velocity).Apply(36.0), 10.0);
  // Passes through both offsets: 373.16 K is 100 on the "Gt" scale and 212 in "Fh". The
  // subtraction of 273.16 is inexact, hence a near comparison.
  EXPECT_NEAR(ConvertUnits("[K]", "[Fh]", magnitude::Temperature).Apply(373.16), 212.0, 1e-9);
  std::ostringstream name;
  WriteMagnitudeName(name, magnitude::Eddy_Omega);
  EXPECT_EQ(name.str(), "Eddy_Omega");
}

TEST(UnitsTest, WrongTokensAreFatal)
{
  const Units units = DefaultUnits();
  // Delays the call so that the fatal report occurs inside the check below and not while the table
  // is built. Token and k are copied, because they are gone when the body runs; units is held by
  // reference and outlives the table.
  const auto conversion = [&](const char* token, int k) {
    return [&units, token, k] { units.GiveConversion(token, k); };
  };
  // Most rows isolate one refusal: "km" has no prefix 'k', "s-1" no minus sign in powers, "m0" a
  // zero power. The two 20-digit powers differ by 1 and must not pass as a length. "[Q]" and "[m]"
  // as temperatures get different reports, since only "[Q]" fails to parse. Five letters, or
  // fifteen in the extra symbol, are one more than their fields take.
  const struct {
    std::function<void()> body;
    std::string message;
  } cases[] = {
      {conversion("[km/h]", magnitude::Velocity),
       "\"[km/h]\" has not \"Velocity\" Dimensions.\nWrong units definition."},
      {conversion("[m.s-1]", magnitude::Velocity),
       "\"[m.s-1]\" has not \"Velocity\" Dimensions.\nWrong units definition."},
      {conversion("[m/s/s]", magnitude::Acceleration),
       "\"[m/s/s]\" has not \"Acceleration\" Dimensions.\nWrong units definition."},
      {conversion("[m0]", magnitude::Length), "\"[m0]\" has not \"Length\" Dimensions.\nWrong units definition."},
      {conversion("[m99999999999999999999/m99999999999999999998]", magnitude::Length),
       "\"[m99999999999999999999/m99999999999999999998]\" has not \"Length\" "
       "Dimensions.\nWrong units definition."},
      {conversion("m/s", magnitude::Velocity), "\"m/s\" is not a unit symbol of any type.\nWrong units definition."},
      {conversion("[m]", magnitude::Temperature),
       "\"[m]\" has not \"Temperature\" Dimensions.\nWrong units definition."},
      {conversion("[Q]", magnitude::Temperature), "GiveBasicUnits cannot calculate factor for units [Q]."},
      {[] { Units("[m]", "[s]", "[Kg]", "[Gt]", "[Gt]"); },
       "\"[Gt]\" has not \"Angle\" Dimensions.\nWrong units definition."},
      {[] { Units("[mmmmm]", "[s]", "[Kg]", "[rad]", "[Gt]"); },
       "\"[mmmmm]\" is not a unit symbol of any type.\nWrong units definition."},
      {[] { Units("[m", "[s]", "[Kg]", "[rad]", "[Gt]"); },
       "\"[m\" is not a unit symbol of any type.\nWrong units definition."},
      {[] { Units("[m]", "[s]", "[Kg]", "[rad]", "[Gt]", "[NNNNNNNNNNNNNNN]"); },
       "\"[NNNNNNNNNNNNNNN]\" is not a unit symbol of any type.\nWrong units definition."},
      {[&] { units.CheckUnits("[m]", magnitude::Pressure); }, "Wrong dimension found"},
      {[&] { units.CheckUnits("N", magnitude::Force); }, "Units syntax is [UNITS]"},
      {[] { ConvertUnits("[m]", "[s]", magnitude::Length); },
       "\"[s]\" has not \"Length\" dimensions or it's not correct.\nWrong units definition."},
      {[] {
         std::ostringstream out;
         // 62 equals magnitude::Count, the first code past the table, so adding a magnitude means
         // changing this number and the message.
         WriteMagnitudeName(out, 62);
       },
       "Cannot find magnitude 62."},
  };
  for (const auto& c : cases)
    EXPECT_FATAL(c.body(), 1, test::FatalReport(c.message));
}

}  // namespace
}  // namespace fluvane
