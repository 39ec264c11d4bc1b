/*
 * Builds the data of one flow region from the input and answers lookups of variables, nodes, sets
 * and bodies by name or number. The build keeps one order, from options through element sets, node
 * numbers, vectors and matrices to boundaries, because later steps read what earlier ones left.
 * The equation flags choose which optional vectors are sized, and NodeCount gives their length.
 * Nodes are stored under global numbers, while vectors and marks follow local ones, with two maps
 * joining them. Nodal properties of several sets are merged by nodal volume, so they need the
 * matrix assembly first.
 */
#include "fluvane/domain/model/fluiddomain.h"

#include <strings.h>

#include <initializer_list>
#include <memory>

#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/freesmesh.h"
#include "fluvane/domain/model/mbodymesh.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/input/keywords.h"
#include "fluvane/input/number.h"
#include "fluvane/mesh/nodegraph.h"
#include "ground/base/error.h"

namespace fluvane {

FluidDomain::FluidDomain(Plex<Node>* geometryNodes, Input* input, IntVec* localToGlobal, IntVec* globalToLocal,
                         int domainNumber, int read, RunState& state)
    : Domain(geometryNodes, state),
      LocalToGlobal(localToGlobal),
      GlobalToLocal(globalToLocal),
      DomainNumber(domainNumber)
{
  if (!read || !input)
    return;
  Name = "Fluid Domain";
  // The qualified calls run this class's own steps; a derived class's overrides could not take
  // part anyway, as its part of the object does not exist yet.
  FluidDomain::ReadProblemData(*input);
  FluidDomain::ReadElementSets(*input);
  FluidDomain::NumberNodes(*input);
  FluidDomain::InitData();
  FluidDomain::PrepareBoundaries();
}

void FluidDomain::GiveFluidSets(Plex<Mesh>& sets) const
{
  int cursor = 0;
  // Next leaves the number of the returned set in the cursor, so each set keeps its number in the
  // new plex.
  while (FluidMesh* set = NextFluidMesh(cursor))
    sets.Put(cursor, set);
}

ReaVec* FluidDomain::FindVariable(const std::string& name, std::initializer_list<NamedVector> afterDn,
                                  std::initializer_list<NamedVector> afterCp, bool withKis)
{
  const NamedVector first[] = {{"Vx", &Vx},   {"Vy", &Vy},   {"Vz", &Vz},   {"Vx_", &Vx_}, {"Vy_", &Vy_}, {"Vz_", &Vz_},
                               {"Vs", &Vs},   {"KVs", &KVs}, {"Vt", &Vt},   {"Vc", &Vc},   {"Vc_", &Vc_}, {"Tau", &Tau},
                               {"Wc", &Wc},   {"Ds", &Ds},   {"Tm", &Tm},   {"Tm_", &Tm_}, {"Pr", &Pr},   {"Prc", &Prc},
                               {"Ps", &Ps},   {"Ps_", &Ps_}, {"KE", &KE},   {"KE_", &KE_}, {"PK", &PK},   {"EN", &EN},
                               {"EN_", &EN_}, {"EP", &EP},   {"EP_", &EP_}, {"OM", &OM},   {"OM_", &OM_}, {"KT", &KT},
                               {"KT_", &KT_}, {"Dn", &Dn}};
  const NamedVector second[] = {{"Cm", &Cm},   {"Bt", &Bt},   {"Mx", &Mx},   {"My", &My}, {"Mz", &Mz},
                                {"Mx_", &Mx_}, {"My_", &My_}, {"Mz_", &Mz_}, {"Cp", &Cp}};
  const auto find = [&](const NamedVector* begin, const NamedVector* end) -> ReaVec* {
    for (const NamedVector* v = begin; v != end; ++v)
      if (strcasecmp(v->name, name.c_str()) == 0)
        return v->vector;
    return nullptr;
  };
  // The first match wins, so an extra name that equals one in the first table would never be
  // reached.
  for (auto [begin, end] : {std::pair(std::begin(first), std::end(first)), std::pair(afterDn.begin(), afterDn.end()),
                            std::pair(std::begin(second), std::end(second)), std::pair(afterCp.begin(), afterCp.end())})
    if (ReaVec* v = find(begin, end))
      return v;
  if (withKis && strcasecmp(name.c_str(), "Kis") == 0)
    return &Kis;
  // "Phn", "Ph_n", "Spn", "Sp_n": the values and previous values of Phi
  // and species problem n.
  if (name.size() > 2 && (strncasecmp(name.c_str(), "Ph", 2) == 0 || strncasecmp(name.c_str(), "Sp", 2) == 0)) {
    // "Ph_12" gives species 0, previous 1 and problem 12, its step-start values; "Sp3" gives
    // species 1, previous 0 and problem 3.
    const int species = strncasecmp(name.c_str(), "Sp", 2) == 0 ? 1 : 0;
    const int previous = name[2] == '_' ? 1 : 0;
    const std::string digits = name.substr(2 + static_cast<std::size_t>(previous));
    // At most eight digits keep std::stoi within the range of int. An empty rest or another
    // character, as in "Phi", ends in null.
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos && digits.size() < 9)
      return GiveProblemValues(species, std::stoi(digits), previous);
  }
  return nullptr;
}

