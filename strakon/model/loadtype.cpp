/*
 * Turns element load keywords and their input lines into load objects, with pressure values
 * converted to result units. ElementLoadIndex or DynamicLoadIndex gives a keyword's table row, and
 * NewElementLoad or NewDynamicLoad makes the object for that row. ReadYourLoad then fills it: for
 * a pressure load the numbers come first, then the face check, the option keys, the rotation and
 * the units. The position where the numbers end is handed on as the place where the key scan
 * starts. Bad input ends the run through FatalMessage, so no half-read load is returned to the
 * caller.
 */
#include "strakon/model/loadtype.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdlib>

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/base/voidplex.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/eulerangles.h"
#include "strakon/model/inputwords.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

// Lower bound for a usable weight or gravity length. Weights are compared without taking the
// absolute value, so a negative weight is refused as well.
constexpr double Tiny = 1e-15;

// The row order is a contract with NewElementLoad: rows 4, 5 and 6 are its switch cases and the
// others index its kinds table. Moving a keyword here means moving it there too.
constexpr const char* StaticKeywords[] = {"global_pressure_loads",     "global_projected_pressure_loads",
                                          "local_pressure_loads",      "face_loads",
                                          "self_weight_loads",         "temperature_loads",
                                          "fluvane_temperature_loads", "hydrostatic_loads",
                                          "triangular_global_loads",   "triangular_face_loads"};
// Rows pair with the kinds table in NewDynamicLoad.
constexpr const char* DynamicKeywords[] = {"dynamics_global_pressure_loads", "dyn_local_pressure_loads",
                                           "dynamics_local_pressure_loads"};

// N is deduced from the table, so the loop bound follows when a keyword is added.
template <std::size_t N>
int IndexIn(const std::string& keyword, const char* const (&table)[N])
{
  for (std::size_t i = 0; i < N; ++i) {
    if (EqualNoCase(keyword, table[i]))
      return static_cast<int>(i);
  }
  return -1;
}

// Reads numbers from a load line as a formatted scan would: blanks before
// each, an integer, a real or the literal "p".
class LineScan {
 public:
  // Only a reference is kept, so the text must outlive the scan.
  explicit LineScan(const std::string& text) : text_(text) {}

  // A whole number written as one: a word such as "1.0" or "2e1" is none.
  // range is cleared for a whole number outside the integer range.
  bool Int(int32_t& v, bool& range)
  {
    Blanks();
    const char* begin = text_.c_str() + pos_;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // taken for this number's.
    errno = 0;
    const long x = std::strtol(begin, &end, 10);
    // For "1.0" strtol stops at the point, which is neither blank nor the end, so the word is no
    // whole number and range stays as the caller set it.
    if (end == begin || (*end != '\0' && !std::isspace(static_cast<unsigned char>(*end))))
      return false;
    // Both tests are needed: with a 64-bit long 4294967296 converts without ERANGE and only the
    // comparison catches it, while a 32-bit long reports ERANGE.
    range = errno != ERANGE && x >= INT32_MIN && x <= INT32_MAX;
    if (!range)
      return false;
    v = static_cast<int32_t>(x);
    pos_ += static_cast<std::size_t>(end - begin);
    return true;
  }
  bool Reals(double* v, int count) { return ReadReals(text_, pos_, v, count) == count; }
  // The match is case-sensitive and takes one character, so "p0" leaves the 0 for the next read.
  bool Letter(char c)
  {
    Blanks();
    if (pos_ >= text_.size() || text_[pos_] != c)
      return false;
    ++pos_;
    return true;
  }
  std::size_t Position() const { return pos_; }

 private:
  void Blanks()
  {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
      ++pos_;
  }

  const std::string& text_;
  std::size_t pos_ = 0;
};

// Corners of a shell (edges) or faces of a solid: what a face number must
// stay below.
int32_t FaceCount(int32_t elemType)
{
  // A beam gets 0, so CheckFace refuses every face number from 0 up on it.
  switch (elemType) {
    case Triangle:
      return 3;
    case Quadrilateral:
    case Tetrahedra:
      return 4;
    case Hexahedra:
      return 6;
    default:
      return 0;
  }
}

bool IsSolid(int32_t elemType)
{
  return elemType == Tetrahedra || elemType == Hexahedra;
}

bool IsShell(int32_t elemType)
{
  return elemType == Triangle || elemType == Quadrilateral;
}

[[noreturn]] void NotRead(const char* what, int32_t number)
{
  FatalMessage("Not reading correctly ", what, ". ElemNum=", number, "\n");
}

