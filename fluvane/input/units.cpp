/*
 * Turns unit tokens such as "[Km/h]" into a scale factor and five dimension exponents, and builds
 * from them the conversions between unit systems. UnitParser splits the text, looks each symbol up
 * in the tables below and returns a UnitDims, whose exponents are then compared with those of the
 * wanted magnitude. A zero factor marks a failed parse all the way up, until a caller reports it.
 * A Units object holds the size of its own unit for each magnitude in reference units (m, s, Kg,
 * rad, Gt), so a conversion divides the token's size by the system's size. Absolute temperatures
 * take a separate path through GiveBasicUnits and the offset functions, because a factor alone
 * cannot shift a scale.
 */
#include "fluvane/input/units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "ground/base/charplex.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

// Exponents of length, time, mass, angle and temperature, in the order of UnitDims::exponents and
// of Units::base_.
struct MagnitudeRow {
  const char* name;
  int l, t, m, a, th;
};

// Indexed directly by magnitude code, so the rows must keep the order of the enum. Force, for
// example, is length 1, time -2, mass 1. Several rows share their exponents, such as Pressure and
// Tension, so a token fits either and only k tells them apart.
constexpr MagnitudeRow kMagnitudes[magnitude::Count] = {
    {"Undimensional", 0, 0, 0, 0, 0},
    {"Length", 1, 0, 0, 0, 0},
    {"Time", 0, 1, 0, 0, 0},
    {"Mass", 0, 0, 1, 0, 0},
    {"Angle", 0, 0, 0, 1, 0},
    {"Temperature", 0, 0, 0, 0, 1},
    {"TemperatureIncrement", 0, 0, 0, 0, 1},
    {"Area", 2, 0, 0, 0, 0},
    {"Volume", 3, 0, 0, 0, 0},
    {"Inertia", 4, 0, 0, 0, 0},
    {"MassInertia", 2, 0, 1, 0, 0},
    {"Velocity", 1, -1, 0, 0, 0},
    {"Acceleration", 1, -2, 0, 0, 0},
    {"Density", -3, 0, 1, 0, 0},
    {"Viscosity", -1, -1, 1, 0, 0},
    {"KinematicViscosity", 2, -1, 0, 0, 0},
    {"Force", 1, -2, 1, 0, 0},
    {"ForcePerLength", 0, -2, 1, 0, 0},
    {"ForcePerAngle", 1, -2, 1, -1, 0},
    {"Tension", -1, -2, 1, 0, 0},
    {"Pressure", -1, -2, 1, 0, 0},
    {"ForcePerVolume", -2, -2, 1, 0, 0},
    {"Moment", 2, -2, 1, 0, 0},
    {"MomentPerLength", 1, -2, 1, -1, 0},
    {"Energy", 2, -2, 1, 0, 0},
    {"EnergyPerArea", 0, -2, 1, 0, 0},
    {"EnergyPerVolume", -1, -2, 1, 0, 0},
    {"Potency", 2, -3, 1, 0, 0},
    {"PotencyPerArea", 0, -3, 1, 0, 0},
    {"PotencyPerVolume", -1, -3, 1, 0, 0},
    {"Frequency", 0, -1, 0, 0, 0},
    {"Divergency", 0, -1, 0, 0, 0},
    {"AngleFrequency", 0, -1, 0, 1, 0},
    {"AngularVelocity", 0, -1, 0, 1, 0},
    {"AngularAcceleration", 0, -2, 0, 1, 0},
    {"VelocityDamping", 0, -1, 1, 0, 0},
    {"RotVelocityDamping", 1, -1, 1, -1, 0},
    {"ThermalDilatancy", 1, 0, 0, 0, -1},
    {"TemperatureGradient", -1, 0, 0, 0, 1},
    {"VolumeExpansion", 0, 0, 0, 0, -1},
    {"ThermalTransmission", 0, -3, 1, 0, -1},
    {"SpecificHeat", 2, -2, 0, 0, -1},
    {"HeatConductivity", 1, -3, 1, 0, -1},
    {"HeatConvection", 0, -3, 1, 0, -1},
    {"Dynamic_Pressure", 2, -2, 0, 0, 0},
    {"Energy_per_Mass", 2, -2, 0, 0, 0},
    {"Eddy_Kt", 2, -1, 0, 0, 0},
    {"Eddy_Omega", 0, -1, 0, 0, 0},
    {"Eddy_Epsilon", 2, -3, 0, 0, 0},
    {"Flow", 3, -1, 0, 0, 0},
    {"Flow_Coefficient", -4, -1, 1, 0, 0},
    {"Compressibility", -2, 2, 0, 0, 0},
    {"HeatReaction", -1, -3, 1, 0, -1},
    {"HeatFluxReaction", 0, -3, 1, 0, -1},
    {"Phi_F1", -3, 0, 0, 0, 0},
    {"Phi_F2", -1, -1, 0, 0, 0},
    {"Phi_F3", -3, -1, 0, 0, 0},
    {"Phi_Flux", -2, -1, 0, 0, 0},
    {"Spc_F2", 2, -1, 0, 0, 0},
    {"Spc_F3", 0, -1, 0, 0, 0},
    {"Spc_F5", 0, 1, 0, 0, 0},
    {"Spc_Flux", 1, -1, 0, 0, 0},
};

