/*
 * Turns a line of key and value pairs into a typed material with a flat array of values. Read
 * finds the line's unit ratios, splits the text into tokens and lets EnterPair convert each pair
 * into a MaterialValues set, where a marker stands for what was not given. EnterMaterial then
 * picks the type from which values are present and copies them into that type's slots. A laminate
 * leaves this path: the rest of its line goes to a Laminate object, whose matrices fill the slots.
 * ComposeMaterial later fills gaps from another material of the same type.
 */
#include "strakon/model/material.h"

#include <cctype>
#include <charconv>
#include <system_error>
#include <cmath>
#include <string>
#include <string_view>

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/model/inputwords.h"
#include "strakon/model/laminate.h"
#include "strakon/model/profiles.h"
#include "strakon/model/units.h"

namespace strakon {

namespace {

// An absolute tolerance, applied alike to moduli, lengths and angles by IsEqual.
constexpr double EqualFields = 1e-5;
// Indexed by the type code, so the rows must stay in the order of Material::Type; a new type needs
// its row here, as NumTypes and the array sizes follow from it.
constexpr int32_t FieldCounts[] = {0,
                                   Material::BeamSlot::Count,
                                   Material::ConcreteBeamSlot::Count,
                                   Material::SteelProfileSlot::Count,
                                   Material::ShellSlot::Count,
                                   Material::OrthotropicShellSlot::Count,
                                   Material::ConcreteShellSlot::Count,
                                   Material::SteelShellSlot::Count,
                                   Material::SolidSlot::Count,
                                   Material::LaminateSlot::Count};
constexpr int32_t NumTypes = sizeof(FieldCounts) / sizeof(FieldCounts[0]);

void CheckType(int32_t type)
{
  if (type < 0 || type >= NumTypes)
    FatalMessage("error in Material::NumFields\n");
}

// The decimal number at the start of the text; 0 when there is none.
// rest, when given, receives the text that follows the number.
double ReadNumber(std::string_view text, std::string_view* rest = nullptr)
{
  // from_chars does not accept a leading plus sign, so it is stepped over; a minus sign stays in
  // the text that is parsed.
  std::size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
  std::size_t digit = start < text.size() && text[start] == '-' ? start + 1 : start;
  // from_chars would accept "inf" and "nan", so the first character is tested beforehand. On this
  // path rest is not written to.
  if (digit >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[digit])) || text[digit] == '.')) {
    const std::string word = Lower(std::string(text.substr(digit, 3)));
    if (word == "nan" || word == "inf")
      FatalMessage("error: material value '", text, "' is not a finite number\n");
    return 0.0;
  }
  double value = 0.0;
  const std::from_chars_result read = std::from_chars(text.data() + start, text.data() + text.size(), value);
  // Covers magnitudes too large and too small for a double, such as 1e400.
  if (read.ec == std::errc::result_out_of_range)
    FatalMessage("error: material value '", text, "' is not a finite number\n");
  if (rest)
    *rest = text.substr(static_cast<std::size_t>(read.ptr - text.data()));
  return value;
}

// A value that starts as a number is that number alone: "2,1e11" (a
// decimal comma) or "2.1.1e11" would read as 2 or 2.1.
double ReadValue(std::string_view key, std::string_view value, const std::string& line)
{
  // Stays empty when the text does not start as a number, so such a value passes as 0. For
  // "2,1e11" it holds ",1e11" and the run ends.
  std::string_view rest;
  const double v = ReadNumber(value, &rest);
  if (!rest.empty())
    FatalMessage("error: material value '", value, "' of ", key, " is not a number, in the line '", line, "'\n");
  return v;
}

// Tokens of a material text: a key ends at a blank, tab, ":", "=", CR or
// LF; its value is the next token ending at a blank, tab, CR or LF only,
// taken from just behind the key's end.
class MaterialWords {
 public:
  // Keeps a reference, and the tokens are views into the same string, so the text must outlive
  // this object and its tokens.
  explicit MaterialWords(const std::string& text) : text_(text) {}
  bool NextKey(std::string_view& key) { return Next(" \t:=\r\n", key); }
  bool NextValue(std::string_view& value) { return Next(" \t\r\n", value); }
  // The text from the start of a token to the end of the line.
  std::string From(std::string_view token) const
  {
    // The pointer difference is a valid position only for a token cut from this same text.
    return text_.substr(static_cast<std::size_t>(token.data() - text_.data()));
  }