constexpr std::size_t NoValues = std::string::npos;

// One try of the line's numbers: an optional face, a whole number, then
// `count` values (twelve with the "p" between the two points). On success
// the face and the values are stored and the position behind them is
// given, else NoValues and nothing changes. A face beyond the integer
// range ends the run with the reader's message (what, element number).
std::size_t ScanValues(const std::string& line, bool face, int count, PreassureLT& l, const char* what, int32_t number)
{
  // Each try scans from the start of the line, so ReadNumbers can try one form after another.
  LineScan s(line);
  int32_t f = -1;
  // Values are collected here first, which keeps the load untouched when the try fails halfway.
  double v[12] = {};
  bool range = true;
  if (face && !s.Int(f, range)) {
    // An oversized face must stop here. Returning NoValues would let the caller retry without a
    // face, and "4294967296 0 0 -1" would then pass as a load with 4294967296 as its first
    // component.
    if (!range)
      NotRead(what, number);
    return NoValues;
  }
  if (count == 12) {
    if (!s.Reals(v, 6) || !s.Letter('p') || !s.Reals(v + 6, 6))
      return NoValues;
  } else if (!s.Reals(v, count)) {
    return NoValues;
  }
  // Without a face this stores -1, the whole element. Values must already have at least count
  // entries; ReadNumbers resizes it before each try.
  l.FaceNumber = f;
  for (int i = 0; i < count; ++i)
    l.Values[i] = v[i];
  return s.Position();
}

// Whether a line's first number, followed by two more, is not finite.
bool FirstOfThreeNotFinite(const std::string& line)
{
  // strtod is used because it accepts "inf" and "nan" and turns 1e999 into infinity. With fewer
  // than three numbers the first is a level and not a face, so the answer is false.
  const char* p = line.c_str();
  double first = 0.0;
  for (int n = 0; n < 3; ++n) {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p)
      return false;
    if (n == 0)
      first = v;
    p = end;
  }
  return !std::isfinite(first);
}

// Hydrostatic numbers: a face (read as a number, truncated), the level and
// the specific weight; or the last two alone. A face that is not finite or
// truncates beyond the integer range is refused, never cast.
std::size_t ScanHydrostatic(const std::string& line, PreassureLT& l, int32_t number)
{
  l.Values.Resize(2, 0.0);
  if (FirstOfThreeNotFinite(line))
    NotRead("hydrostatic_loads", number);
  double v[3];
  std::size_t pos = 0;
  // Three numbers are tried before two, since the shorter form would also match a longer line and
  // take the face for the level. "1.9 2 10" gives face 1, level 2 and specific weight 10.
  if (ReadReals(line, pos, v, 3) == 3) {
    const double face = std::trunc(v[0]);
    // Written as a negated range so that a NaN, for which every comparison is false, is refused
    // too. 2147483647.9 truncates to 2147483647 and passes; 2147483648 does not.
    if (!(face >= INT32_MIN && face <= INT32_MAX))
      NotRead("hydrostatic_loads", number);
    l.FaceNumber = static_cast<int32_t>(face);
    l.Values[0] = v[1];
    l.Values[1] = v[2];
    return pos;
  }
  // The second try starts over at the beginning of the line. FaceNumber keeps its default of -1 in
  // this form.
  pos = 0;
  if (ReadReals(line, pos, v, 2) != 2)
    NotRead("hydrostatic_loads", number);
  l.Values[0] = v[0];
  l.Values[1] = v[1];
  return pos;
}