ReaVec* FluidDomain::GiveVariable(const std::string& name)
{
  return FindVariable(name, {}, {}, true);
}

Node* FluidDomain::GiveNode(int number, int global)
{
  if (global)
    return Nodes.Get(number);
  // A local number outside the map is passed on unchanged and looked up as a global number.
  const int g = number >= 1 && number <= LocalToGlobal->Length() ? (*LocalToGlobal)[number] : number;
  return Nodes.Get(g);
}

double* FluidDomain::GiveNodeX(int index, int base)
{
  // With base 1 the index is the local number itself; with base 0 index 0 means local node 1. The
  // address points into the node, so writing through it moves the node.
  return &(*GiveNode(index - base + 1, 0))[1];
}
double* FluidDomain::GiveNodeY(int index, int base)
{
  return &(*GiveNode(index - base + 1, 0))[2];
}
double* FluidDomain::GiveNodeZ(int index, int base)
{
  Node* node = GiveNode(index - base + 1, 0);
  if (node->Length() < 3) {
    static double zero;  // a 2-coordinate node lies in z = 0
    // The variable is shared by all calls, so the reset drops whatever was written through an
    // address returned earlier.
    zero = 0.0;
    return &zero;
  }
  return &(*node)[3];
}

int FluidDomain::GiveSetIndex(const std::string& name) const
{
  int cursor = 0;
  while (const FluidMesh* set = FluidMeshes.Next(cursor))
    if (strcasecmp(set->GiveName().c_str(), name.c_str()) == 0)
      return cursor;
  return 0;
}

int FluidDomain::IsNodeInSet(int setIndex, int node) const
{
  // Accepts the 0 that GiveSetIndex returns for an unknown name. The marks lie under the set's
  // number and are indexed by local node number.
  return setIndex <= 0 || NodeMaterialInfo.IsFree(setIndex) ? 0 : NodeMaterialInfo.Get(setIndex)->Test(node);
}

void FluidDomain::ReadElementSets(Input& input)
{
  input.ExpectCard("ElmSets");
  for (input.NextLine(); !input.HasWord("EndElmSets"); input.NextLine()) {
    const int n = input.GiveInt("Set");
    const std::string type = input.GiveWord("Type");
    // This only warns; the set is still built and stored below.
    if (SameWord(type, "FreeS") && EquationFlags[equation::Transpiration] == 0)
      Warning(0, "Free Surface set found, but will not be solved.\n\t Did you forget to define transpiration problem?");
    if (SameWord(type, "Body") || SameWord(type, "WBody")) {
      std::unique_ptr<BodyMesh> body(SameWord(type, "Body") ? new BodyMesh(this, n, input, 1, 1)
                                                            : new MBodyMesh(this, n, input, 1));
      // The plain pointer is taken before the move leaves body null. Meshes then owns the set and
      // BodyMeshes merely refers to it.
      BodyMeshes.Put(n, body.get());
      Meshes.Put(n, std::move(body))->ReadElementData(input, *GeometryNodes);
      continue;
    }
    if (SameWord(type, "FreeS")) {
      auto surface = std::make_unique<FreeSMesh>(this, n, input, 2, 3, 1);
      FreeSurfaceMeshes.Put(n, surface.get());
      Meshes.Put(n, std::move(surface))->ReadElementData(input, *GeometryNodes);
      continue;
    }
    // The other accepted types have left through continue, so any word but Fluid ends the run
    // here.
    if (!SameWord(type, "Fluid"))
      FatalError("ElmSet ", type, " not implemented");
    auto set = std::make_unique<FluidMesh>(this, n, input, 4, 4, 1, 1);
    FluidMeshes.Put(n, set.get());
    Meshes.Put(n, std::move(set))->ReadElementData(input, *GeometryNodes);
  }
  // The checks wait for the end of the block because the sets may come in any order.
  if (FluidMeshes.Count() == 0)
    FatalError(
        "Fluid not defined.\nAssign Fluid properties to the geometry.\nCheck problems definition in "
        "Data>Problem_Data>PROBLEM.");
  if (BodyMeshes.Count() == 0)
    Message("FluidBoundaries not defined. Is this right? Did you forget to mesh surfaces or lines?");
  if (EquationFlags[equation::Transpiration] != 0 && FreeSurfaceMeshes.Count() == 0)
    FatalError("Free Surfaces not defined for transpiration problem.");
}