 private:
  bool Next(const char* delimiters, std::string_view& token)
  {
    const std::size_t start = text_.find_first_not_of(delimiters, pos_);
    if (start == std::string::npos) {
      pos_ = text_.size();
      return false;
    }
    const std::size_t end = text_.find_first_of(delimiters, start);
    token = std::string_view(text_).substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Steps over the one delimiter that ended the token. In "E=2.1e11 nu=0.3" the key E ends at
    // "=", and the value search starts at the 2.
    pos_ = end == std::string::npos ? text_.size() : end + 1;
    return true;
  }

  const std::string& text_;
  std::size_t pos_ = 0;
};

bool StartsWith(std::string_view key, std::string_view prefix)
{
  return key.substr(0, prefix.size()) == prefix;
}

// The null character stands for a position past the end, so a key of one letter can be tested like
// a longer one.
char CharAt(std::string_view key, std::size_t i)
{
  return i < key.size() ? key[i] : '\0';
}

// Conversion ratios of the forces and lengths of a material line.
struct LineRatios {
  double F;
  double L;

  // The ratios turn a line unit into a result unit. With F = 1000 and L = 0.01, a modulus (powers
  // 1 and -2) is multiplied by 1000 / 0.0001 = 1e7.
  double Factor(int forcePower, int lengthPower) const { return std::pow(F, forcePower) * std::pow(L, lengthPower); }
};

enum class Rule { Ignore, Value, ConcreteGrade, SteelGrade, Section, Euler };

// Matching is by prefix and case-sensitive, so a longer prefix must stand before a shorter one
// that it starts with: "nuXY" and "nuYX" before "nu". A Value rule needs a member pointer; the
// other rules leave it null.
struct KeyRule {
  const char* prefix;
  Rule rule;
  double MaterialValues::*value;
  int forcePower;
  int lengthPower;
};

// Keyword rules in the order they are tried; the first prefix match applies.
constexpr KeyRule KeyRules[] = {
    {"units", Rule::Ignore, nullptr, 0, 0},
    {"widthY", Rule::Value, &MaterialValues::WidthY, 0, 1},
    {"widthZ", Rule::Value, &MaterialValues::WidthZ, 0, 1},
    {"Wy", Rule::Value, &MaterialValues::Wy, 0, 3},
    {"Wz", Rule::Value, &MaterialValues::Wz, 0, 3},
    {"Aty", Rule::Value, &MaterialValues::Aty, 0, 2},
    {"Atz", Rule::Value, &MaterialValues::Atz, 0, 2},
    {"HA", Rule::ConcreteGrade, nullptr, 0, 0},
    {"Steel", Rule::SteelGrade, nullptr, 0, 0},
    {"Section", Rule::Section, nullptr, 0, 0},
    {"Euler", Rule::Euler, nullptr, 0, 0},
    {"Weight", Rule::Value, &MaterialValues::SpecificWeight, 1, -3},
    {"nuXY", Rule::Value, &MaterialValues::NuXY, 0, 0},
    {"nuYX", Rule::Value, &MaterialValues::NuYX, 0, 0},
    {"nu", Rule::Value, &MaterialValues::NuXY, 0, 0},
};