// One symbol equals factor reference units of magnitude k: 1 ft is 0.3048 m. The exponents are not
// stored here but taken from the row of k in kMagnitudes.
struct SymbolRow {
  const char* symbol;
  int k;
  double factor;
};

// In search order: the first exact match wins.
constexpr SymbolRow kSymbols[] = {
    {"", magnitude::Undimensional, 1.0},
    {"%", magnitude::Undimensional, 0.01},
    {"%o", magnitude::Undimensional, 0.001},
    {"pi", magnitude::Undimensional, 3.14159265358979},
    {"e", magnitude::Undimensional, 2.71828182845905},
    {"ppmC", magnitude::Undimensional, 1e-06},
    {"ppbC", magnitude::Undimensional, 1e-09},
    {"U", magnitude::Undimensional, 1.0},
    {"C", magnitude::Undimensional, 1.0},
    {"Np", magnitude::Undimensional, 1.0},
    {"m", magnitude::Length, 1.0},
    {"An", magnitude::Length, 1e-10},
    {"in", magnitude::Length, 0.0254},
    {"pica", magnitude::Length, 0.00423333333333},
    {"ft", magnitude::Length, 0.3048},
    {"yd", magnitude::Length, 0.9144},
    {"mi", magnitude::Length, 1609.344},
    {"leg", magnitude::Length, 4828.032},
    {"Nmi", magnitude::Length, 1852.0},
    {"au", magnitude::Length, 149597870691.0},
    {"ua", magnitude::Length, 149597870691.0},
    {"s", magnitude::Time, 1.0},
    {"min", magnitude::Time, 60.0},
    {"hour", magnitude::Time, 3600.0},
    {"day", magnitude::Time, 86400.0},
    {"week", magnitude::Time, 604800.0},
    {"month", magnitude::Time, 2629743.831288},
    {"year", magnitude::Time, 31556925.975456},
    {"h", magnitude::Time, 3600.0},
    {"d", magnitude::Time, 86400.0},
    {"Kg", magnitude::Mass, 1.0},
    {"g", magnitude::Mass, 0.001},
    {"qui", magnitude::Mass, 100.0},
    {"lb", magnitude::Mass, 0.45359237},
    {"t", magnitude::Mass, 1000.0},
    {"ton", magnitude::Mass, 907.18474},
    {"oz", magnitude::Mass, 0.028349523125},
    {"amu", magnitude::Mass, 1.6605402e-27},
    {"kg", magnitude::Mass, 1.0},
    {"u", magnitude::Mass, 1.6605402e-27},
    {"rad", magnitude::Angle, 1.0},
    {"deg", magnitude::Angle, 0.01745329251994},
    {"grad", magnitude::Angle, 0.01570796326795},
    {"turn", magnitude::Angle, 6.28318530717959},
    {"mdeg", magnitude::Angle, 0.000290888208665721},
    {"sdeg", magnitude::Angle, 4.84813681109535e-06},
    {"Gt", magnitude::Temperature, 1.0},
    {"K", magnitude::Temperature, 1.0},
    {"Fh", magnitude::Temperature, 0.55555555555556},
    {"ha", magnitude::Area, 10000.0},
    {"acre", magnitude::Area, 4046.8564224},
    {"barn", magnitude::Area, 1e-28},
    {"are", magnitude::Area, 100.0},
    {"a", magnitude::Area, 100.0},
    {"b", magnitude::Area, 1e-28},
    {"lt", magnitude::Volume, 0.001},
    {"gal", magnitude::Volume, 0.003785411784},
    {"brgal", magnitude::Volume, 0.00454609929488},
    {"imp", magnitude::Volume, 1.20095},
    {"pt", magnitude::Volume, 0.001892705892},
    {"qt", magnitude::Volume, 0.000946352946},
    {"cc", magnitude::Volume, 1e-06},
    {"L", magnitude::Volume, 0.001},
    {"l", magnitude::Volume, 0.001},
    {"knot", magnitude::Velocity, 0.51444444444444},
    {"nudo", magnitude::Velocity, 0.51444444444444},
    {"mach", magnitude::Velocity, 331.46},
    {"c", magnitude::Velocity, 299792500.0},
    {"G", magnitude::Acceleration, 9.80665},
    {"N", magnitude::Force, 1.0},
    {"dn", magnitude::Force, 1e-05},
    {"Kp", magnitude::Force, 9.80665},
    {"lbf", magnitude::Force, 4.448222},
    {"tonf", magnitude::Force, 8896.443230521},
    {"Pa", magnitude::Pressure, 1.0},
    {"mmHg", magnitude::Pressure, 133.322},
    {"atm", magnitude::Pressure, 101325.0},
    {"bar", magnitude::Pressure, 100000.0},
    {"psi", magnitude::Pressure, 6894.7578895157},
    {"J", magnitude::Energy, 1.0},
    {"erg", magnitude::Energy, 1e-07},
    {"cal", magnitude::Energy, 4.1868},
    {"btu", magnitude::Energy, 1055.06},
    {"W", magnitude::Potency, 1.0},
    {"hp", magnitude::Potency, 745.6999},
    {"hz", magnitude::Frequency, 1.0},
    {"ppm", magnitude::Density, 1e-06},
    {"ppb", magnitude::Density, 1e-09},
    {"St", magnitude::KinematicViscosity, 0.0001},
    {"P", magnitude::Viscosity, 0.1},
};