void CalcCoordinateBounds(const Plex<Node>& nodes, ReaVec& largest, ReaVec& smallest)
{
  const auto coordinate = [](const Node& node, std::uint32_t c) { return c <= node.Length() ? node[c] : 0.0; };
  // The first node supplies the starting values, so the plex must not be empty; NumberNodes tests
  // NodeCount before it calls.
  const Node& first = *nodes.Get(nodes.First());
  // Callers may pass empty vectors.
  for (ReaVec* v : {&largest, &smallest})
    if (v->Length() < 3)
      v->Resize(3);
  // Starting from a real node instead of 0 gives a region from x = 5 to x = 8 the bounds 8 and 5,
  // not 8 and 0. It also makes the else-if below enough, since no value lies beyond both bounds.
  for (std::uint32_t c = 1; c <= 3; ++c)
    largest[c] = smallest[c] = coordinate(first, c);
  int cursor = 0;
  while (const Node* node = nodes.Next(cursor))
    for (std::uint32_t c = 1; c <= 3; ++c) {
      const double x = coordinate(*node, c);
      if (x > largest[c])
        largest[c] = x;
      else if (x < smallest[c])
        smallest[c] = x;
    }
}

void FluidDomain::NumberNodes(Input&)
{
  int cursor = 0;
  while (FluidMesh* set = NextFluidMesh(cursor)) {
    int inSet = 0;
    while (Node* node = set->GiveNodes().Next(inSet)) {
      const int g = node->number[0];
      // Nodes fills up in this loop, so an occupied g is a node that an earlier set has numbered.
      // If the sets yield global nodes 7, 3 and then 3, 9, node 7 becomes local 1, node 3 local 2
      // and node 9 local 3.
      if (!Nodes.IsFree(g))
        continue;
      ++NodeCount;
      (*GlobalToLocal)[g] = NodeCount;
      Nodes.Put(g, node);
      // Slot 0 keeps the global number, so DomainNumber must not be 0.
      node->number[DomainNumber] = NodeCount;
    }
  }
  // The inverse map can be sized only now that the count is final. In the example above it holds
  // 7, 3, 9.
  LocalToGlobal->Resize(NodeCount, 0);
  for (int g = 1; g <= GlobalToLocal->Length(); ++g)
    if ((*GlobalToLocal)[g] > 0)
      (*LocalToGlobal)[(*GlobalToLocal)[g]] = g;
  if (NodeCount > 0)
    CalcCoordinateBounds(Nodes, MaxCoordinates, MinCoordinates);
  NodeOrder.Resize(NodeCount, 1000);
  cursor = 0;
  // A second pass is needed because the marks of each set span all local nodes, whose number the
  // first pass had to find.
  while (FluidMesh* set = NextFluidMesh(cursor)) {
    const int order = GiveElementOrder(set->GiveElementKind());
    auto marks = std::make_unique<BitVec>(static_cast<std::uint32_t>(NodeCount));
    int inSet = 0;
    while (const Node* node = set->GiveNodes().Next(inSet)) {
      const int c = node->number[DomainNumber];
      marks->Set(c);
      // A node shared by sets of different order keeps the order of the last set visited.
      NodeOrder[c] = order;
    }
    NodeMaterialInfo.Put(cursor, std::move(marks));
  }
  cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->RemoveDryElements();
}