// The value that a key of one letter (and its followers) names, with its
// force and length powers.
double MaterialValues::*ValueOfLetterKey(std::string_view key, int& forcePower, int& lengthPower)
{
  forcePower = 0;
  switch (key[0]) {
    case 't':
      lengthPower = 1;
      return &MaterialValues::Thickness;
    case 'E':
    case 'e': {
      forcePower = 1;
      lengthPower = -2;
      const char c = CharAt(key, 1);
      if (c == '\0' || c == 'x')
        return &MaterialValues::E;
      if (c == 'y')
        return &MaterialValues::Ey;
      FatalMessage("error in materials. Young Modulus can only be E, Ex or Ey\n");
    }
    case 'I':
    case 'i': {
      lengthPower = 4;
      const char c = CharAt(key, 1);
      if (c == 'Y' || c == 'y')
        return &MaterialValues::Iy;
      if (c == 'X' || c == 'x')
        FatalMessage("error in materials. Inertia modules cannot be for X axe\n");
      // Any other follower, or none, means Iz: "I" and "Iz" give the same value.
      return &MaterialValues::Iz;
    }
    case 'G':
    case 'g': {
      forcePower = 1;
      lengthPower = -2;
      // Two characters at most are compared, so whatever follows "xy", "xz" or "yz" is ignored.
      const std::string_view rest = key.substr(1, 2);
      if (rest.empty() || rest == "xy")
        return &MaterialValues::Gxy;
      if (rest == "xz")
        return &MaterialValues::Gxz;
      if (rest == "yz")
        return &MaterialValues::Gyz;
      FatalMessage("error in materials. G can be: G Gxy Gxz or Gyz\n");
    }
    case 'J':
    case 'j':
      lengthPower = 4;
      return &MaterialValues::J;
    case 'A':
    case 'a':
      lengthPower = 2;
      return &MaterialValues::A;
    default:
      FatalMessage("Input of materials not correct. Unknown char: '", key, "'\n");
  }
}

// A repeated key overwrites the earlier value, since each pair is assigned straight into v.
void EnterPair(std::string_view key, std::string_view value, const std::string& line, const LineRatios& ratios,
               MaterialValues& v)
{
  for (const KeyRule& r : KeyRules) {
    if (!StartsWith(key, r.prefix))
      continue;
    switch (r.rule) {
      case Rule::Ignore:
        // The units were already taken from the whole line by RatiosOfLine.
        return;
      case Rule::Value:
        v.*r.value = ReadValue(key, value, line) * ratios.Factor(r.forcePower, r.lengthPower);
        return;
      case Rule::ConcreteGrade:
        // The first three characters are skipped and at least one must remain: "HA-25" gives 25.
        // Grades are stored as written, without unit conversion.
        if (value.size() < 4)
          FatalMessage("error: propertie HA is not correct\n");
        v.ConcreteGrade = ReadNumber(value.substr(3));
        return;
      case Rule::SteelGrade:
        // One character is skipped here: "S275" gives 275, and text behind the digits is ignored.
        if (value.size() < 3)
          FatalMessage("error: propertie Steel is not correct\n");
        v.SteelGrade = ReadNumber(value.substr(1));
        return;
      case Rule::Section:
        v.SectionName = value;
        return;
      case Rule::Euler: {
        const char c = CharAt(key, 5);
        if (c < '1' || c > '3')
          FatalMessage("error: Euler angles must be: Euler1,Euler2 or Euler3\n");
        // The digit behind "Euler" picks the array place: Euler1 goes to index 0. Angles are not
        // converted.
        v.Euler[c - '1'] = ReadValue(key, value, line);
        return;
      }
    }
  }
  int forcePower = 0;
  int lengthPower = 0;
  double MaterialValues::*target = ValueOfLetterKey(key, forcePower, lengthPower);
  v.*target = ReadValue(key, value, line) * ratios.Factor(forcePower, lengthPower);
}

// A unit system named in the line takes the place of the model's load units for both force and
// length.
LineRatios RatiosOfLine(const std::string& text, const Units& units)
{
  if (const UnitSystem* u = units.GiveUnitsInLine(text))
    return {u->ForceFactor / units.ResForceFactor, u->LengthFactor / units.ResLengthFactor};
  return {units.LoadForceFactor / units.ResForceFactor, units.LoadLengthFactor / units.ResLengthFactor};
}

// A value of a type's field and its place in the value set.
struct FieldSlot {
  double MaterialValues::*value;
  int32_t field;
};

