/*
 * Translates between the keywords of the data file and the integer codes the solver works with,
 * and holds the facts tied to those codes, such as magnitudes and node counts. Most lookups search
 * a constant table by name and use the row's position as the code, so the order of the rows is
 * part of the meaning. The writers go the other way and index a table by code after a range check.
 * An unknown name is fatal in most readers; the few exceptions return a neutral value.
 * TimeIntegrate stands apart and computes one time step for a given scheme code.
 */
#include "fluvane/input/keywords.h"

#include <iterator>

#include "fluvane/input/number.h"
#include "fluvane/input/units.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

// The code of an unknown is its row position plus 1, so VelocityX, in the first row, is 1. k is
// the magnitude its values are converted with.
struct UnkRow {
  const char* name;
  int k;
};

// Unknown types in code order with their magnitudes.
constexpr UnkRow kUnknowns[] = {
    {"VelocityX", magnitude::Velocity},
    {"VelocityY", magnitude::Velocity},
    {"VelocityZ", magnitude::Velocity},
    {"Pressure", magnitude::Dynamic_Pressure},
    {"Temperature", magnitude::Temperature},
    {"Pseudoconcentration", magnitude::Undimensional},
    {"EddyKineticEnergy", magnitude::Energy_per_Mass},
    {"EddyEpsilon", magnitude::Eddy_Epsilon},
    {"EddyOmega", magnitude::Eddy_Omega},
    {"EddyKtau", magnitude::Eddy_Kt},
    {"KineticEnergy", magnitude::Energy_per_Mass},
    {"EddyViscosity", magnitude::KinematicViscosity},
    {"WaveElevation", magnitude::Length},
    {"AccelerationX", magnitude::Acceleration},
    {"AccelerationY", magnitude::Acceleration},
    {"AccelerationZ", magnitude::Acceleration},
    {"HeatSource", magnitude::PotencyPerVolume},
    {"Viscosity", magnitude::Viscosity},
    {"TurbulenceLevel", magnitude::Undimensional},
    {"EddyLength", magnitude::Length},
    {"Density", magnitude::Density},
    {"Compressibility", magnitude::Compressibility},
    {"SpecificHeat", magnitude::SpecificHeat},
    {"Conductivity", magnitude::HeatConductivity},
    {"Floatability", magnitude::Undimensional},
    {"HeatFlux", magnitude::PotencyPerArea},
    {"FluidUserDefined1", magnitude::Undimensional},
    {"FluidUserDefined2", magnitude::Undimensional},
    {"FluidUserDefined3", magnitude::Undimensional},
    {"SolidUserDefined1", magnitude::Undimensional},
    {"SolidUserDefined2", magnitude::Undimensional},
    {"SolidUserDefined3", magnitude::Undimensional},
    {"MeshDeformationX", magnitude::Length},
    {"MeshDeformationY", magnitude::Length},
    {"MeshDeformationZ", magnitude::Length},
    {"HeatSourceReaction", magnitude::HeatReaction},
    {"HeatFluxReaction", magnitude::HeatFluxReaction},
    {"ConductivityXX", magnitude::HeatConductivity},
    {"ConductivityXY", magnitude::HeatConductivity},
    {"ConductivityYY", magnitude::HeatConductivity},
    {"ConductivityXZ", magnitude::HeatConductivity},
    {"ConductivityYZ", magnitude::HeatConductivity},
    {"ConductivityZZ", magnitude::HeatConductivity},
    {"SolidDensity", magnitude::Density},
    {"MechanicalStrain", magnitude::Undimensional},
};
// Codes start at 1, hence one row fewer than Count. This catches a missing or extra row, but not
// two rows that changed places.
static_assert(std::size(kUnknowns) == unknown::Count - 1);

// The position is the element type code, shared with kLinearNodes and the type column of kKinds:
// Triangle is 2, has 3 linear nodes and appears in kKinds as type 2.
constexpr const char* kElmTypes[] = {"Punctual",   "Linear",    "Triangle", "Quadrilateral",
                                     "Tetrahedra", "Hexahedra", "Prisma"};
constexpr int kLinearNodes[] = {0, 2, 3, 4, 4, 8, 6};

// The row position is the element kind. type and nnode together identify a row, and
// GiveElementKind searches for that pair.
struct KindRow {
  const char* name;
  int type, nnode, order, quadratic;
};
// Kind checks against the last position, 16, as a literal, so a row added here needs that limit
// raised too.
constexpr KindRow kKinds[] = {
    {"NoNe", 0, 0, 0, 0},
    {"Linear 2 Nodes", 1, 2, 1, 0},
    {"Linear 3 Nodes", 1, 3, 2, 1},
    {"Triangle 3 Nodes", 2, 3, 1, 0},
    {"Triangle 6 Nodes", 2, 6, 2, 1},
    {"Quadrilateral 4 Nodes", 3, 4, 1, 0},
    {"Quadrilateral 8 Nodes", 3, 8, 2, 1},
    {"Quadrilateral 9 Nodes", 3, 9, 2, 1},
    {"Tetrahedra 4 Nodes", 4, 4, 1, 0},
    {"Tetrahedra 5 Nodes", 4, 5, 1, 0},
    {"Tetrahedra 10 Nodes", 4, 10, 2, 1},
    {"Tetrahedra 11 Nodes", 4, 11, 2, 1},
    {"Hexahedra 8 Nodes", 5, 8, 1, 0},
    {"Hexahedra 9 Nodes", 5, 9, 1, 0},
    {"Hexahedra 20 Nodes", 5, 20, 2, 1},
    {"Hexahedra 27 Nodes", 5, 27, 3, 1},
    {"Prisma 6 Nodes", 6, 6, 1, 0},
};