// Case matters: 'M' is 1e6 and 'm' is 0.001, and there is no 'k', so "km" is not a kilometre here
// while "Km" is. Zero means the letter is no prefix.
double PrefixFactor(char c)
{
  switch (c) {
    case 'D':
      return 10.0;
    case 'H':
      return 100.0;
    case 'K':
      return 1e3;
    case 'M':
      return 1e6;
    case 'G':
      return 1e9;
    case 'T':
      return 1e12;
    case 'P':
      return 1e15;
    case 'E':
      return 1e18;
    case 'd':
      return 0.1;
    case 'c':
      return 0.01;
    case 'm':
      return 0.001;
    case 'u':
      return 1e-6;
    case 'n':
      return 1e-9;
    case 'p':
      return 1e-12;
    case 'f':
      return 1e-15;
    case 'a':
      return 1e-18;
    default:
      return 0.0;
  }
}

struct OffsetRow {
  const char* symbol;
  OffsetFunction forward;
};
// "Gt" is the scale all offsets go through, so it needs no function of its own.
constexpr OffsetRow kOffsets[] = {{"Gt", nullptr}, {"K", KelvinOffset}, {"Fh", FahrenheitOffset}};

// Expects a bare symbol without prefix, as GiveBasicUnits leaves it. Null means no shift, both for
// "Gt" and for a symbol that is not in the table.
OffsetFunction OffsetOf(const std::string& symbol)
{
  for (const OffsetRow& row : kOffsets)
    if (symbol == row.symbol)
      return row.forward;
  return nullptr;
}

// Exponents beyond this bound are refused so that sums of exponents stay small.
constexpr int kMaxExponent = 999;

// Zero can serve as the failure mark because the factors of all symbols and prefixes are above
// zero.
UnitDims Invalid()
{
  UnitDims d;
  d.conversion.factor = 0.0;
  return d;
}

// Also true for a literal 0 in a token or a power that underflowed to zero, so these are refused
// like malformed text.
bool IsInvalid(const UnitDims& d)
{
  return d.conversion.factor == 0.0;
}

// Recursive descent over the text between the brackets of a units token. The
// prefix-only form (for offset magnitudes) counts exact symbols as 1, takes
// only the prefix value of prefixed ones and blanks the prefix letters out.
class UnitParser {
 public:
  // Keeps a reference: the string must outlive the parser, and in the prefix-only form it is
  // changed in place.
  UnitParser(std::string& text, bool prefixOnly) : text_(text), prefixOnly_(prefixOnly) {}

  // Everything after the slash divides, so "Kg/m.s2" means Kg/(m.s2). Without a slash the whole
  // text is one product.
  UnitDims ParseQuotient()
  {
    const std::size_t slash = text_.find('/');
    if (slash == std::string::npos)
      return ParseProduct(0, text_.size());
    // A second slash would be ambiguous, so "m/s/s" is refused and has to be written "m/s2".
    if (text_.find('/', slash + 1) != std::string::npos)
      return Invalid();
    UnitDims num = ParseProduct(0, slash);
    const UnitDims den = ParseProduct(slash + 1, text_.size());
    // Checked before the division below, since a failed denominator has factor 0.
    if (IsInvalid(den) || IsInvalid(num))
      return Invalid();
    for (int i = 0; i < 5; ++i)
      num.exponents[i] -= den.exponents[i];
    num.conversion.factor /= den.conversion.factor;
    return Finite(num);
  }