// The line's numbers by kind and element type; the position behind them.
std::size_t ReadNumbers(PreassureLT& l, int32_t number, const std::string& line, int32_t elemType)
{
  const bool solid = IsSolid(elemType);
  if (l.Kind == PreassureLT::Hydrostatic)
    return ScanHydrostatic(line, l, number);
  std::size_t end = NoValues;
  if (l.Kind == PreassureLT::TriangularGlobal || l.Kind == PreassureLT::TriangularFace) {
    const bool faceKind = l.Kind == PreassureLT::TriangularFace;
    if (faceKind && elemType == Linear)
      FatalMessage("error: applying a triangular shell load to a beam element. ElemNum=", number, "\n");
    l.Values.Resize(12, 0.0);
    // A triangular load on a solid face needs both points, like the global
    // one: a face and twelve numbers.
    const char* what = faceKind ? "triangular_face_loads" : "triangular_global_loads";
    // Solids must give the face for both triangular kinds, and have no second form to fall back
    // on.
    if (solid || faceKind)
      end = ScanValues(line, true, 12, l, what, number);
    // Reached directly by a global triangular load on a beam or shell, and by a face load whose
    // line did not fit the form with an edge.
    if (end == NoValues && !solid)
      end = ScanValues(line, false, 12, l, what, number);
    if (end == NoValues)
      NotRead(what, number);
    return end;
  }
  if (l.Kind == PreassureLT::Face && elemType == Linear)
    FatalMessage("error: applying a shell load to a beam element. ElemNum=", number, "\n");
  // Solids carry three force components; beams and shells carry three forces and three moments.
  // Entries the line does not give stay zero.
  l.Values.Resize(solid ? 3 : 6, 0.0);
  const char* what = "preassure_loads";
  if (solid)
    end = ScanValues(line, true, 3, l, what, number);
  else if (l.Kind == PreassureLT::Local)
    end = ScanValues(line, false, 4, l, what, number);
  else if (l.Kind == PreassureLT::Face)
    end = ScanValues(line, true, 3, l, what, number);
  // The fallback to three plain numbers. For a shell face load "2 0.25 -1.0" the edge form takes 2
  // as the edge and then lacks a value, so here 2 becomes the first component. A local load comes
  // here when its fourth number is absent.
  if (end == NoValues && !solid)
    end = ScanValues(line, false, 3, l, what, number);
  if (end == NoValues)
    NotRead(what, number);
  return end;
}

// Checks that the face or edge exists and that a load needing a face on a
// solid has one.
void CheckFace(const PreassureLT& l, int32_t number, int32_t elemType)
{
  // -1 stands for the whole element and is let through; any other negative number is refused. A
  // triangle accepts 0 to 2.
  if (l.FaceNumber != -1 && (l.FaceNumber < 0 || l.FaceNumber >= FaceCount(elemType)))
    FatalMessage("error: load on element ", number, " gives face ", l.FaceNumber,
                 ", which the element does not have\n");
  if (IsSolid(elemType) && l.FaceNumber == -1 &&
      (l.Kind == PreassureLT::Local || l.Kind == PreassureLT::GlobalProjected || l.Kind == PreassureLT::Hydrostatic))
    FatalMessage("error: load on element ", number,
                 " of a solid needs a face: without one the load has no axes and no normal\n");
}

// The option keys behind the numbers of a line.
struct LoadKeys {
  // Tells absent angles from angles given as zero: any Euler key triggers the rotation step, which
  // refuses kinds that cannot be rotated.
  bool hasEuler = false;
  double euler[3] = {0.0, 0.0, 0.0};
  // Borrowed from the project; null means the project's own load units apply.
  const UnitSystem* units = nullptr;
  bool hasFunction = false;
};

// With keys null, only the name is stored, as for self-weight and temperature loads. A key without
// a value is fatal in either case, even if the key is otherwise ignored.
void ReadKeys(LoadType& l, const std::string& line, std::size_t start, const Project& project, int32_t number,
              const char* missing, LoadKeys* keys)
{
  KeyValueScanner scan(line, start);
  std::string key, value;
  // Null for loads without a time function; the function keys are then skipped.
  TimeFunction* f = l.Function.get();
  const int harmonic = f ? f->FunctionType == 0 : 0;
  while (scan.Next(key, value)) {
    if (value.empty())
      FatalMessage("Not reading correctly the ", missing, ". ElemNum=", number, "\n");
    if (StartsNoCase(key, "name")) {
      l.HasName = true;
      l.Name = value;
    }
    if (!keys)
      continue;
    // Converted for every key, but used only by the numeric ones; text that is no number gives 0.
    const double real = std::strtod(value.c_str(), nullptr);
    if (StartsNoCase(key, "Euler")) {
      // The character after "Euler" picks the angle: '1' to '3' map to euler[0] to euler[2]. A
      // bare "Euler" yields '\0' and is refused.
      const char c = key.size() > 5 ? key[5] : '\0';
      if (c < '1' || c > '3')
        FatalMessage("error: Euler angles must be: Euler1,Euler2 or Euler3\n");
      keys->hasEuler = true;
      keys->euler[c - '1'] = real;
    } else if (StartsNoCase(key, "units")) {
      keys->units = &project.units.GiveUnits(value);
    } else if (!f) {
      continue;
    } else if (StartsNoCase(key, "function")) {
      keys->hasFunction = true;
      // Any other word leaves FunctionType as it was.
      if (EqualNoCase(value, "Armonic"))
        f->FunctionType = 0;
      else if (EqualNoCase(value, "Table"))
        f->FunctionType = 1;
    } else if (harmonic) {
      // A field not named on the line keeps the value Function already holds, so values set before
      // this call survive.
      if (StartsNoCase(key, "freq"))
        f->Frequency = real;
      else if (StartsNoCase(key, "phi"))
        f->Phase = real;
      else if (StartsNoCase(key, "ti"))
        f->StartTime = real;
      else if (StartsNoCase(key, "tf"))
        f->EndTime = real;
    } else if (StartsNoCase(key, "tablename")) {
      f->TableName = value;
    } else if (EqualNoCase(key, "tablenum")) {
      f->TableNumber = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
    }
  }
}