// name is the keyword matched in the input, display the text written out.
struct SchemeRow {
  const char* name;
  const char* display;
};
constexpr SchemeRow kSchemes[] = {
    {"Forward_Euler", "Forward Euler"},
    {"Backward_Euler", "Backward Euler"},
    {"Crank_Nicolson", "Crank Nicolson"},
    {"Stabilised_FIC", "Stabilised FIC"},
    {"Adams_Bashforth_2", "Adams Bashforth order 2"},
    {"Adams_Bashforth_3", "Adams Bashforth order 3"},
    {"Adams_Moulton_3", "Adams Moulton order 3"},
};
// Ties the number of rows to the last scheme code. The order must follow the codes as well, since
// GiveTimeScheme returns the position.
static_assert(sizeof kSchemes / sizeof kSchemes[0] == timescheme::AdamsMoulton3 + 1);

// The position is the tool code, from 0 for Check_Units to 9 for Convert_Units. A tool inserted in
// the middle would shift the codes after it.
constexpr const char* kTools[] = {"Check_Units", "Check_Function", "Sink_and_Trim",   "Interpolate_Rst",
                                  "Create_Rst",  "Write_Mesh",     "Write_BoundMesh", "Write_Average",
                                  "TCL_Script",  "Convert_Units"};

// Index of name in a table of names, or -1.
template <class Table, class Name>
int Find(const Table& table, const std::string& name, Name nameOf)
{
  // The first match wins. nameOf picks the name out of a row, so the same search serves tables of
  // structs and of plain strings.
  for (std::size_t i = 0; i < std::size(table); ++i)
    if (SameWord(nameOf(table[i]), name))
      return static_cast<int>(i);
  return -1;
}

// The nameOf for tables whose entries are the names themselves.
const char* Itself(const char* s)
{
  return s;
}

// Guards the indexing of the seven-entry type tables, so the limit has to follow their size.
void CheckElmType(int type)
{
  if (type < 0 || type > 6)
    FatalError("Element not implemented");
}

// Range check and lookup for the functions that take a kind; what opens the report and tells which
// of them was asked.
const KindRow& Kind(int kind, const char* what)
{
  if (kind < 0 || kind > 16)
    FatalError(what, kind, " not implemented");
  return kKinds[kind];
}

}  // namespace

int GiveUnkType(const std::string& name)
{
  const int i = Find(kUnknowns, name, [](const UnkRow& r) { return r.name; });
  if (i < 0)
    FatalError("Function Type ", name, " undefined");
  // Find counts from 0 and the codes from 1: "Pressure" is found at 3 and gives 4.
  return i + 1;
}

// A code outside the table is not an error here and counts as undimensional.
int GiveUnkMagnitude(int unkType)
{
  if (unkType < 1 || unkType > static_cast<int>(std::size(kUnknowns)))
    return magnitude::Undimensional;
  return kUnknowns[unkType - 1].k;
}

// The three velocity components share index 1. The indices are neither consecutive nor in code
// order, and a type without a case is fatal even if kUnknowns lists it.
int GiveUnkIndex(int unkType)
{
  switch (unkType) {
    case unknown::VelocityX:
    case unknown::VelocityY:
    case unknown::VelocityZ:
      return 1;
    case unknown::Pressure:
      return 2;
    case unknown::Temperature:
      return 3;
    case unknown::Pseudoconcentration:
      return 5;
    case unknown::EddyKineticEnergy:
      return 22;
    case unknown::EddyEpsilon:
      return 12;
    default:
      FatalError(unkType, " is not an UnkType");
  }
}

int GiveElmType(const std::string& name)
{
  const int i = Find(kElmTypes, name, Itself);
  if (i < 0)
    FatalError(name, " is not an ElmType");
  return i;
}

std::ostream& WriteElmType(std::ostream& stream, int type)
{
  CheckElmType(type);
  // Type 0 is read as "Punctual" but written as "NoNe", the name kind 0 has in kKinds.
  return stream << (type == 0 ? "NoNe" : kElmTypes[type]);
}

int GiveLinearNodes(int type)
{
  CheckElmType(type);
  return kLinearNodes[type];
}

// Type 0 gives kind 0 whatever the node count. Otherwise the pair must match a row: type 3 with 8
// nodes is kind 6, while type 3 with 5 nodes is fatal.
int GiveElementKind(int type, int nnode)
{
  CheckElmType(type);
  if (type == 0)
    return 0;
  for (int kind = 1; kind < static_cast<int>(std::size(kKinds)); ++kind)
    if (kKinds[kind].type == type && kKinds[kind].nnode == nnode)
      return kind;
  FatalError("Element Type ", kElmTypes[type], " with ", nnode, " nodes not implemented");
}