 private:
  std::string& text_;
  bool prefixOnly_;

  // Turns an overflowed or undefined factor into the common failure mark, so callers need only one
  // test.
  static UnitDims Finite(const UnitDims& d) { return std::isfinite(d.conversion.factor) ? d : Invalid(); }

  // Multiplies the factors between dots in the half-open range from begin to end. A dot is always
  // a separator and never a decimal point: "1000.Kg" is 1000 times Kg.
  UnitDims ParseProduct(std::size_t begin, std::size_t end)
  {
    UnitDims result;
    std::size_t start = begin;
    for (;;) {
      std::size_t dot = text_.find('.', start);
      // The search runs over the whole text, so a dot found past end belongs to the denominator
      // and must not stretch this product.
      if (dot == std::string::npos || dot > end)
        dot = end;
      const UnitDims f = ParseFactor(start, dot);
      if (IsInvalid(f))
        return Invalid();
      for (int i = 0; i < 5; ++i) {
        result.exponents[i] += f.exponents[i];
        // Tested after each addition, so a long chain of factors is stopped before the int sum can
        // overflow.
        if (std::abs(result.exponents[i]) > kMaxExponent)
          return Invalid();
      }
      result.conversion.factor *= f.conversion.factor;
      if (dot == end)
        break;
      start = dot + 1;
    }
    return Finite(result);
  }

  // Reads one factor: either a plain number or a symbol with an optional power in its trailing
  // digits. "cm0003" gives symbol "cm" and exponent 3, hence 0.01 cubed, 1e-6.
  UnitDims ParseFactor(std::size_t begin, std::size_t end)
  {
    std::size_t digits = end;
    while (digits > begin && text_[digits - 1] >= '0' && text_[digits - 1] <= '9')
      --digits;
    // Digits from end to end are a number without dimensions, not a power. One too long for a
    // double becomes infinite and is refused by Finite.
    if (digits == begin && end > begin) {
      UnitDims number;
      number.conversion.factor = std::strtod(text_.substr(begin, end - begin).c_str(), nullptr);
      return Finite(number);
    }
    int exponent = 1;
    if (digits < end) {
      exponent = 0;  // saturated past the bound, so that leading zeros still count
      // The cap of 1000 keeps the next step at 10009 at most, so a power of any length cannot
      // overflow the int, and it stays above kMaxExponent to be refused below.
      for (std::size_t i = digits; i < end; ++i)
        exponent = std::min(exponent * 10 + (text_[i] - '0'), kMaxExponent + 1);
      // Refuses "m0" too, which would otherwise pass as a dimensionless 1.
      if (exponent < 1 || exponent > kMaxExponent)
        return Invalid();
    }
    UnitDims symbol;
    if (!LookupPrefixedSymbol(begin, digits, symbol))
      return Invalid();
    UnitDims result;
    // The power covers prefix and symbol together: "mm2" is (0.001 m) squared, 1e-6 m2, not 0.001
    // m2.
    for (int i = 0; i < 5; ++i)
      result.exponents[i] = symbol.exponents[i] * exponent;
    result.conversion.factor = std::pow(symbol.conversion.factor, exponent);
    return Finite(result);
  }

  // The full symbol is tried before any prefix split, so "min" is a minute rather than a
  // milli-inch and "Pa" a pascal rather than a peta-"a". Reversing the order would change the
  // meaning of such tokens.
  bool LookupPrefixedSymbol(std::size_t begin, std::size_t end, UnitDims& out)
  {
    const std::string symbol = text_.substr(begin, end - begin);
    if (LookupSymbol(symbol, out))
      return true;
    // A single letter cannot be both prefix and symbol.
    if (symbol.size() < 2)
      return false;
    const double prefix = PrefixFactor(symbol[0]);
    if (prefix == 0.0 || !LookupSymbol(symbol.substr(1), out))
      return false;
    if (prefixOnly_) {
      out.conversion.factor = prefix;
      // A blank instead of an erase keeps the text length, so the positions of dots and slash
      // already found by the callers stay valid. GiveBasicUnits removes the blanks afterwards.
      text_[begin] = ' ';
    } else {
      out.conversion.factor *= prefix;
    }
    return true;
  }