void Rotate(const Matriu& R, ReaVec& v, int32_t first)
{
  // The old components are copied first because the loop overwrites them. R counts from 1 and v
  // from 0. The product takes components along the rotated axes to global ones: (1, 0, 0) becomes
  // the first column of R.
  const double x = v[first], y = v[first + 1], z = v[first + 2];
  for (int32_t i = 0; i < 3; ++i)
    v[first + i] = R(i + 1, 1) * x + R(i + 1, 2) * y + R(i + 1, 3) * z;
}

}  // namespace

// Next is a raw pointer and is not followed here, so deleting a head alone does not free the rest;
// DeleteLoadChain does that.
LoadType::~LoadType() = default;

int LoadType::GiveInitialDeformation(const Elem&, std::vector<ReaVec>&) const
{
  return 0;
}

void PreassureLT::ReadYourLoad(int32_t number, int32_t, const std::string& line, const Project& project,
                               int32_t elemType, const Material* material)
{
  // Relies on the element type codes running from Linear up to Hexahedra.
  if (elemType < Linear || elemType > Hexahedra)
    FatalMessage("error: Unknown elem type in PreassureLT::ReadYourLoad\n");
  const std::size_t end = ReadNumbers(*this, number, line, elemType);
  CheckFace(*this, number, elemType);
  // On a shell edge the pressure acts over the thickness, so the specific weight is multiplied by
  // it to give a load per length of edge. Shell loads without an edge need no material here.
  if (Kind == Hydrostatic && IsShell(elemType) && FaceNumber >= 0) {
    if (!material)
      FatalMessage("error: Material in element: ", number, " doesn't exist\n");
    Values[1] *= material->GiveShellThickness();
  }

  LoadKeys keys;
  ReadKeys(*this, line, end, project, number, "preassure_loads", &keys);

  if (keys.hasEuler) {
    Matriu R;
    EulerAnglesToMatrix(keys.euler, R);
    // Only the two force vectors, entries 0 to 5, are turned. The two points in entries 6 to 11
    // stay in the coordinates they were given in.
    if (Kind == TriangularGlobal || Kind == TriangularFace) {
      Rotate(R, Values, 0);
      Rotate(R, Values, 3);
    } else if (Kind == Face) {
      Rotate(R, Values, 0);
      // Does nothing on a solid, whose Values ends at 3.
      for (int32_t i = 3; i < Values.Length(); ++i)
        Values[i] = 0.0;
    } else {
      FatalMessage("error in PreassureLT::ReadYourLoad");
    }
  }

  const Units& u = project.units;
  // Factors from load units to result units. From kN and m to N and mm, f is 1000 and l is 1000.
  const double f = (keys.units ? keys.units->ForceFactor : u.LoadForceFactor) / u.ResForceFactor;
  const double l = (keys.units ? keys.units->LengthFactor : u.LoadLengthFactor) / u.ResLengthFactor;
  // Beam and shell edge loads are forces per length, the rest per area. With f and l both 1000, 1
  // kN/m becomes 1 N/mm and 1 kN/m2 becomes 0.001 N/mm2.
  const bool perLength = elemType == Linear || (IsShell(elemType) && FaceNumber >= 0);
  const double s = perLength ? f / l : f / (l * l);
  if (Kind == Hydrostatic) {
    // The level is a length and the specific weight a force per volume: with f and l both 1000, a
    // level of 2 becomes 2000 and a weight is scaled by 1e-6.
    Values[0] *= l;
    Values[1] *= f / (l * l * l);
  } else if (Kind == TriangularGlobal || Kind == TriangularFace) {
    // The first six entries are forces per length or area, the last six point coordinates.
    for (int32_t i = 0; i < 12; ++i)
      Values[i] *= i < 6 ? s : l;
  } else {
    // A moment per length is force times length over length, so the lengths cancel and only the
    // force ratio remains: 4 becomes 4000 with f at 1000.
    for (int32_t i = 0; i < Values.Length(); ++i)
      Values[i] *= i < 3 ? s : f;
  }
}