using BeamSlot = Material::BeamSlot;
constexpr FieldSlot BeamSlots[] = {{&MaterialValues::E, BeamSlot::E},     {&MaterialValues::Iy, BeamSlot::Iy},
                                   {&MaterialValues::Iz, BeamSlot::Iz},   {&MaterialValues::Gxy, BeamSlot::G},
                                   {&MaterialValues::J, BeamSlot::J},     {&MaterialValues::A, BeamSlot::A},
                                   {&MaterialValues::Wy, BeamSlot::Wy},   {&MaterialValues::Wz, BeamSlot::Wz},
                                   {&MaterialValues::Aty, BeamSlot::Aty}, {&MaterialValues::Atz, BeamSlot::Atz}};
using ShellSlot = Material::ShellSlot;
constexpr FieldSlot ShellSlots[] = {{&MaterialValues::E, ShellSlot::E},
                                    {&MaterialValues::NuXY, ShellSlot::Nu},
                                    {&MaterialValues::Thickness, ShellSlot::Thickness}};
using OrthotropicShellSlot = Material::OrthotropicShellSlot;
constexpr FieldSlot OrthoShellSlots[] = {
    {&MaterialValues::E, OrthotropicShellSlot::Ex},      {&MaterialValues::Ey, OrthotropicShellSlot::Ey},
    {&MaterialValues::NuXY, OrthotropicShellSlot::NuXY}, {&MaterialValues::NuYX, OrthotropicShellSlot::NuYX},
    {&MaterialValues::Gxy, OrthotropicShellSlot::Gxy},   {&MaterialValues::Gxz, OrthotropicShellSlot::Gxz},
    {&MaterialValues::Gyz, OrthotropicShellSlot::Gyz},   {&MaterialValues::Thickness, OrthotropicShellSlot::Thickness}};
using SteelShellSlot = Material::SteelShellSlot;
constexpr FieldSlot SteelShellSlots[] = {{&MaterialValues::Thickness, SteelShellSlot::Thickness},
                                         {&MaterialValues::SteelGrade, SteelShellSlot::Grade}};
using SolidSlot = Material::SolidSlot;
constexpr FieldSlot SolidSlots[] = {{&MaterialValues::E, SolidSlot::E}, {&MaterialValues::NuXY, SolidSlot::Nu}};

// Moves values between a value set and the slots listed for one type. The slots are not checked
// against fields, so the material must already have the matching type: a beam's last slot is 13,
// while a shell has 7 fields.
template <std::size_t N>
void ExchangeFields(const FieldSlot (&slots)[N], int mode, MaterialValues& v, std::vector<double>& fields)
{
  for (const FieldSlot& s : slots) {
    double& field = fields[static_cast<std::size_t>(s.field)];
    // Storing skips values not given, which leaves the slot as it was; copying out passes the
    // marker on as well.
    if (mode == 1 && Material::IsGiven(v.*s.value))
      field = v.*s.value;
    else if (mode == 0)
      v.*s.value = field;
  }
}

}  // namespace

// The numbers start at the marker and not at 0, because 0 is a legitimate value and EnterMaterial
// chooses the type by what is given.
MaterialValues::MaterialValues()
    : E(Material::NotGiven),
      Ey(Material::NotGiven),
      NuXY(Material::NotGiven),
      NuYX(Material::NotGiven),
      Iy(Material::NotGiven),
      Iz(Material::NotGiven),
      Gxy(Material::NotGiven),
      Gxz(Material::NotGiven),
      Gyz(Material::NotGiven),
      J(Material::NotGiven),
      A(Material::NotGiven),
      SpecificWeight(Material::NotGiven),
      Thickness(Material::NotGiven),
      Euler{Material::NotGiven, Material::NotGiven, Material::NotGiven},
      WidthY(Material::NotGiven),
      WidthZ(Material::NotGiven),
      ConcreteGrade(Material::NotGiven),
      SteelGrade(Material::NotGiven),
      Wy(Material::NotGiven),
      Wz(Material::NotGiven),
      Aty(Material::NotGiven),
      Atz(Material::NotGiven)
{}

int Material::ReadFromStream(std::istream& is, const Units& units)
{
  int32_t number = 0;
  std::string line;
  // A number that ends the input without a line end also fails here, as getline finds nothing to
  // extract. Number keeps its old value in that case.
  if (!(is >> number) || !std::getline(is, line)) {
    is.clear();
    return 0;
  }
  Number = number;
  return Read(line, units);
}