  // Writes out only on a match. The comparison is exact and case-sensitive.
  bool LookupSymbol(const std::string& symbol, UnitDims& out) const
  {
    for (const SymbolRow& row : kSymbols) {
      if (symbol == row.symbol) {
        const MagnitudeRow& m = kMagnitudes[row.k];
        out.exponents = {m.l, m.t, m.m, m.a, m.th};
        out.conversion = UnitConversion{};
        // In the prefix-only form the size of the degree must stay out: FahrenheitOffset already
        // multiplies by 5/9, and the table factor of "Fh" would apply it twice.
        out.conversion.factor = prefixOnly_ ? 1.0 : row.factor;
        return true;
      }
    }
    return false;
  }
};

bool HasBrackets(const std::string& token)
{
  return token.size() >= 2 && token.front() == '[' && token.back() == ']';
}

// Needs a token that passed HasBrackets; a shorter one would wrap the unsigned length.
std::string Inner(const std::string& token)
{
  return token.substr(1, token.size() - 2);
}

[[noreturn]] void NotAUnit(const std::string& token)
{
  FatalError("\"", token, "\" is not a unit symbol of any type.\nWrong units definition.");
}

[[noreturn]] void WrongDimensions(const std::string& token, int k)
{
  FatalError("\"", token, "\" has not \"", kMagnitudes[k].name, "\" Dimensions.\nWrong units definition.");
}

bool SameExponents(const UnitDims& d, int k)
{
  const MagnitudeRow& m = kMagnitudes[k];
  return d.exponents == std::array<int, 5>{m.l, m.t, m.m, m.a, m.th};
}

// Parses a copy, because the parser takes a modifiable string. The caller checks the brackets
// first and handles a zero factor afterwards.
UnitDims ParseToken(const std::string& token)
{
  std::string text = Inner(token);
  return UnitParser(text, false).ParseQuotient();
}

// The text of a base symbol: the characters after the first up to ']'.
std::string BaseSymbol(const std::string& token, std::size_t capacity)
{
  // A ']' in first place makes close - 1 wrap to a huge value, so the capacity test refuses that
  // token too. With capacity 4, "[pica]" just fits.
  const std::size_t close = token.find(']');
  if (token.empty() || close == std::string::npos || close - 1 > capacity)
    NotAUnit(token);
  return token.substr(1, close - 1);
}

// Lets None through, because several callers answer it with an identity conversion before any
// table is read.
void CheckMagnitude(int k)
{
  if (k < magnitude::None || k >= magnitude::Count)
    FatalError("Cannot find magnitude ", k, ".");
}

}  // namespace

// Direction 1 takes 300 to 26.84; the other way 20 becomes 293.16. Using one constant both ways
// makes a round trip return to its start.
double KelvinOffset(double x, int direction)
{
  return direction == 1 ? x - 273.16 : x + 273.16;
}

// Direction 1 takes 212 to 100, the other way 100 becomes 212. The scale change is part of the
// function, so conversions using it carry only the prefix as factor.
double FahrenheitOffset(double x, int direction)
{
  return direction == 1 ? (x - 32.0) * 0.5555555555555556 : x * 1.8 + 32.0;
}

// The order is fixed: scale away the source prefix, shift to the "Gt" scale, shift to the target
// scale, scale by the target prefix. For "[K]" to "[Fh]", 373.16 becomes 100, then 212, and the
// second factor of 1 leaves it there.
double UnitConversion::Apply(double value) const
{
  double r = forward ? forward(value * factor, 1) : value * factor;
  // Without a second factor the conversion ends on the forward side, and backward is not
  // consulted.
  if (secondFactor == -1.0)
    return r;
  if (backward)
    r = backward(r, -1);
  return r * secondFactor;
}

// Factors can only be merged when no shift stands between them, so offsets on either side are
// fatal.
UnitConversion& UnitConversion::operator*=(const UnitConversion& other)
{
  if (forward || other.forward)
    FatalError("Units operation *= won't work.");
  factor *= other.factor;
  return *this;
}

// Chains this conversion with the inverse of other. Two plain factors give a simple quotient. As
// soon as one side has an offset, the two steps must stay apart, because the shift falls between
// the two scalings.
UnitConversion& UnitConversion::operator/=(const UnitConversion& other)
{
  if (!forward && !other.forward) {
    factor /= other.factor;
    return *this;
  }
  // There is room for a single second step, so a divisor that already holds two cannot be taken
  // in.
  if (other.secondFactor != -1.0)
    FatalError("Units operation /= won't work.");
  secondFactor = 1.0 / other.factor;
  // Other's own forward function becomes the backward one, which Apply calls with direction -1. It
  // may be null when the target is "Gt".
  backward = other.forward;
  return *this;
}

