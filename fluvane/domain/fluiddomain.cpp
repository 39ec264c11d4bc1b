/*
 * Answers look-ups on a fluid domain by name or number and builds nodal material properties from
 * the functions of its element sets. Nodes are stored under global numbers, while the fields and
 * most callers use the domain's local ones, so the coordinate getters go through GiveNode and its
 * LocalToGlobal map. Look-ups by name ignore case and report a miss as nullptr or index 0.
 * NodalProperty averages over the sets with their nodal volume shares, which must have been
 * gathered into each set beforehand, in the order of its node container.
 */
#include "fluvane/domain/fluiddomain.h"

#include <strings.h>

#include "fluvane/base/error.h"

namespace fluvane {

FluidDomain::FluidDomain(Plex<Node>* geometryNodes, Input* input, IntVec* localToGlobal, IntVec* globalToLocal,
                         int domainNumber, int read)
    : Domain(geometryNodes), LocalToGlobal(localToGlobal), GlobalToLocal(globalToLocal), DomainNumber(domainNumber)
{
  if (read && input)
    FatalError("FluidDomain: construction from the data file not implemented yet");
}

FluidDomain::~FluidDomain()
{
  DeleteEntries(NodeMaterialInfo);
  DeleteEntries(FixedGradientVariables);
  DeleteEntries(NormalToSurface);
  DeleteEntries(NormalVelocity);
  DeleteEntries(FixedVelocityLine);
}

// Four tables are searched in turn and the first match wins: the first fixed table, afterDn, the
// second fixed table, afterCp. A caller's afterDn entry can therefore take precedence over "Cm" or
// "Cp" but not over "Vx". The pointer returned for a fixed name leads to the domain's own vector,
// so writing through it changes the domain.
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
  for (auto [begin, end] : {std::pair(std::begin(first), std::end(first)), std::pair(afterDn.begin(), afterDn.end()),
                            std::pair(std::begin(second), std::end(second)), std::pair(afterCp.begin(), afterCp.end())})
    if (ReaVec* v = find(begin, end))
      return v;
  if (withKis && strcasecmp(name.c_str(), "Kis") == 0)
    return &Kis;
  // "Sp_n", "Spn", "Ph_n", "Phn" name the vectors of the species and Phi
  // problems, which no domain holds yet.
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
  // A number outside the map is used as it is. With the map (5, 9), local 2 gives node 9 while 3
  // gives node 3.
  const int g = number >= 1 && number <= LocalToGlobal->Length() ? (*LocalToGlobal)[number] : number;
  return Nodes.Get(g);
}

double* FluidDomain::GiveNodeX(int index, int base)
{
  // The base is the index the caller gives to the first node: index 4 is node 4 with base 1 and
  // node 5 with base 0. The pointer leads into the node itself, so a write through it moves the
  // node.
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
    // The same static serves all such nodes, so it is reset on each call in case a caller wrote
    // through an earlier pointer.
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
  // An unknown set, such as the 0 that GiveSetIndex returns for a missing name, contains no node.
  if (setIndex <= 0 || NodeMaterialInfo.IsFree(setIndex))
    return 0;
  const BitVec& marks = *NodeMaterialInfo.Get(setIndex);
  return node >= 1 && static_cast<std::uint32_t>(node) <= marks.Bits() ? marks.Test(node) : 0;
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
    bool varies = false;
    while (FluidMesh* set = NextFluidMesh(cursor))
      if (FluidFunction* f = set->GiveProperties().GiveFluidFunction(code))
        varies = varies || f->IsVariable() != 0;
    // With constant properties only, out is left untouched, so the caller's earlier values stay
    // valid.
    if (!varies)
      return;
  }
  // A single set needs no averaging, and the function's value is stored directly. Without a
  // function, a full evaluation leaves zeros.
  if (FluidMeshes.Count() == 1) {
    FluidMesh* set = GiveFluidMesh(FluidMeshes.First());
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
    if (!f)
      continue;
    // The shares follow the set's node container, not the domain numbering, so k must advance once
    // for every node visited.
    const ReaVec& share = set->GiveNodalValues();
    std::uint32_t k = 0;
    int inSet = 0;
    while (const Node* node = set->GiveNodes().Next(inSet)) {
      const int e = node->number[DomainNumber];
      out[static_cast<std::uint32_t>(e)] += f->EvaluateFluid(e) * share[++k];
    }
  }
  // Turns the weighted sums into means. Shares 2 and 6 with values 10 and 20 sum to 140, and an
  // inverse lumped mass of 1/8 gives 17.5. A set without the function adds nothing to the sum, yet
  // the divisor stays the same.
  out *= InvLumpedMass;
}

void FluidDomain::AddPhiProblem(int)
{
  FatalError("FluidDomain::AddPhiProblem: not implemented yet");
}
void FluidDomain::AddSpeciesProblem(int)
{
  FatalError("FluidDomain::AddSpeciesProblem: not implemented yet");
}

}  // namespace fluvane