// The outcome is entered at the end, so a result of 0 leaves the type and fields as they were.
int Material::Read(const std::string& text, const Units& units)
{
  SetCurrentUnits(units);
  // Worked out from the whole text before the first pair, so a units key also applies to the
  // values that stand before it.
  const LineRatios ratios = RatiosOfLine(text, units);
  MaterialValues v;
  MaterialWords words(text);
  std::string_view key, value;
  if (!words.NextKey(key)) {
    EnterMaterial(v);
    return -1;
  }
  do {
    // A closing "noop" ends the list, and the pairs read before it are still entered.
    if (!words.NextValue(value)) {
      if (key != "noop")
        return 0;
      break;
    }
    // The text handed on starts at the value token, so the key itself is not part of it.
    if (StartsWith(key, "laminate")) {
      ReadLaminate(words.From(value));
      return 1;
    }
    EnterPair(key, value, text, ratios, v);
  } while (words.NextKey(key));
  EnterMaterial(v);
  return 1;
}

// The tests run from the most specific combination to the least, and their order decides the type.
// "E=2.1e11 nu=0.3" makes a solid, adding "t=0.01" makes it a shell, and adding Ey as well makes
// it orthotropic. When nothing matches, the material stays as it was. The set is copied because
// derived values are written into it.
void Material::EnterMaterial(const MaterialValues& given)
{
  MaterialValues v = given;
  if (!v.SectionName.empty()) {
    // SetType resets the fields and the section name, so it has to come before anything is stored,
    // here and in the branches below.
    SetType(SteelProfile);
    StoreIfGiven(SteelProfileSlot::Grade, v.SteelGrade);
    sectionName_ = v.SectionName;
    EnterEulerAngles(v.Euler);
  } else if (IsGiven(v.ConcreteGrade) && (IsGiven(v.Iy) || IsGiven(v.WidthY))) {
    SetType(ConcreteBeam);
    StoreIfGiven(ConcreteBeamSlot::WidthY, v.WidthY);
    StoreIfGiven(ConcreteBeamSlot::WidthZ, v.WidthZ);
    Field(ConcreteBeamSlot::Grade) = v.ConcreteGrade;
    EnterEulerAngles(v.Euler);
  } else if (IsGiven(v.Iy) || IsGiven(v.WidthY)) {
    SetType(Beam);
    // A given Iy is taken as a full set of section values; the widths serve to derive them when it
    // is missing, and a beam has no slot for the widths themselves.
    if (!IsGiven(v.Iy))
      GiveRectangleSectionProps(v.WidthY, v.WidthZ, v.Iy, v.Iz, v.J, v.A);
    BeamFields(1, v);
    EnterEulerAngles(v.Euler);
    EnterWeight(v.SpecificWeight);
  } else if (IsGiven(v.Thickness)) {
    // A concrete grade wins over a steel grade, and either wins over Ey. The grade types have no
    // weight slot, so a Weight on their line is not stored.
    if (IsGiven(v.ConcreteGrade)) {
      SetType(ConcreteShell);
      Field(ConcreteShellSlot::Thickness) = v.Thickness;
      Field(ConcreteShellSlot::Grade) = v.ConcreteGrade;
      EnterEulerAngles(v.Euler);
    } else if (IsGiven(v.SteelGrade)) {
      SetType(SteelShell);
      SteelShellFields(1, v);
      EnterEulerAngles(v.Euler);
    } else if (IsGiven(v.Ey)) {
      SetType(OrthotropicShell);
      // Missing transverse shear moduli take the in-plane one, and NuYX takes NuXY. If the source
      // is missing too, the marker is copied and the slot stays not given, open to
      // ComposeMaterial.
      if (!IsGiven(v.Gxz))
        v.Gxz = v.Gxy;
      if (!IsGiven(v.Gyz))
        v.Gyz = v.Gxy;
      if (!IsGiven(v.NuYX))
        v.NuYX = v.NuXY;
      OrthoShellFields(1, v);
      EnterEulerAngles(v.Euler);
      EnterWeight(v.SpecificWeight);
    } else {
      SetType(Shell);
      ShellFields(1, v);
      EnterEulerAngles(v.Euler);
      EnterWeight(v.SpecificWeight);
    }
  } else if (IsGiven(v.E)) {
    SetType(Solid);
    SolidFields(1, v);
    EnterWeight(v.SpecificWeight);
  }
}