// The steps build on each other: exponents and the offset flag first, then the base symbols, then
// their sizes, then the unit of each magnitude. Offset magnitudes come last because they replace
// the plain factor computed just before.
Units::Units(const std::string& length, const std::string& time, const std::string& mass, const std::string& angle,
             const std::string& temperature, const std::string& extra)
{
  for (int k = 0; k < magnitude::Count; ++k) {
    const MagnitudeRow& row = kMagnitudes[k];
    magnitudes_[k].name = row.name;
    magnitudes_[k].dims.exponents = {row.l, row.t, row.m, row.a, row.th};
  }
  // Only the absolute temperature is shifted. TemperatureIncrement stays plain, so a difference of
  // 5 K remains 5.
  offset_[magnitude::Temperature] = 1;

  const std::string* symbols[5] = {&length, &time, &mass, &angle, &temperature};
  for (int i = 0; i < 5; ++i)
    base_[i] = BaseSymbol(*symbols[i], 4);
  // An extra without '[' is silently dropped. One that is kept is stored unparsed; its meaning as
  // a unit is first tested when a label needs it.
  if (!extra.empty() && extra[0] == '[')
    extra_ = BaseSymbol(extra, 14);

  // The increment stands in for temperature, since the absolute one would return an offset
  // conversion without the size of the degree.
  const int baseMagnitudes[5] = {magnitude::Length, magnitude::Time, magnitude::Mass, magnitude::Angle,
                                 magnitude::TemperatureIncrement};
  double size[5];
  // The system's conversions still hold factor 1 here, so GiveConversion returns plain sizes in
  // reference units. It also refuses a symbol of the wrong kind, such as "[Gt]" given as angle.
  for (int i = 0; i < 5; ++i)
    size[i] = GiveConversion("[" + base_[i] + "]", baseMagnitudes[i]).factor;

  // Each unit is the product of base sizes raised to its exponents. With ft and min, velocity is
  // 0.3048 x 60^-1 = 0.00508 m/s.
  for (Magnitude& m : magnitudes_) {
    double f = 1.0;
    for (int i = 0; i < 5; ++i)
      f *= std::pow(size[i], m.dims.exponents[i]);
    m.dims.conversion = UnitConversion{};
    m.dims.conversion.factor = f;
  }

  for (int k = 0; k < magnitude::Count; ++k) {
    if (!offset_[k])
      continue;
    // For a base symbol "mK" the string "[mK]" is cut to "[K]" with f = 0.001, leaving the bare
    // symbol that OffsetOf can find.
    std::string symbol = GiveSymbolString(k, true);
    double f = 1.0;
    GiveBasicUnits(symbol, f, k);
    UnitConversion& c = magnitudes_[k].dims.conversion;
    c = UnitConversion{};
    c.factor = f;
    c.forward = OffsetOf(Inner(symbol));
  }
}

UnitConversion Units::GiveConversion(const std::string& token, int k) const
{
  CheckMagnitude(k);
  // Identity for plain numbers: an undimensional token without '[' is not even read, while "[%]"
  // goes on to be parsed.
  if (k == magnitude::None || (k == magnitude::Undimensional && (token.empty() || token[0] != '[')))
    return UnitConversion{};
  if (!HasBrackets(token))
    NotAUnit(token);
  const UnitConversion& own = magnitudes_[k].dims.conversion;

  if (offset_[k]) {
    std::string copy = token;
    double f = 1.0;
    GiveBasicUnits(copy, f, k);
    UnitConversion result;
    result.factor = f;
    result.forward = OffsetOf(Inner(copy));
    // One offset on either side is enough to need two steps. "[Gt]" read into a Kelvin system has
    // no forward function but a backward one, so 20 becomes 293.16.
    if (result.forward || own.forward) {
      if (own.secondFactor != -1.0)
        FatalError("Units operation /= won't work.");
      result.secondFactor = 1.0 / own.factor;
      result.backward = own.forward;
    } else {
      result.factor /= own.factor;
    }
    return result;
  }

  // After the subtraction every exponent must be zero. A failed parse keeps its factor 0 through
  // the division and ends in the same report. For "[Km/h]" in m and s the factor is 1000/3600, so
  // 36 gives 10.
  UnitDims d = ParseToken(token);
  for (int i = 0; i < 5; ++i)
    d.exponents[i] -= magnitudes_[k].dims.exponents[i];
  d.conversion /= own;
  if (d.conversion.factor == 0.0 || !std::isfinite(d.conversion.factor) || d.exponents != std::array<int, 5>{})
    WrongDimensions(token, k);
  return d.conversion;
}

