/*
 * Turns the boundary block of the input into the conditions of a fluid domain: bit sets mark the
 * held nodes, nodal vectors and plexes take the values. The reader goes through the block once, in
 * a fixed order: element sizes, units, symmetry planes, node lines, then the conditions of the
 * bodies and the closing checks. Later steps rest on earlier ones, as the plane tolerance does on
 * the element sizes. Each node line runs down chains of words in which the first usable one wins,
 * with the current node kept in n_ and l_. The conditions of the bodies work through a view of
 * references, so they also run on containers that belong to no domain.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "fluvane/domain/boundaries/boundaryblock.h"
#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/input/units.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

// The smallest element extents along x, y and z over the fluid sets, into
// the domain's run state.
void CalcMinElementSizes(const FluidDomain& domain)
{
  // The domain is const here, yet its run state can be written: the constness does not reach
  // State.
  RunState& run = domain.State;
  // With no fluid element these start values stay, and minimumLength becomes 1e95.
  double m[3] = {1e100, 1e100, 1e100};
  int cursor = 0;
  while (const FluidMesh* set = domain.NextFluidMesh(cursor)) {
    int inSet = 0;
    while (const Elem* e = set->GiveElements().Next(inSet)) {
      // The largest coordinate difference over the node pairs, that is the element's bounding box.
      // A triangle with nodes at x = 0.5 and 0.99 has the x extent 0.49.
      double extent[3] = {0.0, 0.0, 0.0};
      const int n = e->GiveNnode();
      for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j)
          for (int c = 0; c < 3; ++c)
            extent[c] = std::max(extent[c], std::fabs(e->Coordinate(i, c + 1) - e->Coordinate(j, c + 1)));
      for (int c = 0; c < 3; ++c)
        m[c] = std::min(m[c], extent[c]);
    }
  }
  run.minElementSizeX = m[0];
  run.minElementSizeY = m[1];
  run.minElementSizeZ = m[2];
  // In two dimensions a flat mesh has the z extent 0, which would make minimumLength 0, so z is
  // left out.
  const double smallest = run.spaceDimension == 2 ? std::min(m[0], m[1]) : std::min({m[0], m[1], m[2]});
  run.minimumLength = 1e-5 * smallest;
}

// The reading of one boundary block.
class BoundaryReader {
 public:
  // Keeps references only: the domain and the input must outlive the reader.
  BoundaryReader(FluidDomain& domain, Input& input) : d_(domain), input_(input) {}

  void Read();

 private:
  bool Flag(equation::Flag k) const { return d_.EquationFlags[k] != 0; }
  // The value after the word, of magnitude k: converted from its units
  // token, or from the boundary units when it has none.
  double Value(const char* word, int k) const { return input_.GiveRealOrBare(word, k, Bare(k)); }
  ReaVec Values(const char* word, int k) const { return input_.GiveReaVecOrBare(word, k, Bare(k)); }
  // Dereferences units_, so it may be called only after ReadUnits and before Read drops the units.
  UnitConversion Bare(int k) const { return input_.GiveUnits().GiveConversionTo(*units_, k); }
  IntVec Fields(const char* word, int count, const char* message);
  // The unit vector after the word, fatal when it lacks three components or
  // is shorter than 1e-14.
  ReaVec Direction(const char* word, const char* countMessage, const std::string& nullMessage);
  ReaVec& Entry(OwningPlex<ReaVec>& plex) const;
  void ReadUnits();
  void ReadPlanes();
  void ReadNodeLine();
  bool ChainA();
  bool MeshCard();
  void ChainB();
  void SetVelocity(const ReaVec& v);
  void MarkFull();
  // Phi and species cards: the index must name an existing problem.
  // A card with a value, with a field pair (fieldsMessage) or with neither.
  template <class Problems>
  void ProblemCard(const char* word, bool value, const char* fieldsMessage, Problems& problems);
  void ClosingChecks();

  FluidDomain& d_;
  Input& input_;
  // Made by ReadUnits in both of its cases and released once the node lines are read.
  std::unique_ptr<Units> units_;
  int n_ = 0;  // node number as written
  int l_ = 0;  // its local number
};

void BoundaryReader::Read()
{
  input_.ExpectCard("Boundary");
  CalcMinElementSizes(d_);
  input_.NextLine();
  ReadUnits();
  ReadPlanes();
  // The set holds the "Turb 0" nodes of this reading alone; ClosingChecks uses it to take marks
  // away, so an old entry would free a node that this block holds.
  d_.FreeTurbulenceNodes.ClearAll();
  while (!input_.HasWord("EndBoundary")) {
    ReadNodeLine();
    // A line may hold words that no chain asked for, such as a Velc after a Pres that was used;
    // they are dropped before the next line.
    input_.ClearLine();
    input_.NextLine();
  }
  units_.reset();
  // Comes after the node lines, because a normal velocity given there must be found and kept,
  // while a body with a fixed velocity overwrites a Velc. It comes before the checks, which count
  // the marks of the bodies too.
  d_.SetBodyConditions();
  ClosingChecks();
}

void BoundaryReader::ReadUnits()
{
  // Without the command the current line is already a plane or a node line, so this case returns
  // without moving to the next one.
  if (!input_.HasWord("BoundaryUnits")) {
    units_ = std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]");
    Warning(0, "It is strongly recommended to give the BoundaryUnits command.");
    return;
  }
  // The three words are required together; a partial command stops the run instead of mixing given
  // and default units.
  if (!input_.HasWord("Length") || !input_.HasWord("Time") || !input_.HasWord("Mass"))
    FatalError("BoundaryUnits (Length, Time and Mass) must be defined");
  units_ = std::make_unique<Units>(input_.GiveWord("Length", "[m]"), input_.GiveWord("Time", "[s]"),
                                   input_.GiveWord("Mass", "[Kg]"), "[rad]", "[Gt]");
  input_.NextLine();
}

// Each axis is tried once, in the order x, y, z, and the line advances only after a match. The
// cards are therefore optional but must come in that order, one line for each axis.
void BoundaryReader::ReadPlanes()
{
  // What one direction needs, so that a single loop serves all three.
  struct Axis {
    const char* word;
    double size;
    ReaVec* planes;
    BitVec* fixed;
    ReaVec *v, *previous;
  };
  const RunState& run = d_.State;
  Axis axes[] = {{"XPlane_VSym", run.minElementSizeX, &d_.XSymmetryPlanes, &d_.FixedVx, &d_.Vx, &d_.Vx_},
                 {"YPlane_VSym", run.minElementSizeY, &d_.YSymmetryPlanes, &d_.FixedVy, &d_.Vy, &d_.Vy_},
                 {"ZPlane_VSym", run.minElementSizeZ, &d_.ZSymmetryPlanes, &d_.FixedVz, &d_.Vz, &d_.Vz_}};
  for (std::uint32_t a = 1; a <= 3; ++a) {
    const Axis& axis = axes[a - 1];
    if (!input_.HasWord(axis.word))
      continue;
    // A bare tolerance is in the internal units, as the coordinates.
    const double eps =
        input_.HasWord("EPS") ? input_.GiveRealOrBare("EPS", magnitude::Length, {}) : 0.05 * axis.size + 1e-14;
    *axis.planes = input_.GiveReaVec(axis.word, magnitude::Length);
    // The default tolerance is 5% of the smallest element extent: with 0.49 it is 0.0245, and a
    // node at x = 0.99 counts as lying on the plane x = 1. The added 1e-14 keeps the range open
    // where the extent is 0.
    int cursor = 0;
    while (const Node* node = d_.Nodes.Next(cursor)) {
      // A node with fewer coordinates than the axis number counts as lying at 0 in that direction.
      const double c = a <= node->Length() ? (*node)[a] : 0.0;
      const int l = node->number[d_.DomainNumber];
      for (double p : *axis.planes) {
        if (c < p - eps || c > p + eps)
          continue;
        axis.fixed->Set(l);
        d_.SymmetryPlaneNodes.Set(l);
        const auto i = static_cast<std::uint32_t>(l);
        // A velocity component without storage has length 0 and takes no value.
        if (axis.v->Length() > 0)
          (*axis.v)[i] = (*axis.previous)[i] = 0.0;
        // The first direction stays: a corner on an x and a y plane keeps (1, 0, 0), though both
        // velocity components are fixed. A later DSymm card does replace it.
        if (d_.FixedGradientVariables.IsFree(l)) {
          auto direction = std::make_unique<ReaVec>(3, 0.0);
          (*direction)[a] = 1.0;
          d_.FixedGradientVariables.Put(l, std::move(direction));
        }
        // One plane is enough; a second plane of the same axis within the tolerance would set the
        // same marks.
        break;
      }
    }
    input_.NextLine();
  }
}

IntVec BoundaryReader::Fields(const char* word, int count, const char* message)
{
  IntVec fields = input_.GiveIntVec(word);
  if (fields.Length() != count)
    FatalError("Boundary Conditions Error: ", message);
  return fields;
}

// The length is tested before the division, so a null vector stops the run and never yields
// infinite components. (0, 3, 4) has the length 5 and returns as (0, 0.6, 0.8).
ReaVec BoundaryReader::Direction(const char* word, const char* countMessage, const std::string& nullMessage)
{
  ReaVec v = input_.GiveReaVecOrBare(word, magnitude::Undimensional, {});
  if (v.Length() != 3)
    FatalError("Boundary Conditions Error: ", countMessage);
  const double length = v.Norm();
  if (length < 1e-14)
    FatalError("Boundary Conditions Error: Node ", n_, nullMessage);
  v /= length;
  return v;
}

// Gives the current node's vector for writing, first filling a free slot with zeros. Code that
// must know whether the slot was free has to ask before this call.
ReaVec& BoundaryReader::Entry(OwningPlex<ReaVec>& plex) const
{
  if (plex.IsFree(l_))
    plex.Put(l_, std::make_unique<ReaVec>(3, 0.0));
  return *plex.Get(l_);
}

void BoundaryReader::ReadNodeLine()
{
  n_ = input_.GiveInt("Node");
  // The range is checked before the number indexes the map.
  if (n_ < 1 || n_ > d_.GlobalToLocal->Length())
    FatalError("Boundary Conditions Error: Node ", n_, ": not a node of the geometry (1 to ",
               d_.GlobalToLocal->Length(), ")");
  l_ = (*d_.GlobalToLocal)[n_];
  // Zero marks a node of the geometry that this domain does not hold; its line is skipped without
  // a message.
  if (l_ == 0)
    return;
  const bool a = ChainA();
  // With shape optimisation the mesh card is looked for even after chain A used a word; with mesh
  // deformation alone, only when chain A found none. Chain B runs when both came back empty, so
  // "Velc 1 1 1 Turb 1" never reaches its Turb.
  const bool mesh = (Flag(equation::ShapeOptimisation) || (Flag(equation::MeshDeformation) && !a)) && MeshCard();
  if (!a && !mesh)
    ChainB();
}

// Goes by the marks gathered so far, not by the current card: lines that fix x, y and z one after
// the other also end in a full node.
void BoundaryReader::MarkFull()
{
  if (d_.FixedVx.Test(l_) && d_.FixedVy.Test(l_) && d_.FixedVz.Test(l_))
    for (BitVec* b : {&d_.FixedKE, &d_.FixedTurbulence, &d_.FixedEN, &d_.FixedPs})
      b->Set(l_);
}

void BoundaryReader::SetVelocity(const ReaVec& v)
{
  const auto i = static_cast<std::uint32_t>(l_);
  const BitVec* fixed[] = {&d_.FixedVx, &d_.FixedVy, &d_.FixedVz};
  ReaVec* values[] = {&d_.Vx, &d_.Vy, &d_.Vz};
  ReaVec* previous[] = {&d_.Vx_, &d_.Vy_, &d_.Vz_};
  // Writes each component marked by this or an earlier line. After "Velc 2 0 0 Fix 1 0 0", the
  // card "Velc 5 5 5 Fix 0 1 0" sets both x and y to 5 and leaves z as it was. The start-of-step
  // copy takes the same value, so a held node shows no change over the step.
  for (std::uint32_t c = 1; c <= 3; ++c)
    if (fixed[c - 1]->Test(l_))
      (*values[c - 1])[i] = (*previous[c - 1])[i] = v[c];
}

template <class Problems>
void BoundaryReader::ProblemCard(const char* word, bool value, const char* fieldsMessage, Problems& problems)
{
  IntVec fields;
  if (fieldsMessage)
    fields = Fields(word, 2, fieldsMessage);
  const int k = input_.GiveInt("Index");
  // The test for k < 1 comes first, so that the plex is not asked about such an index. Species
  // problems are handled through the same pointer type as phi problems.
  PhiProblem* problem = k < 1 || problems.IsFree(k) ? nullptr : problems.Get(k);
  // A bare value is in the problem's own boundary units.
  const double x = value ? input_.GiveRealOrBare(word, magnitude::Undimensional,
                                                 problem ? problem->GiveBoundaryConversion() : UnitConversion{})
                         : 0.0;
  // An index without a problem drops the card here, after its words have been read.
  if (!problem)
    return;
  if (value)
    problem->SetBoundaryValue(l_, 1, x);
  else if (fieldsMessage)
    problem->SetNodeCondition(l_, fields[1], fields[2]);
  else
    problem->FixNode(l_);
}

// Uses one word and returns whether it found one. The order of the branches is the priority: "Pres
// 3 Velc 1 1 1" prescribes the pressure and leaves the velocity alone.
bool BoundaryReader::ChainA()
{
  FluidDomain& d = d_;
  // A word whose equation is not solved does not match, and the search goes on down the chain.
  const auto has = [this](equation::Flag flag, const char* word) { return Flag(flag) && input_.HasWord(word); };
  const auto i = static_cast<std::uint32_t>(l_);
  if (has(equation::Pressure, "Pres")) {
    d.PrescribePressure(l_, Value("Pres", magnitude::Pressure));
  } else if (has(equation::Pressure, "TPres")) {
    // Either field holds the node; the second also marks its value as given by a function.
    const IntVec f = Fields("TPres", 2, "Fix Pressure Field condition must have 2 fields");
    if (f[1] || f[2])
      d.FixedPr.Set(l_);
    if (f[2])
      d.FunctionPr.Set(l_);
    // The card carries no value, so the pressure the node has now becomes the one to hold.
    d.PrFixed[i] = d.Pr[i];
  } else if (has(equation::Pressure, "CondPres")) {
    d.ConditionalPr.Set(l_);
  } else if (input_.HasWord("TVel")) {
    // Fields 1 to 3 hold x, y and z, fields 4 to 6 mark them as functions, which holds them as
    // well: "0 0 0 1 0 0" fixes x and makes it a function. The function marks are set even when
    // the velocity is not solved.
    const IntVec f = Fields("TVel", 6, "Fix Velocity Field condition must have 6 fields");
    BitVec* fixed[] = {&d.FixedVx, &d.FixedVy, &d.FixedVz};
    BitVec* function[] = {&d.FunctionVx, &d.FunctionVy, &d.FunctionVz};
    for (int c = 1; c <= 3; ++c) {
      if (Flag(equation::Velocity) && (f[c] || f[c + 3]))
        fixed[c - 1]->Set(l_);
      if (f[c + 3])
        function[c - 1]->Set(l_);
    }
    if (Flag(equation::Velocity))
      MarkFull();
  } else if (has(equation::Velocity, "Velc")) {
    // Without the word Fix all three components are held.
    IntVec f(3, 1);
    if (input_.HasWord("Fix"))
      f = Fields("Fix", 3, "Fix Velocity condition must have 3 fields");
    const ReaVec v = Values("Velc", magnitude::Velocity);
    if (v.Length() != 3)
      FatalError("Boundary Conditions Error: Velocity vector must have three components");
    BitVec* fixed[] = {&d.FixedVx, &d.FixedVy, &d.FixedVz};
    // The marks must be set before SetVelocity, which writes marked components only.
    for (int c = 1; c <= 3; ++c)
      if (f[c])
        fixed[c - 1]->Set(l_);
    SetVelocity(v);
    MarkFull();
  } else if (has(equation::Velocity, "Delt")) {
    d.DeltNodes.Set(l_);
  } else if (has(equation::Velocity, "Norm")) {
    const ReaVec n = Direction("Norm", "Normal vector must have three components", " Error: Wrong normal given");
    const double v = Value("lVl", magnitude::Velocity);
    Entry(d.NormalToSurface) = n;
    // A repeated card replaces the value in place. The filled slot also tells SetBodyConditions
    // that this node's normal velocity was given.
    if (d.NormalVelocity.IsFree(l_))
      d.NormalVelocity.Put(l_, std::make_unique<double>(0.0));
    *d.NormalVelocity.Get(l_) = v;
    d.NormalVelocityNodes.Set(l_);
  } else if (has(equation::Velocity, "LVel")) {
    const ReaVec t =
        Direction("LVel", "Line Velocity vector must have three components", ": Wrong direction of velocity given");
    // Asked before Entry fills the slot; a repeated card changes the direction only.
    if (d.FixedVelocityLine.IsFree(l_))
      d.VelocityLineNodes.Set(l_);
    Entry(d.FixedVelocityLine) = t;
  } else if (has(equation::Velocity, "CondVel")) {
    d.ConditionalV.Set(l_);
  } else if (has(equation::Temperature, "Temp")) {
    const double t = Value("Temp", magnitude::Temperature);
    d.FixedTm.Set(l_);
    // Both time levels start from the prescribed temperature.
    d.Tm[i] = d.Tm_[i] = t;
  } else if (has(equation::Temperature, "TTemp")) {
    const IntVec f = Fields("TTemp", 2, "Fix Temperature Field condition must have 2 fields");
    if (f[1] || f[2])
      d.FixedTm.Set(l_);
    if (f[2])
      d.FunctionTm.Set(l_);
  } else if (has(equation::Temperature, "CondTemp")) {
    d.ConditionalTm.Set(l_);
  } else if (has(equation::PhiProblems, "Phi")) {
    ProblemCard("Phi", true, nullptr, d.PhiProblems);
  } else if (has(equation::PhiProblems, "TPhi")) {
    ProblemCard("TPhi", false, "Fix Variable Field condition must have 2 fields", d.PhiProblems);
  } else if (has(equation::PhiProblems, "CondPhi")) {
    ProblemCard("CondPhi", false, nullptr, d.PhiProblems);
  } else if (has(equation::Species, "Conc")) {
    ProblemCard("Conc", true, nullptr, d.SpeciesProblems);
  } else if (has(equation::Species, "TConc")) {
    ProblemCard("TConc", false, "Fix Concentration Field condition must have 2 fields", d.SpeciesProblems);
  } else if (has(equation::Species, "CondConc")) {
    ProblemCard("CondConc", false, nullptr, d.SpeciesProblems);
  } else {
    return false;
  }
  return true;
}

// The three marks exclude each other within a card; a DMesh with neither word goes to
// MeshFixField.
bool BoundaryReader::MeshCard()
{
  if (!input_.HasWord("DMesh"))
    return false;
  if (input_.HasWord("Fix_Null"))
    d_.MeshFixNull.Set(l_);
  else if (input_.HasWord("No_Fix"))
    d_.MeshFix.Set(l_);
  else
    d_.MeshFixField.Set(l_);
  return true;
}

void BoundaryReader::ChainB()
{
  FluidDomain& d = d_;
  if (Flag(equation::Turbulence) && input_.HasWord("Turb")) {
    if (input_.GiveInt("Turb") != 0) {
      d.FixedKE.Set(l_);
      d.FixedTurbulence.Set(l_);
    } else {
      // Only noted here: ClosingChecks removes the marks at the end, so it does not matter whether
      // a full Velc for the node comes before or after.
      d.FreeTurbulenceNodes.Set(l_);
    }
  } else if (Flag(equation::Transpiration) && input_.HasWord("Beta")) {
    if (input_.GiveInt("Beta") != 0)
      d.BetaNodes.Set(l_);
  } else if (Flag(equation::Pseudoconcentration) && input_.HasWord("TPsed")) {
    const IntVec f = Fields("TPsed", 2, "Fix Pseudooconcentration condition must have 2 fields");
    if (f[1] || f[2])
      d.FixedPs.Set(l_);
    if (f[2])
      d.FunctionPs.Set(l_);
  } else if (input_.HasWord("DSymm")) {
    const ReaVec s =
        Direction("DSymm", "Symmetry vector must have three components", " Error: Wrong symmetry vector given");
    // Overwrites a direction left by a symmetry plane.
    Entry(d.FixedGradientVariables) = s;
    d.SymmetryNodes.Set(l_);
  } else if (input_.HasWord("Symm")) {
    if (input_.GiveInt("Symm") != 0)
      d.SymmetryNodes.Set(l_);
  }
}

void BoundaryReader::ClosingChecks()
{
  FluidDomain& d = d_;
  const std::string& name = d.Name;
  if (Flag(equation::Pressure) && d.FixedPr.IsEmpty())
    Warning(1, name, ": Pressure not fixed in any point");
  if (Flag(equation::Velocity)) {
    // Any function mark stops the run under a smoothed start, whichever component it is on.
    if (d.State.startUpControl != 0 && (!d.FunctionVx.IsEmpty() || !d.FunctionVy.IsEmpty() || !d.FunctionVz.IsEmpty()))
      FatalError("Fix Velocity Field conditions do not work with smoothed start up.",
                 "\n\tSet Data>Problem Data>Start_Up_Control option to None.");
    // A prescribed line or normal velocity counts as holding the velocity, so the warnings by
    // component are left out.
    if (d.VelocityLineNodes.IsEmpty() && d.NormalVelocityNodes.IsEmpty()) {
      if (d.FixedVx.IsEmpty())
        Warning(2, name, ": Velocity OX not fixed in any point");
      if (d.FixedVy.IsEmpty())
        Warning(2, name, ": Velocity OY not fixed in any point");
      if (d.FixedVz.IsEmpty())
        Warning(2, name, ": Velocity OZ not fixed in any point");
    }
    // WorkX serves as scratch space for the velocity magnitude; its former content is lost.
    d.WorkX.SetModule(d.Vx, d.Vy, d.Vz);
    // The node count is tested first, so no maximum is taken over an empty domain.
    if (d.NodeCount == 0 || d.WorkX.MaxAbs() < 1e-14)
      Warning(2, name, ": Null velocity found everywhere. Is this right?",
              "\n\tCheck boundary conditions and convergence norms.");
  }
  if (Flag(equation::Temperature) && d.FixedTm.IsEmpty())
    Warning(0, name, ": Temperature not fixed in any point");
  if (Flag(equation::Pseudoconcentration) && d.FixedPs.IsEmpty())
    Warning(0, name, ": Preudoconcentration not fixed in any point");
  if (Flag(equation::KineticEnergy) && d.FixedKE.IsEmpty())
    Warning(0, name, ": Kinetic_Energy not fixed in any point");
  if (Flag(equation::SpalartAllmaras) && d.FixedTurbulence.IsEmpty())
    Warning(0, name, ": Turbulent Viscosity not fixed in any point");
  if (Flag(equation::Turbulence)) {
    // The marks go before the two tests below, which thus warn when "Turb 0" freed the last held
    // node.
    for (int i = 1; i <= d.NodeCount; ++i)
      if (d.FreeTurbulenceNodes.Test(i)) {
        d.FixedKE.Clear(i);
        d.FixedTurbulence.Clear(i);
      }
    if (d.FixedKE.IsEmpty())
      Warning(2, name, ": Kinetic_Energy not fixed in any point");
    if (d.FixedTurbulence.IsEmpty())
      Warning(2, name, ": Turbulence variable not fixed in any point");
  }
}

}  // namespace

void FluidDomain::ReadBoundaries(Input& input)
{
  BoundaryReader(*this, input).Read();
}

BodyConditionsView BodyConditionsOf(FluidDomain& d)
{
  // The order follows the members of BodyConditionsView. The velocity vectors come as three
  // current ones, then their three copies, which the index k + 2 in SetBodyConditions relies on.
  return {d.BodyMeshes,
          d.DomainNumber,
          d.EquationFlags[equation::Pressure] != 0,
          d.EquationFlags[equation::Velocity] != 0,
          d.NormalToSurface,
          d.FixedPr,
          d.NormalVelocity,
          d.NormalVelocityNodes,
          {&d.Vx, &d.Vy, &d.Vz, &d.Vx_, &d.Vy_, &d.Vz_},
          {&d.FixedVx, &d.FixedVy, &d.FixedVz}};
}

void SetBodyConditions(const BodyConditionsView& v)
{
  int cursor = 0;
  while (BodyMesh* body = v.bodies.Next(cursor)) {
    const bool outflow = body->GiveWallType() == OutFBound;
    const bool wall = body->IsWall() != 0;
    const bool prescribed = body->IsVelocityFixed() != 0;
    const ReaVec c = body->GiveCentre();
    const ReaVec t = body->GiveTranslation();
    const ReaVec r = body->GiveRotation();
    ReaVec x(3), arm(3), w(3);
    // Leaves its result in w, using x and arm as scratch. With r = (0, 0, 2), t = 0 and a node at
    // c + (1, 0, 0), w is (0, 2, 0).
    const auto bodyVelocity = [&](const Node& node) {
      for (std::uint32_t k = 1; k <= 3; ++k)
        x[k] = k <= node.Length() ? node[k] : 0.0;
      arm.SetDifference(x, c);
      w.vectorial(r, arm);
      w += t;
    };
    int inBody = 0;
    while (const Node* node = body->GiveNodes().Next(inBody)) {
      const int n = node->number[v.domainNumber];
      const auto i = static_cast<std::uint32_t>(n);
      // Only the mark is set; the pressure value stays what it was.
      if (v.pressure && outflow)
        v.fixedPressure.Set(n);
      if (!v.velocity)
        continue;
      if (wall) {
        // A value from a node line stays, and on a node shared by two walls the first body's value
        // does. A free slot needs the node's normal, so the normals must have been computed
        // before.
        if (v.normalVelocity.IsFree(n)) {
          bodyVelocity(*node);
          v.normalVelocity.Put(n, std::make_unique<double>(ReaVec::Dot(w, *v.normals.Get(n))));
        }
        v.normalNodes.Set(n);
      }
      if (prescribed) {
        bodyVelocity(*node);
        // The current component is at k - 1 and its copy at k + 2, so y (k = 2) goes to entries 1
        // and 4. On a node shared by two such bodies the last one wins.
        for (std::uint32_t k = 1; k <= 3; ++k) {
          (*v.values[k - 1])[i] = (*v.values[k + 2])[i] = w[k];
          v.fixed[k - 1]->Set(n);
        }
      }
    }
  }
}

void FluidDomain::SetBodyConditions()
{
  // The qualified name picks the free function; the bare name would find this member.
  fluvane::SetBodyConditions(BodyConditionsOf(*this));
}

}  // namespace fluvane