void SelfWeightLT::ReadYourLoad(int32_t number, int32_t problemType, const std::string& line, const Project& project,
                                int32_t elemType, const Material* material)
{
  // Stays zero without a material or for another element type, so the check below stops both.
  double w = 0.0;
  if (material) {
    if (elemType == Linear)
      w = material->GiveBeamWeight();
    else if (IsShell(elemType))
      w = material->GiveShellWeight();
    else if (IsSolid(elemType))
      w = material->GiveSpecificWeight();
  }
  if (w < Tiny)
    FatalMessage("error: Self weight load has been applied to element ", number,
                 " and self weight property is zero for this element.\n");
  if (Gravity.Norm() < Tiny)
    FatalMessage("error: Self weight load has been applied to element ", number,
                 " and gravity direction is set to NULL.\n");
  // Only the components along x and y are tested; a z component of either sign passes.
  if (problemType == problem::Plates && (std::fabs(Gravity[0]) >= Tiny || std::fabs(Gravity[1]) >= Tiny))
    FatalMessage("error: In a plates problem, gravity direction must be in Z axe direction\n");
  // The line holds no numbers, so keys are read from its start.
  ReadKeys(*this, line, 0, project, number, "self_weight_loads", nullptr);
  Values.Resize(IsSolid(elemType) ? 3 : 6, 0.0);
  Values = 0.0;
  // Gravity is not normalised here, so its length scales the load directly. A beam weight of 392.5
  // with gravity (0, 0, -1) gives (0, 0, -392.5) and zero moments.
  for (int32_t i = 0; i < 3; ++i)
    Values[i] = w * Gravity[i];
}

void TemperatureLT::ReadYourLoad(int32_t number, int32_t, const std::string& line, const Project& project, int32_t,
                                 const Material*)
{
  // Stays 0 for a load of the flow solver, which has no numbers, so its keys are read from the
  // start of the line.
  int end = 0;
  if (!FromFluvane) {
    // %n stores the characters read so far and is not counted in the result, so two is full
    // success.
    if (std::sscanf(line.c_str(), "%lf%lf%n", &Value1, &Value2, &end) < 2)
      FatalMessage("Not reading correctly temperature_loads. ElemNum=", number, "\n");
  }
  ReadKeys(*this, line, static_cast<std::size_t>(end), project, number,
           FromFluvane ? "fluvane_temperature_loads" : "temperature_loads", nullptr);
}

std::unique_ptr<LoadType> NewElementLoad(int index, const ReaVec3& gravity)
{
  // Indexed by keyword row. The -1 entries only hold the places of rows 4 to 6, which the switch
  // handles before the table is used.
  static constexpr int32_t kinds[] = {PreassureLT::Global,
                                      PreassureLT::GlobalProjected,
                                      PreassureLT::Local,
                                      PreassureLT::Face,
                                      -1,
                                      -1,
                                      -1,
                                      PreassureLT::Hydrostatic,
                                      PreassureLT::TriangularGlobal,
                                      PreassureLT::TriangularFace};
  switch (index) {
    case 4:
      return std::make_unique<SelfWeightLT>(gravity);
    case 5:
      return std::make_unique<TemperatureLT>(false);
    case 6:
      return std::make_unique<TemperatureLT>(true);
    default:
      // Takes in the -1 of an unknown keyword, so a lookup result can be passed on unchecked and
      // gives null.
      if (index < 0 || index > 9)
        return nullptr;
      return std::make_unique<PreassureLT>(kinds[index], gravity);
  }
}

// Function is left null; the caller has to set it before ReadYourLoad, or the function keys on the
// line are skipped.
std::unique_ptr<LoadType> NewDynamicLoad(int index, const ReaVec3& gravity)
{
  // The third keyword is a face load, as its table row says.
  static constexpr int32_t kinds[] = {PreassureLT::Global, PreassureLT::Local, PreassureLT::Face};
  if (index < 0 || index > 2)
    return nullptr;
  return std::make_unique<PreassureLT>(kinds[index], gravity);
}

int ElementLoadIndex(const std::string& keyword)
{
  return IndexIn(keyword, StaticKeywords);
}

int DynamicLoadIndex(const std::string& keyword)
{
  return IndexIn(keyword, DynamicKeywords);
}

void DeleteLoadChain(LoadType* first)
{
  while (first) {
    // Next is read before the delete, as the load is gone afterwards. A null first skips the loop,
    // and the virtual destructor frees the derived parts.
    LoadType* next = first->Next;
    first->Next = nullptr;
    delete first;
    first = next;
  }
}

}  // namespace strakon