// Needs no parsing, as both systems already know their units in reference terms. The argument is
// the system the value comes from, this one the target.
UnitConversion Units::GiveConversionTo(const Units& source, int k) const
{
  CheckMagnitude(k);
  if (k == magnitude::None || k == magnitude::Undimensional)
    return UnitConversion{};
  const UnitConversion& t = magnitudes_[k].dims.conversion;
  const UnitConversion& s = source.magnitudes_[k].dims.conversion;
  UnitConversion result;
  // Without offsets the two sizes give one factor: from ft/min to m/s it is 0.00508 / 1.
  if (!s.forward && !t.forward) {
    result.factor = s.factor / t.factor;
    result.secondFactor = s.secondFactor;
    result.backward = s.backward;
    return result;
  }
  if (t.secondFactor != -1.0)
    FatalError("Units operation /= won't work.");
  result.factor = s.factor;
  result.secondFactor = 1.0 / t.factor;
  result.forward = s.forward;
  result.backward = t.forward;
  return result;
}

// Writes positive powers, then a single slash, then the negative ones without sign, which is the
// form the parser reads back. Powers of 1 are left out: specific heat gives "[m2/s2.Gt]".
std::string Units::GiveSymbolString(int k, bool brackets) const
{
  CheckMagnitude(k);
  // Base symbols in the order mass, length, time, angle, temperature.
  static constexpr int kOrder[5] = {2, 0, 1, 3, 4};
  const std::array<int, 5>& e = magnitudes_[k].dims.exponents;
  std::string s = brackets ? "[" : "";
  bool positive = false, negative = false;
  for (int i : kOrder) {
    if (e[i] > 0) {
      if (positive)
        s += '.';
      s += base_[i];
      if (e[i] > 1)
        s += std::to_string(e[i]);
      positive = true;
    }
    negative = negative || e[i] < 0;
  }
  // Keeps a numerator in front of the slash, as in "1/s"; a dimensionless magnitude gives just
  // "1".
  if (!positive)
    s += '1';
  if (negative) {
    s += '/';
    bool first = true;
    for (int i : kOrder) {
      if (e[i] < 0) {
        if (!first)
          s += '.';
        s += base_[i];
        if (e[i] < -1)
          s += std::to_string(-e[i]);
        first = false;
      }
    }
  }
  if (brackets)
    s += ']';
  return s;
}

// Picks a customary name where the base symbols form a known system, and otherwise the composed
// symbol. The name need not have the size of the system's unit, because GiveUnitsLabel adds the
// scale.
std::string Units::LabelUnit(int k) const
{
  // Ignores case, so a system based on "kg" is recognised like one on "Kg".
  const auto is = [&](int i, const char* s) { return strcasecmp(base_[i].c_str(), s) == 0; };
  const bool imperial = is(0, "in") || is(0, "ft");
  if (imperial) {
    if (k == magnitude::Mass)
      return "lb";
    if (k == magnitude::Energy)
      return "btu";
    if (k == magnitude::Potency)
      return "btu/h";
    return GiveSymbolString(k, false);
  }
  const bool cgs = is(0, "cm") && is(1, "s") && is(2, "g");
  const bool mks = is(0, "m") && is(1, "s") && is(2, "Kg");
  if (!cgs && !mks)
    return GiveSymbolString(k, false);
  switch (k) {
    case magnitude::Force:
      // The extra symbol replaces the newton, and below it is also the numerator of the force per
      // volume.
      return extra_.empty() ? "N" : extra_;
    case magnitude::ForcePerVolume:
      if (cgs)
        return extra_.empty() ? "g/s2.cm2" : extra_ + "/cm3";
      return extra_.empty() ? "N/m3" : extra_ + "/m3";
    case magnitude::Pressure:
      return mks ? "Pa" : GiveSymbolString(k, false);
    case magnitude::Energy:
      return "J";
    case magnitude::Potency:
      return "W";
    case magnitude::Frequency:
      return "hz";
    default:
      return GiveSymbolString(k, false);
  }
}