// Pairs before the key are dropped; the laminate's numbers are not
// converted.
void Material::ReadLaminate(std::string text)
{
  // Puts blanks in place of the other separators before the text goes to Create.
  for (char& c : text) {
    if (c == ':' || c == '=' || c == '\t' || c == '\r' || c == '\n')
      c = ' ';
  }
  // A new object is made because the old one may be shared with materials composed from this one.
  // The qualified name is needed since Laminate inside the class means the type code.
  laminate_ = std::make_shared<::strakon::Laminate>();
  ::strakon::Laminate& l = *laminate_;
  if (l.Create(text) != 0)
    FatalMessage("error: the laminate of material ", Number,
                 " must give its layer count and 13 numbers for each layer\n");
  // Sizes the array to 35 slots, which the writes below need. The Euler slots stay not given.
  SetType(Laminate);
  Field(LaminateSlot::Weight) = l.GiveSpecificWeight();
  for (int32_t i = 1; i <= 3; ++i) {
    for (int32_t j = 1; j <= 3; ++j) {
      // Row by row with indices from 1: for i = 2 and j = 3 the offset is 3 * 1 + 2 = 5, so A(2,
      // 3) lands in slot 4 + 5 = 9.
      Field(LaminateSlot::A + 3 * (i - 1) + (j - 1)) = l.A(i, j);
      Field(LaminateSlot::D + 3 * (i - 1) + (j - 1)) = l.D(i, j);
      Field(LaminateSlot::B + 3 * (i - 1) + (j - 1)) = l.B(i, j);
    }
  }
  for (int32_t i = 1; i <= 2; ++i) {
    // The same layout with rows of two: H(2, 1) goes to slot 22 + 2 = 24.
    for (int32_t j = 1; j <= 2; ++j)
      Field(LaminateSlot::H + 2 * (i - 1) + (j - 1)) = l.H(i, j);
  }
}

double Material::GiveLaminateStresses(const double forces[6]) const
{
  // The type alone is not enough: SetType can make a type-9 material that holds no Laminate object
  // yet.
  if (type_ != Laminate || !laminate_)
    FatalMessage("error in Material::GiveLaminateStresses\n");
  return laminate_->GiveLayerStresses(forces);
}

// Discards the values held so far, even when the type does not change. It keeps the size of
// fields_ in step with type_, on which the slot access and the comparisons depend.
void Material::SetType(int32_t type)
{
  CheckType(type);
  type_ = type;
  fields_.assign(static_cast<std::size_t>(FieldCounts[type]), NotGiven);
  sectionName_.clear();
}

int32_t Material::NumFields() const
{
  CheckType(type_);
  return FieldCounts[type_];
}

void Material::StoreIfGiven(int32_t i, double value)
{
  // Values below -1000 count as missing, so a real quantity that low would not be stored.
  if (IsGiven(value))
    Field(i) = value;
}

void Material::BeamFields(int mode, MaterialValues& v)
{
  ExchangeFields(BeamSlots, mode, v, fields_);
}

void Material::ShellFields(int mode, MaterialValues& v)
{
  ExchangeFields(ShellSlots, mode, v, fields_);
}

void Material::OrthoShellFields(int mode, MaterialValues& v)
{
  ExchangeFields(OrthoShellSlots, mode, v, fields_);
}

void Material::SteelShellFields(int mode, MaterialValues& v)
{
  ExchangeFields(SteelShellSlots, mode, v, fields_);
}

void Material::SolidFields(int mode, MaterialValues& v)
{
  ExchangeFields(SolidSlots, mode, v, fields_);
}