std::ostream& WriteElementKind(std::ostream& stream, int kind)
{
  return stream << Kind(kind, "Element ").name;
}

int GiveElementOrder(int kind)
{
  return Kind(kind, "Element Order ").order;
}

int IsQuadratic(int kind)
{
  return Kind(kind, "Element Order ").quadratic;
}

// A type out of range writes nothing and does not end the run, unlike in WriteElmType.
std::ostream& WriteAnalysisType(std::ostream& stream, int type)
{
  static constexpr const char* kNames[] = {"OneDim", "PlaneStress", "PlaneStrain", "Axisymmetric", "ThreeDim"};
  if (type >= 0 && type < 5)
    stream << kNames[type];
  return stream;
}

std::ostream& WriteDimension(std::ostream& stream, int dimension)
{
  static constexpr const char* kNames[] = {"NoD", "OneD", "TwoD", "ThreeD"};
  if (dimension >= 0 && dimension < 4)
    stream << kNames[dimension];
  return stream;
}

int GiveTimeScheme(const std::string& name)
{
  const int i = Find(kSchemes, name, [](const SchemeRow& r) { return r.name; });
  if (i < 0)
    FatalError("Integration type ", name, " not implemented");
  return i;
}

std::ostream& WriteTimeScheme(std::ostream& stream, int scheme)
{
  if (scheme < timescheme::ForwardEuler || scheme > timescheme::AdamsMoulton3)
    FatalError("Integration type ", scheme, " not implemented");
  return stream << kSchemes[scheme].display;
}

// Advances y over one step dt. r is the rate at the current step, rNext at the new one, rPrev and
// rPrev2 one and two steps back. Backward Euler, Crank-Nicolson and Adams-Moulton use rNext, so
// the caller needs a value for it beforehand.
double TimeIntegrate(int scheme, double dt, double yPrev, double y, double rPrev2, double rPrev, double r, double rNext)
{
  constexpr double k4_3 = 4.0 / 3.0, k1_3 = 1.0 / 3.0, k2_3 = 2.0 / 3.0, k1_12 = 1.0 / 12.0;
  switch (scheme) {
    case timescheme::ForwardEuler:
      return y + dt * r;
    case timescheme::BackwardEuler:
      return y + dt * rNext;
    case timescheme::CrankNicolson:
      return y + dt * (rNext + r) * 0.5;
    case timescheme::StabilisedFic:
      return k4_3 * y - k1_3 * yPrev + k2_3 * r;
    // With y = 1, dt = 0.1, r = 2 and rPrev = 1 this gives 1 + 0.1 * (6 - 1) * 0.5 = 1.25.
    case timescheme::AdamsBashforth2:
      return y + dt * (3.0 * r - rPrev) * 0.5;
    // The weights 23 - 16 + 5 add up to 12, as do 8 + 5 - 1 in the next case, so with the factor
    // 1/12 a constant rate advances y by exactly dt * r.
    case timescheme::AdamsBashforth3:
      return y + dt * (23.0 * r - 16.0 * rPrev + 5.0 * rPrev2) * k1_12;
    case timescheme::AdamsMoulton3:
      return y + dt * (8.0 * r + 5.0 * rNext - rPrev) * k1_12;
    default:
      FatalError("Integration type ", scheme, " not implemented");
  }
}

int GiveToolType(const std::string& name)
{
  const int i = Find(kTools, name, Itself);
  if (i < 0)
    FatalError("Tool type ", name, " not implemented");
  return i;
}

// Speed is 1, Time 2 and Both their sum, 3. Any other name gives 0 instead of a fatal report.
int GiveStartUpControl(const std::string& name)
{
  if (SameWord(name, "Time"))
    return 2;
  if (SameWord(name, "Speed"))
    return 1;
  if (SameWord(name, "Both"))
    return 3;
  return 0;
}

int IsSpeedStartUp(int control)
{
  return control == 1 || control == 3 ? 1 : 0;
}

int GiveBackgroundMeshType(const std::string& name)
{
  // The codes are stored with the names because they have a gap: Residual is 5 at position 3, so
  // the position cannot serve as the code.
  static constexpr struct {
    const char* name;
    int type;
  } kTypes[] = {{"None", 0}, {"Distance", 1}, {"Velocity", 2}, {"Residual", 5}};
  for (const auto& t : kTypes)
    if (SameWord(name, t.name))
      return t.type;
  FatalError("Background mesh type ", name, " not implemented");
}

std::ostream& WriteBackgroundMeshType(std::ostream& stream, int type)
{
  static constexpr const char* kNames[] = {"None background mesh", "Distance background mesh",
                                           "Velocity background mesh"};
  // Texts exist for codes 0 to 2; any other code is fatal.
  if (type < 0 || type > 2)
    FatalError("Background mesh type ", type, " not implemented");
  return stream << kNames[type];
}

}  // namespace fluvane