void Units::GiveUnitsLabel(CharString& label, int k) const
{
  CheckMagnitude(k);
  if (k == magnitude::None || k == magnitude::Undimensional)
    return;
  const std::string u = LabelUnit(k);
  // The inverse gives the size of the system's unit measured in the label's unit. With extra "KN"
  // the factor is 1000, so x is 0.001 and the label reads "(mKN)".
  const double x = 1.0 / GiveConversion("[" + u + "]", k).factor;
  const bool imperial = strcasecmp(base_[0].c_str(), "in") == 0 || strcasecmp(base_[0].c_str(), "ft") == 0;
  static constexpr struct {
    double value;
    const char* letter;
  } kLetters[] = {{1e-6, "u"}, {0.001, "m"},  {0.01, "c"}, {0.1, "d"}, {1.0, ""},
                  {10.0, "D"}, {1000.0, "K"}, {1e6, "M"},  {1e9, "G"}};
  if (!imperial) {
    for (const auto& p : kLetters) {
      // An exact comparison: a ratio off by rounding, or one without a row such as 100, falls
      // through to the numeric form below. Imperial systems use that form even for 1.
      if (x == p.value) {
        label += "(";
        label += p.letter;
        label += u.c_str();
        label += ")";
        return;
      }
    }
  }
  label += x;
  label += " x (";
  label += u.c_str();
  label += ")";
}

// Makes the same dimension test as GiveConversion but discards the factor, so temperatures need no
// offset path. The result is 1 or a fatal report, never another value.
int Units::CheckUnits(const std::string& token, int k) const
{
  CheckMagnitude(k);
  if (k == magnitude::None || (k == magnitude::Undimensional && (token.empty() || token[0] != '[')))
    return 1;
  if (!HasBrackets(token))
    FatalError("Units syntax is [UNITS]");
  UnitDims d = ParseToken(token);
  for (int i = 0; i < 5; ++i)
    d.exponents[i] -= magnitudes_[k].dims.exponents[i];
  d.conversion /= magnitudes_[k].dims.conversion;
  if (d.conversion.factor != 0.0 && std::isfinite(d.conversion.factor) && d.exponents == std::array<int, 5>{})
    return 1;
  FatalError("Wrong dimension found");
}

int GiveBasicUnits(std::string& token, double& factor, int k)
{
  CheckMagnitude(k);
  // Unlike its callers this function has no identity answer for None: it must compare exponents
  // with a table row.
  if (k < 0)
    FatalError("Cannot find magnitude ", k, ".");
  if (!HasBrackets(token))
    NotAUnit(token);
  // Kept for the reports, since the parser blanks letters in text and token is rewritten at the
  // end.
  const std::string original = token;
  std::string text = Inner(token);
  const UnitDims d = UnitParser(text, true).ParseQuotient();
  if (IsInvalid(d))
    FatalError("GiveBasicUnits cannot calculate factor for units ", original, ".");
  if (!SameExponents(d, k))
    WrongDimensions(original, k);
  std::string squeezed;
  for (char c : text)
    if (c != ' ')
      squeezed += c;
  // Token and factor are set together after all checks: "[mK]" comes back as "[K]" with factor
  // 0.001.
  token = "[" + squeezed + "]";
  factor = d.conversion.factor;
  return 1;
}

UnitConversion ConvertUnits(const std::string& from, const std::string& to, int k)
{
  CheckMagnitude(k);
  if (k == magnitude::None || k == magnitude::Undimensional)
    return UnitConversion{};
  if (!HasBrackets(from) || !HasBrackets(to))
    FatalError("Units syntax is [UNITS]");
  // Each token becomes a conversion to the "Gt" scale, and dividing them chains the first with the
  // inverse of the second. TemperatureIncrement does not come this way and is converted by factor
  // alone.
  if (k == magnitude::Temperature) {
    const auto offsetConversion = [k](const std::string& token) {
      std::string copy = token;
      UnitConversion c;
      GiveBasicUnits(copy, c.factor, k);
      c.forward = OffsetOf(Inner(copy));
      return c;
    };
    UnitConversion result = offsetConversion(from);
    result /= offsetConversion(to);
    return result;
  }
  // Checks each token by itself, so the report names the one that is wrong.
  const auto parse = [k](const std::string& token) {
    const UnitDims d = ParseToken(token);
    if (IsInvalid(d) || !SameExponents(d, k))
      FatalError("\"", token, "\" has not \"", kMagnitudes[k].name,
                 "\" dimensions or it's not correct.\nWrong units definition.");
    return d.conversion;
  };
  UnitConversion result = parse(from);
  result /= parse(to);
  return result;
}

std::ostream& WriteMagnitudeName(std::ostream& stream, int k)
{
  // None is refused here as well, having no row and thus no name.
  if (k < 0 || k >= magnitude::Count)
    FatalError("Cannot find magnitude ", k, ".");
  return stream << kMagnitudes[k].name;
}

}  // namespace fluvane