void FluidDomain::InitData()
{
  const auto n = static_cast<std::uint32_t>(NodeCount);
  const auto size = [n](std::initializer_list<ReaVec*> vectors) {
    for (ReaVec* v : vectors) {
      // Resize gets no fill value here, so the zeros are written separately, and skipped when
      // there are no nodes.
      v->Resize(n);
      if (n > 0)
        *v = 0.0;
    }
  };
  const auto clear = [n](std::initializer_list<BitVec*> marks) {
    for (BitVec* b : marks) {
      b->Resize(n);
      *b = 0;
    }
  };
  const auto flag = [this](equation::Flag k) { return EquationFlags[k] != 0; };
  const RunState& run = State;
  // These are sized whatever the flags say. The vectors further down depend on flags, so code must
  // check the flag or the length before indexing one.
  size({&Dn, &ElementSize, &WorkX, &WorkY, &WorkZ, &Tau, &TauV, &Vx, &Vy, &Vz, &Vx_, &Vy_, &Vz_, &Work1, &Work2, &Work3,
        &LumpedMass, &InvLumpedMass});
  clear({&VelocityLineNodes, &CornerNodes, &FixedKE, &FixedTurbulence, &FreeTurbulenceNodes, &BetaNodes, &WallNodes,
         &SymmetryNodes, &SymmetryPlaneNodes, &PsWork, &FixedVx, &FixedVy, &FixedVz, &FunctionVx, &FunctionVy,
         &FunctionVz});
  if (flag(equation::Velocity)) {
    size({&Vs, &KVs, &WallCoefficient, &WallShearX, &WallShearY, &WallShearZ, &MomentumRhsX, &MomentumRhsY,
          &MomentumRhsZ});
    clear({&ConditionalV, &NormalVelocityNodes, &DeltNodes});
  }
  if (flag(equation::Pressure)) {
    size({&Pr, &PrFixed, &Prc});
    if (run.assemblingType == assembling::Elemental)
      size({&PressureProjectionX, &PressureProjectionY, &PressureProjectionZ});
    clear({&FixedPr, &FunctionPr, &ConditionalPr});
  }
  if (flag(equation::Temperature)) {
    size({&Tm, &Tm_, &Kis, &Cp});
    clear({&FixedTm, &FunctionTm, &ConditionalTm});
  }
  if (flag(equation::Pseudoconcentration)) {
    size({&Ps, &Ps_});
    clear({&FixedPs, &FunctionPs});
  }
  if (flag(equation::Compressibility))
    size({&Cm, &Dn_});
  if (flag(equation::Energy)) {
    size({&EN, &EN_});
    clear({&FixedEN, &FunctionEN});
  }
  if (flag(equation::Transpiration) || FreeSurfaceMeshes.Count() > 0)
    size({&Bt});
  // This covers what the turbulence models share, and the blocks below add their own vectors. One
  // listed under two active flags is merely zeroed again.
  if (flag(equation::Turbulence))
    size({&TurbulenceWork, &KE, &Vt});
  // Result flag 19 needs Ds even when none of these models is on.
  if (flag(equation::Smagorinsky) || flag(equation::KineticEnergy2L) || flag(equation::KEpsilonLB) ||
      flag(equation::KEpsilonLS) || flag(equation::KEpsilon2L) || flag(equation::BaldwinLomax) ||
      run.writeResultsFlags[19] != 0)
    size({&Ds});
  if (flag(equation::KineticEnergy))
    size({&KE_, &PK});
  if (flag(equation::KKt))
    size({&KE_, &KT, &KT_, &PK});
  if (flag(equation::KEpsilon) || flag(equation::KEpsilon2L))
    size({&KE_, &EP, &EP_, &PK});
  if (flag(equation::KOmega))
    size({&KE_, &OM, &OM_, &Wc, &PK});
  if (flag(equation::KOmegaSST))
    size({&KE_, &OM, &OM_, &Wc, &Ds, &PK});
  if (flag(equation::SpalartAllmaras))
    size({&Vc, &Vc_, &Ds, &Wc});
  if (flag(equation::MeshDeformation) || flag(equation::ShapeOptimisation)) {
    size({&Mx, &My, &Mz, &Mx_, &My_, &Mz_});
    clear({&MeshFixField, &MeshFixNull, &MeshFix});
    if (MeshDeformationType == meshdeformation::ByFunctions) {
      Message("Fluid mesh deformation given by function");
      // With displacements given by function, every node counts as prescribed, not just those on
      // the bodies.
      for (std::uint32_t i = 1; i <= n; ++i)
        MeshFixField.Set(static_cast<int>(i));
    }
  }
  Plex<Mesh> fluidSets(5, "Fluid Meshes");
  GiveFluidSets(fluidSets);
  // The stored element positions refer to the old pattern and would be wrong for the one built
  // next.
  ElementPatterns.Clear();
  Structure = CalcNodeElements(Nodes, fluidSets, DomainNumber);
  if (!Structure)
    FatalError("No more memory available.");
  // The matrices are laid out on the pattern, so they can be made only after it exists.
  SystemMatrix = std::make_unique<SystemSparseMatrix>(*Structure);
  MomentumMatrix = std::make_unique<SystemSparseMatrix>(*Structure);
  Dx = std::make_unique<SystemSparseMatrix>(*Structure);
  Dy = std::make_unique<SystemSparseMatrix>(*Structure);
  Dz = std::make_unique<SystemSparseMatrix>(*Structure);
  LaplacianMatrix = std::make_unique<SymmetricSparseMatrix>(*Structure);
  MassMatrix = std::make_unique<SymmetricSparseMatrix>(*Structure);
  ConvectiveA = std::make_unique<SystemSparseMatrix>(*Structure);
  ConvectiveB = std::make_unique<SystemSparseMatrix>(*Structure);
  ResizeProblems();
  // This comes last because it fills the matrices made above.
  AssembleSystemMatrixes();
}

