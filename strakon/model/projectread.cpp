/*
 * Reads a model from the text input into the Project and checks it. Read takes the problem type
 * from the header, then goes on word by word, handing the stream to the method for an analysis
 * type, a mesh, an option or a block. The order of the input matters: a mesh is read with the
 * units and flags set so far, and rotules are looked up in the meshes already there. CheckModel
 * comes last, for the rules that need the whole model, and settles values left open until then.
 * Input that breaks a rule goes to FatalMessage, which ends the run.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "strakon/base/messages.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/detailedresults.h"
#include "strakon/model/constraintsread.h"
#include "strakon/model/elem.h"
#include "strakon/model/inputwords.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

constexpr int32_t ListChunk = 100;
constexpr double Tiny = 1e-15;

// Drops blanks, ":", "=" and line ends; a "#" is dropped and ends the skip.
void SkipBeforeValueWord(std::istream& is)
{
  // Peeking first leaves the first character of the value word in the stream, so the ReadWord that
  // follows gets the word whole.
  for (int c = is.peek(); c != std::char_traits<char>::eof(); c = is.peek()) {
    if (c == '#') {
      is.get();
      return;
    }
    if (c != ' ' && c != '\t' && c != ':' && c != '=' && c != '\n' && c != '\r')
      return;
    is.get();
  }
}

// Cuts separators at the front only: "=:0.5" gives "0.5", and a string of nothing but separators
// gives an empty one, which tells OptionValue to read on.
std::string StripValue(const std::string& s)
{
  std::size_t start = s.find_first_not_of(" =:");
  return start == std::string::npos ? std::string() : s.substr(start);
}

// The value of an option: the rest of its word, else the next word that
// holds more than blanks, "=" and ":".
std::string OptionValue(std::istream& is, const std::string& word, const char* keyword)
{
  // "Solver=Sparse" yields "Sparse" from the word itself. For "DoSmoothing = 0.8" the rest is
  // empty, the next word "=" strips to nothing, and the loop goes on to "0.8". If the input ends
  // first, the value stays empty and the caller has to reject it.
  std::string value = StripValue(word.substr(std::strlen(keyword)));
  std::string next;
  while (value.empty() && ReadWord(is, next))
    value = StripValue(next);
  return value;
}

double ToReal(const std::string& s)
{
  return FiniteReal(s);
}

// Text without leading digits gives 0 and "12x" gives 12, so callers need a range check that
// refuses 0 where a number is required.
int32_t ToInt(const std::string& s)
{
  return static_cast<int32_t>(std::strtol(s.c_str(), nullptr, 10));
}

// Angles are in radians. The lower limit is Tiny rather than zero, so an angle of 0 is refused.
void CheckAngle(double angle, const char* message)
{
  if (angle < Tiny || angle > std::numbers::pi)
    FatalMessage(message);
}

struct ProblemTypeRow {
  const char* word;
  int32_t problemType;
  int32_t dofsPerNode;
  int32_t activeDofs;
};

// The two counts differ for the plane types and plates: Plane_stress keeps 6 degrees per node but
// has 2 active ones. ReadHeader compares whole words, so the order of the rows does not matter.
constexpr ProblemTypeRow ProblemTypes[] = {
    {"2d", problem::Frame2d, 3, 3},
    {"3d", problem::Space3d, 6, 6},
    {"Beams_and_shells", problem::Space3d, 6, 6},
    {"Plane_strain", problem::PlaneStrain, 6, 2},
    {"Plane_stress", problem::PlaneStress, 6, 2},
    {"Plates", problem::Plates, 6, 3},
};

}  // namespace

bool Project::Read(std::istream& is)
{
  ReadHeader(is);
  std::string word;
  // Options are tried before blocks, and they match by prefix. A new block whose name begins with
  // an option keyword would therefore be taken as that option and never reach ReadBlock.
  while (ReadWord(is, word)) {
    if (word[0] == '#')
      SkipLine(is);
    else if (EqualNoCase(word, "analysis_type"))
      ReadAnalysisType(is);
    else if (EqualNoCase(word, "mesh"))
      ReadMesh(is);
    else if (!ReadOption(is, word))
      ReadBlock(is, word);
  }
  CheckModel();
  // True when DoSmoothingMaterials was the last smoothing option read, since a later DoSmoothing
  // or NoDoSmoothing overwrites the 2. CheckModel changes Smoothing only when it is -1, so it
  // cannot disturb this answer.
  return Smoothing == 2;
}

void Project::ReadHeader(std::istream& is)
{
  FindWord(is, "problem");
  FindWord(is, "type");
  SkipBeforeValueWord(is);
  std::string word;
  ReadWord(is, word);
  // The word "reticulat" is an optional prefix: "reticulat 3d" is read the same as "3d".
  if (EqualNoCase(word, "reticulat"))
    ReadWord(is, word);
  for (const ProblemTypeRow& row : ProblemTypes) {
    if (EqualNoCase(word, row.word)) {
      ProblemType = row.problemType;
      DofsPerNode = row.dofsPerNode;
      NumActiveDofs = row.activeDofs;
      return;
    }
  }
  FatalMessage("Type of problem unknown. Options are: 2d, 3d, Beams_and_shells, Plane_strain, Plane_stress, Plates\n");
}

void Project::ReadAnalysisType(std::istream& is)
{
  SkipBeforeValueWord(is);
  std::string word;
  ReadWord(is, word);
  if (EqualNoCase(word, "Static")) {
    Dynamics = 0;
  } else if (EqualNoCase(word, "Dynamic")) {
    // Set before ReadDynamics is called, so that the project already counts as dynamic while its
    // parameters are read.
    Dynamics = 1;
    ReadDynamics(is);
  } else {
    FatalMessage("Type of problem unkonwn\n");
  }
}

void Project::ReadMesh(std::istream& is)
{
  if (NumMeshes == MaxMeshes)
    FatalMessage("error: maximum number of meshes is: ", MaxMeshes, "\n");
  const int index = NumMeshes++;
  // The first mesh starts with a node list of its own; later ones are built from the node list of
  // mesh 0. That is why code elsewhere looks nodes up in Meshes[0], while elements have to be
  // searched mesh by mesh.
  Meshes[index] =
      index == 0 ? std::make_unique<Mesh>(this, ListChunk) : std::make_unique<Mesh>(this, Meshes[0]->GiveNodes());
  Mesh* mesh = Meshes[index].get();
  // The units and UseDkt go in as they stand now. An option further down the input is not yet set
  // while this mesh is being read.
  mesh->Read(is, units, UseDkt);
  NumInputNodes = NumNodes = mesh->GiveNodes().Count();
  NumElems[index] = mesh->GiveElems().Count();
  // Solids replace the counts from the header, for example 6 and 6 for "3d", with 3 and 3. This
  // happens here so that blocks after the mesh are read with the new counts; CheckModel looks at
  // the problem type later.
  if (mesh->ElemType == Tetrahedra || mesh->ElemType == Hexahedra)
    DofsPerNode = NumActiveDofs = 3;
}

bool Project::ReadOption(std::istream& is, const std::string& word)
{
  struct FlagOption {
    const char* keyword;
    int32_t Project::*field;
    int32_t value;
  };
  // The first keyword that begins the word wins, so a longer keyword must stand before its own
  // prefix. With "MainStresses" first, "MainStressesNone" would store 1 instead of -1.
  // "DoSmoothingMaterials" likewise has to be caught here, before "DoSmoothing" in the second list
  // takes "Materials" for its angle.
  static constexpr FlagOption flags[] = {
      {"ConvertTo6Nodes", &Project::ConvertTo6Nodes, 1},
      {"UseDkt", &Project::UseDkt, 1},
      {"ConsiderPDelta", &Project::ConsiderPDelta, 1},
      {"MainStressesNone", &Project::MainStresses, -1},
      {"MainStresses", &Project::MainStresses, 1},
      {"MainAndLocalStresses", &Project::MainStresses, 2},
      {"GiveResultsStresses", &Project::GiveResultsStresses, 1},
      {"WriteAsciiResults", &Project::BinaryResults, 0},
      {"DoSmoothingMaterials", &Project::Smoothing, 2},
      {"NoDoSmoothing", &Project::Smoothing, 0},
  };
  for (const FlagOption& f : flags) {
    if (StartsNoCase(word, f.keyword)) {
      this->*f.field = f.value;
      return true;
    }
  }
  static constexpr const char* valueOptions[] = {
      "units_mesh",           "units_mat_and_load", "units_res", "OutputBeamsMaximums", "NumOfDivisions", "DoSmoothing",
      "NewPostProcessFormat", "CoplanarityAngle",   "Solver",    "GravityDirection",
  };
  // The keyword is passed on in the spelling of the table, not that of the input, so
  // ReadOptionValue can compare it exactly although the input may use any case.
  for (const char* keyword : valueOptions) {
    if (StartsNoCase(word, keyword)) {
      ReadOptionValue(is, keyword, OptionValue(is, word, keyword));
      return true;
    }
  }
  return false;
}

// Stores the value of one option. Values are mostly stored first and checked after, which is
// enough because a failed check ends the run. Solver and GravityDirection also read further words
// from the stream, so `value` is just their first argument.
void Project::ReadOptionValue(std::istream& is, const std::string& keyword, const std::string& value)
{
  if (keyword == "units_mesh") {
    // The value may name a unit or give a factor; a factor below Tiny is refused.
    units.MeshLengthFactor = units.GiveLengthUnit(value).LengthFactor;
    if (units.MeshLengthFactor < Tiny)
      FatalMessage("error: Units_mesh must be a positive number\n");
  } else if (keyword == "units_mat_and_load") {
    const UnitSystem& u = units.GiveUnits(value);
    units.LoadForceFactor = u.ForceFactor;
    units.LoadLengthFactor = u.LengthFactor;
    if (u.ForceFactor < Tiny || u.LengthFactor < Tiny)
      FatalMessage("error: units_mat_and_load must be two positive numbers\n");
  } else if (keyword == "units_res") {
    const UnitSystem& u = units.GiveUnits(value);
    units.ResForceFactor = u.ForceFactor;
    units.ResLengthFactor = u.LengthFactor;
    units.ResPressureFactor = u.PressureFactor;
    units.ResMassFactor = u.MassFactor;
    units.ResForceName = u.ForceName;
    units.ResLengthName = u.LengthName;
    units.ResPressureName = u.PressureName;
    units.ResMassName = u.MassName;
    if (u.ForceFactor < Tiny || u.LengthFactor < Tiny || u.PressureFactor < Tiny)
      FatalMessage("error: units_res must be two positive numbers and three names\n");
  } else if (keyword == "OutputBeamsMaximums") {
    if (StartsNoCase(value, "Automatic"))
      OutputBeamsMaximums = -1;
    else if (StartsNoCase(value, "Never"))
      OutputBeamsMaximums = 0;
    else if (StartsNoCase(value, "Always"))
      OutputBeamsMaximums = 1;
    else
      FatalMessage("error: OutputBeamsMaximums must be: Automatic, Never or Always\n");
  } else if (keyword == "NumOfDivisions") {
    // Every beam result is sampled at this many points plus one.
    constexpr long MaxDivisions = 10000;
    // The end pointer catches what strtol alone would let through: it equals the start for an
    // empty value and points at "x" for "12x". The upper limit is tested on the long, before the
    // cast, so a huge number cannot wrap to a small one in 32 bits.
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != '\0' || n > MaxDivisions)
      FatalMessage("error: NumOfDivisions must be a whole number from 1 to ", MaxDivisions, ", read '", value, "'\n");
    NumOfDivisions = static_cast<int32_t>(n);
    if (NumOfDivisions <= 0)
      FatalMessage("error: Number of divisions must be positive");
  } else if (keyword == "DoSmoothing") {
    // Replaces whatever an earlier smoothing option stored, so the last one in the input counts.
    Smoothing = 1;
    SmoothingAngle = ToReal(value);
    CheckAngle(SmoothingAngle, "error: DoSmoothing must have angle >0 and <PI rad\n");
  } else if (keyword == "CoplanarityAngle") {
    CoplanarityAngle = ToReal(value);
    CheckAngle(CoplanarityAngle, "error: CoplanarityAngle must have angle >0 and <PI rad\n");
  } else if (keyword == "Solver") {
    ReadSolver(is, value);
  } else if (keyword == "GravityDirection") {
    std::string y, z;
    ReadWord(is, y);
    ReadWord(is, z);
    // The first component came with the option and the other two are the next words.
    // "GravityDirection 0 0 -2" becomes (0, 0, -1).
    GravityDirection = ReaVec3(ToReal(value), ToReal(y), ToReal(z));
    const double length = GravityDirection.Norm();
    // A zero vector is kept as it is, because dividing by its length would give no valid
    // direction.
    if (length > Tiny)
      GravityDirection /= length;
  }
  // NewPostProcessFormat: its value has no further effect.
}

void Project::ReadSolver(std::istream& is, const std::string& value)
{
  // Matching is by prefix, so "SparseKelt" must stand before "Sparse", which would otherwise match
  // it too.
  static constexpr std::pair<const char*, int32_t> solvers[] = {{"Automatic", solver::Automatic},
                                                                {"SkyLine", solver::SkyLine},
                                                                {"SparseKelt", solver::SparseKelt},
                                                                {"Sparse", solver::Sparse},
                                                                {"Double", solver::Double}};
  const auto* it =
      std::find_if(std::begin(solvers), std::end(solvers), [&](const auto& s) { return StartsNoCase(value, s.first); });
  if (it == std::end(solvers))
    FatalMessage("error: type of solver must be: Automatic, SkyLine, SparseKelt or Sparse\n");
  SolverType = it->second;
  // The other solvers take no arguments. Returning here leaves the next words in the stream for
  // Read.
  if (SolverType != solver::Sparse && SolverType != solver::SparseKelt)
    return;
  std::string t1, t2, iterations;
  // The && stops at the first missing word, and `read` then fails the check below whatever the
  // numbers are. "0.001 0.01 500" passes; "0.5 0.1 500" fails because the first tolerance exceeds
  // the second; a third word without digits becomes 0 and fails the limit on iterations.
  const bool read = ReadWord(is, t1) && ReadWord(is, t2) && ReadWord(is, iterations);
  Tolerance1 = ToReal(t1);
  Tolerance2 = ToReal(t2);
  MaxIterations = ToInt(iterations);
  if (!read || !(Tolerance1 > 0.0 && Tolerance1 < 100.0) || !(Tolerance1 <= Tolerance2 && Tolerance2 < 2000.0) ||
      MaxIterations <= 10)
    FatalMessage(
        "Solver Sparse/SparseKelt need three aditional arguments:\n"
        "    Solver: Sparse/SparseKelt tolerance1 tolerance2 MaxIterations\n"
        "with 0.0<tolerance<100 and MaxIterations>10 and\n"
        " tolerance1<=tolerance2<2000\n");
}

void Project::ReadBlock(std::istream& is, const std::string& word)
{
  if (EqualNoCase(word, "units_names")) {
    units.ReadUnitsNames(is);
  } else if (EqualNoCase(word, "detailed_results")) {
    // Created at the first block and kept, so several detailed_results blocks are read into the
    // same object.
    if (!DetailedResults)
      DetailedResults = std::make_unique<DetailedResultsNodes>();
    DetailedResults->Read(is);
  } else if (EqualNoCase(word, "table")) {
    Tables.ReadUserTable(is);
  } else if (EqualNoCase(word, "constraints")) {
    ReadConstraints(*this, is);
  } else if (EqualNoCase(word, "elem_constraints")) {
    ReadElemConstraints(*this, is);
  } else if (EqualNoCase(word, "rotules")) {
    ReadNodeRotules(is);
  } else if (EqualNoCase(word, "elem_rotules")) {
    // Needs the meshes that hold the elements to come earlier in the input, as an element not
    // found in them ends the run.
    Rotules.ReadElemRotules(is, NumMeshes, Meshes.data());
  } else if (EqualNoCase(word, "materials")) {
    ReadMaterials(is);
  } else if (EqualNoCase(word, "nodal_point_mass")) {
    ReadNodalMasses(*this, is);
  } else if (EqualNoCase(word, "element_mass")) {
    ReadElementMasses(*this, is);
  } else if (EqualNoCase(word, "nodal_point_loads")) {
    ReadNodalLoads(is);
  } else if (EqualNoCase(word, "combined_load_cases")) {
    CombinedLoadCases.Read(is, IsSpectrumAnalysis());
  } else if (EqualNoCase(word, "static_load") || EqualNoCase(word, "dynamic_loads")) {
    // These two words wrap an inner block named by the next word. Nodal loads have one reader for
    // each kind, and an inner name that does not fit its wrapper goes to ReadElementLoads.
    // SkipToEndOfBlock then moves past the end of the wrapper, so Read does not meet its remaining
    // words.
    const bool dynamic = EqualNoCase(word, "dynamic_loads");
    std::string inner;
    ReadWord(is, inner);
    if (!dynamic && EqualNoCase(inner, "nodal_point_loads"))
      ReadNodalLoads(is);
    else if (dynamic && EqualNoCase(inner, "dynamics_nodal_point_loads"))
      ReadDynamicNodalLoads(is);
    else
      ReadElementLoads(is, inner, dynamic);
    SkipToEndOfBlock(is);
  } else {
    // The fallback for a word that matched nothing above: it is handed on as the name of a static
    // element load.
    ReadElementLoads(is, word, false);
  }
}

void Project::ReadNodeRotules(std::istream& is)
{
  if (NumMeshes > 0) {
    Rotules.ReadNodeRotules(is, *Meshes[0]);
    return;
  }
  // Before any mesh every node is unknown.
  const Mesh none(this, ListChunk);
  // With the empty mesh, a block without lines still passes, while its first numbered line ends
  // the run with the message about an unknown node.
  Rotules.ReadNodeRotules(is, none);
}

void Project::ReadMaterials(std::istream& is)
{
  for (;;) {
    SkipSeparators(is);
    auto material = std::make_unique<Material>();
    if (!material->ReadFromStream(is, units))
      break;
    // Taken out before the call, because the order in which arguments are evaluated is not fixed:
    // material->Number beside std::move could read a pointer already emptied.
    const int32_t number = material->Number;
    Materials.Put(number, std::move(material));
  }
  SkipToEndOfBlock(is);
}

// Runs after all input is read, so blocks may come in an order that would not allow these checks
// earlier. Besides checking, it sets the solid degrees of freedom, joins materials to elements and
// replaces an undecided Smoothing.
void Project::CheckModel()
{
  if (NumMeshes == 0)
    FatalMessage("error: it is necessary at least one mesh\n");
  // Next leaves the number of the found element in the cursor, and that number must be free in all
  // earlier meshes. Comparing with earlier meshes alone tests each pair once: element 7 in meshes
  // 0 and 2 is found when i is 2 and j is 0.
  for (int i = 1; i < NumMeshes; ++i) {
    int32_t cursor = 0;
    while (Meshes[i]->GiveElems().Next(cursor)) {
      for (int j = 0; j < i; ++j) {
        if (!Meshes[j]->GiveElems().IsFree(cursor))
          FatalMessage("error: All elements must have different number. Check elm num: ", cursor, "\n");
      }
    }
  }
  if (MainStresses == 1 && GiveResultsStresses)
    FatalMessage(
        "Error: In order to output Stresses in shells, it is necessary to change 'Shell Res axes' to "
        "'none', 'both' or 'Local axes'\n");
  bool solids = false;
  bool beams = false;
  for (int i = 0; i < NumMeshes; ++i) {
    const Mesh& mesh = *Meshes[i];
    // A null pointer means that the node count suits the element type; otherwise the text is the
    // error itself.
    if (const char* message = InvalidNnodeMessage(mesh.ElemType, mesh.Nnode))
      FatalMessage(message);
    solids = solids || mesh.ElemType == Tetrahedra || mesh.ElemType == Hexahedra;
    beams = beams || mesh.ElemType == Linear;
  }
  if (solids) {
    if (ProblemType != problem::Space3d)
      FatalMessage("error: Element tetrahedra or hexahedra cannot be used in a plane problem\n");
    DofsPerNode = 3;
    // A Smoothing of -1 means not yet decided. Models with solids turn it into 1 here and the
    // others into 0 at the end, while an explicit choice of 0, 1 or 2 stays.
    if (Smoothing == -1)
      Smoothing = 1;
  }
  // This rests on the numeric order of the problem codes: every type numbered from PlaneStrain
  // upwards refuses beams. Keep that in mind when adding a code.
  if (beams && ProblemType >= problem::PlaneStrain)
    FatalMessage("error: Linear Element (beam) cannot be used in a plane problem\n");
  // Done once the whole input is in, so a materials block may stand before or after the meshes
  // that use it.
  for (int i = 0; i < NumMeshes; ++i) {
    int32_t cursor = 0;
    while (Elem* e = Meshes[i]->GiveElems().Next(cursor))
      e->ComposeMaterial(Materials);
  }
  if (Smoothing == -1)
    Smoothing = 0;
}

}  // namespace strakon