// Gives -1 for Noop and Solid, which keep no angles; callers must test for it before using the
// slot.
int32_t Material::EulerSlot() const
{
  switch (type_) {
    case Beam:
      return BeamSlot::Euler;
    case Shell:
      return ShellSlot::Euler;
    case OrthotropicShell:
      return OrthotropicShellSlot::Euler;
    case Laminate:
      return LaminateSlot::Euler;
    case ConcreteBeam:
      return ConcreteBeamSlot::Euler;
    case SteelProfile:
      return SteelProfileSlot::Euler;
    case ConcreteShell:
      return ConcreteShellSlot::Euler;
    case SteelShell:
      return SteelShellSlot::Euler;
    default:
      return -1;
  }
}

// Angles not given leave their slots alone, so the call can add to what is already stored.
void Material::EnterEulerAngles(const double angles[3])
{
  const int32_t slot = EulerSlot();
  if (slot < 0)
    FatalMessage("error in Material::EnterEulerAngles\n");
  for (int32_t k = 0; k < 3; ++k)
    StoreIfGiven(slot + k, angles[k]);
}

// Meant for types with a weight slot: in the concrete and steel types slot 0 is the first Euler
// angle and would be overwritten.
void Material::EnterWeight(double value)
{
  StoreIfGiven(WeightSlot, value);
}

int Material::GiveEulerAngles(double angles[3]) const
{
  const int32_t slot = EulerSlot();
  if (slot < 0)
    FatalMessage("error in Material::GiveEulerAngles\n");
  // The first angle stands for all three in this test. A laminate reports no angles whatever its
  // slots hold, and angles is left untouched when 1 is returned.
  if (type_ == Laminate || !IsGiven(Field(slot)))
    return 1;
  for (int32_t k = 0; k < 3; ++k)
    angles[k] = Field(slot + k);
  return 0;
}

// m is left untouched when 1 is returned. A solid or Noop material ends the run inside
// GiveEulerAngles.
int Material::GiveEulerAnglesMatrix(Matriu& m) const
{
  double angles[3];
  if (GiveEulerAngles(angles))
    return 1;
  EulerAnglesToMatrix(angles, m);
  return 0;
}

// This material's own values win; the other one fills gaps and is not changed.
void Material::ComposeMaterial(const Material* other)
{
  if (!other)
    return;
  CheckType(type_);
  CheckType(other->type_);
  // Slot numbers mean different things in different types. Equal types also give both arrays the
  // same length, on which the loop below relies.
  if (type_ != other->type_)
    FatalMessage("error in Material::ComposeMaterial\n");
  // A laminate's matrices are computed whole, and their entries may lie
  // below the marker of a missing value (a coupling term of -2e6): only the
  // values before them can be missing.
  const std::size_t composed = type_ == Laminate ? static_cast<std::size_t>(LaminateSlot::A) : fields_.size();
  for (std::size_t i = 0; i < composed; ++i) {
    if (!IsGiven(fields_[i]))
      fields_[i] = other->fields_[i];
  }
  if (type_ == SteelProfile && sectionName_.empty())
    sectionName_ = other->sectionName_;
  // Shares the object and does not copy it, so both materials then point to the same laminate.
  if (type_ == Laminate && !laminate_)
    laminate_ = other->laminate_;
}

// Compares type and values but not Number. A value missing on both sides counts as equal, since
// both hold the marker.
int Material::IsEqual(const Material& a, const Material& b)
{
  CheckType(a.type_);
  CheckType(b.type_);
  if (a.type_ != b.type_)
    return 0;
  for (std::size_t i = 0; i < a.fields_.size(); ++i) {
    if (std::fabs(a.fields_[i] - b.fields_[i]) > EqualFields)
      return 0;
  }
  // Section names are not compared, so a steel profile equals nothing but itself.
  return a.type_ != SteelProfile || &a == &b;
}

// Keeps this material's type, which must be that of the other. The other must be a different
// object, because the values here are wiped before the copying starts.
void Material::ResetAndCompose(const Material& other)
{
  CheckType(type_);
  // ComposeMaterial fills only what is missing, so old values would survive if they were not
  // cleared first; the same goes for the name and the laminate.
  fields_.assign(fields_.size(), NotGiven);
  sectionName_.clear();
  laminate_.reset();
  ComposeMaterial(&other);
  Number = 0;
}

void Material::Print(std::ostream& os) const
{
  os << "\n";
}

}  // namespace strakon