int FluidDomain::GiveBodyIndex(const std::string& name) const
{
  int cursor = 0;
  while (const Mesh* body = BodyMeshes.Next(cursor))
    if (strcasecmp(body->GiveName().c_str(), name.c_str()) == 0)
      return cursor;
  return 0;
}

void FluidDomain::CalcNodalProperty(int code, ReaVec& out)
{
  NodalProperty(code, out, false);
}
void FluidDomain::CalcNodalPropertyBySet(int code, ReaVec& out)
{
  NodalProperty(code, out, true);
}

void FluidDomain::NodalProperty(int code, ReaVec& out, bool bySet)
{
  int cursor = 0;
  if (bySet) {
    // One varying function is enough to go on; a set without a function for this code counts as
    // constant.
    bool varies = false;
    while (FluidMesh* set = NextFluidMesh(cursor))
      if (FluidFunction* f = set->GiveProperties().GiveFluidFunction(code))
        varies = varies || f->IsVariable() != 0;
    if (!varies)
      return;
  }
  if (FluidMeshes.Count() == 1) {
    FluidMesh* set = GiveFluidMesh(FluidMeshes.First());
    // Zeroed first so that a missing function leaves zeros. In the BySet form a missing function
    // has already returned above.
    if (!bySet)
      out = 0.0;
    FluidFunction* f = set->GiveProperties().GiveFluidFunction(code);
    if (!f)
      return;
    for (int i = 1; i <= NodeCount; ++i)
      out[static_cast<std::uint32_t>(i)] = f->EvaluateFluid(i);
    return;
  }
  out = 0.0;
  while (FluidMesh* set = NextFluidMesh(cursor)) {
    FluidFunction* f = set->GiveProperties().GiveFluidFunction(code);
    // Such a set adds nothing to the sum, while the scaling by InvLumpedMass at the end stays the
    // same.
    if (!f)
      continue;
    // The shares follow the order in which the set yields its nodes, so k must advance exactly
    // once per node.
    const ReaVec& share = set->GiveNodalValues();
    std::uint32_t k = 0;
    int inSet = 0;
    while (const Node* node = set->GiveNodes().Next(inSet)) {
      const int e = node->number[DomainNumber];
      // With values 10 and 20 and shares 2 and 6 at a node of volume 8, the sum is 20 + 120 = 140,
      // and the final scaling makes it 17.5.
      out[static_cast<std::uint32_t>(e)] += f->EvaluateFluid(e) * share[++k];
    }
  }
  out *= InvLumpedMass;
}

}  // namespace fluvane
