/*
 * Ties a fluid and a solid domain together along a shared boundary set. Construction reads the
 * contact resistances, one function per side from the same input line. Initialise, run once the
 * nodes are in the set, stores every node's pair of domain numbers and assembles a boundary mass
 * matrix in either numbering. The pairs drive the node-by-node exchange and relaxation operations;
 * the matrices turn reciprocal resistances into integrated terms. Initialise uses both domain
 * pointers without testing them, so both domains have to exist by then, which CheckContacts can
 * tell.
 */
#include "fluvane/domain/model/interfmesh.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <istream>
#include <string>
#include <iostream>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/soliddomain.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/input/input.h"
#include "fluvane/mesh/elem.h"
#include "fluvane/mesh/nodegraph.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

std::uint32_t At(int i)
{
  return static_cast<std::uint32_t>(i);
}

// True when the next word of the stream (after blanks and card ends,
// which are taken) starts as the word does: the element list starts with
// "Elements", the blocks with their own letters. The file does not seek.
bool NextWordMayBe(std::istream& stream, const char* word)
{
  // peek leaves the word itself in the stream for the line reader. One letter is compared, without
  // regard to case, so "Solid" also passes for "SpeciesProperties"; the caller's HasWord settles
  // the matter.
  int c = stream.peek();
  while (c != std::char_traits<char>::eof() && (std::isspace(c) || c == ';')) {
    stream.get();
    c = stream.peek();
  }
  return c != std::char_traits<char>::eof() && std::tolower(c) == std::tolower(static_cast<unsigned char>(word[0]));
}

}  // namespace

// A null total leaves both domain pointers null. The two blocks are read in a fixed order, species
// before variables, because the stream moves forward: either may be absent, but they cannot be
// swapped.
InterfMesh::InterfMesh(TotalDomain* total, int number, Input& input, int defaultType, int defaultNnode)
    : Mesh(number, 100, 100, input, defaultType, defaultNnode),
      totalDomain_(total),
      fluidDomain_(total ? total->Fluid : nullptr),
      solidDomain_(total ? total->Solid : nullptr)
{
  name_ = input.HasWord("Name") ? input.GiveWord("Name") : MakeSetName("Interface", number);
  if (input.HasWord("Rest_Tem")) {
    restTemFluid_ = GiveFluidFunction(input, "Rest_Tem", fluidDomain_, magnitude::HeatFluxReaction, nullptr, nullptr);
    restTemSolid_ = GiveFluidFunction(input, "Rest_Tem", solidDomain_, magnitude::HeatFluxReaction, nullptr, nullptr);
  }
  ReadResistances(input, "SpeciesProperties", "EndSpeciesProperties", "Rest_Spc", magnitude::Spc_Flux,
                  spcResistanceFluid_, spcResistanceSolid_);
  ReadResistances(input, "VariablesProperties", "EndVariablesProperties", "Rest_Phi", magnitude::Phi_Flux,
                  phiResistanceFluid_, phiResistanceSolid_);
  // The fluid lists stand for both sides, as every resistance line fills both. A line marked Off
  // fills neither, so a set with nothing but Off lines warns too.
  if (phiResistanceFluid_.Count() == 0 && spcResistanceFluid_.Count() == 0 && !restTemFluid_)
    Warning(0, "No data found for interface ", name_, ". Set contacts On.");
}

InterfMesh::~InterfMesh() = default;

// A line's position in the block is its index. Off lines put no entry but still count: with the
// second of three lines Off, entries 1 and 3 are filled and 2 stays free, which Resistance reports
// as null.
void InterfMesh::ReadResistances(Input& input, const char* open, const char* close, const char* word, int magnitude,
                                 FluidFunctionList& fluid, FluidFunctionList& solid)
{
  // The element list follows without a card end: read a line only when a
  // block may follow.
  if (!NextWordMayBe(input.GiveStream(), open))
    return;
  input.NextLine();
  // The first letter matched but the word did not: the line goes back for whoever reads next.
  if (!input.HasWord(open)) {
    input.BackLine();
    return;
  }
  input.NextLine();
  for (int c = 1; !input.HasWord(close); ++c, input.NextLine()) {
    if (input.HasWord("Off")) {
      input.ClearLine();
      continue;
    }
    fluid.Put(c, GiveFluidFunction(input, word, fluidDomain_, magnitude, nullptr, nullptr));
    solid.Put(c, GiveFluidFunction(input, word, solidDomain_, magnitude, nullptr, nullptr));
  }
}

int InterfMesh::IsKindOf(const std::string& name) const
{
  return strcasecmp(name.c_str(), ClassName().c_str()) == 0 ? 1 : Mesh::IsKindOf(name);
}

// Node numbers and corners are taken afresh on every call, while the sparse patterns and matrices
// are created on the first one alone.
void InterfMesh::Initialise()
{
  nodeCount_ = nodes_.Count();
  fluidNumbers_.Resize(nodeCount_, 0);
  solidNumbers_.Resize(nodeCount_, 0);
  int k = 0, cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    ++k;
    fluidNumbers_[k] = node->number[1];
    solidNumbers_[k] = node->number[2];
    // A node with fewer than three coordinates counts as 0 in the others. The first node seeds
    // both corners, so the initial zeros cannot win over coordinates that are all negative. Nodes
    // (2, 5) and (4, 1) give the corners (4, 5, 0) and (2, 1, 0).
    for (std::uint32_t c = 1; c <= 3; ++c) {
      const double x = c <= node->Length() ? (*node)[c] : 0.0;
      if (k == 1 || x > maxCorner_[c])
        maxCorner_[c] = x;
      if (k == 1 || x < minCorner_[c])
        minCorner_[c] = x;
    }
  }
  if (!fluidMass_) {
    fluidStructure_ = CalcNodeElementsOfMesh(fluidDomain_->Nodes, *this, 1);
    solidStructure_ = CalcNodeElementsOfMesh(solidDomain_->Nodes, *this, 2);
    if (!fluidStructure_ || !solidStructure_)
      FatalError("No more memory available.");
    fluidMass_ = std::make_unique<SystemSparseMatrix>(*fluidStructure_);
    solidMass_ = std::make_unique<SystemSparseMatrix>(*solidStructure_);
  }
  // The numbering passed on is the one the matrix's pattern was built with: 1 for fluid, 2 for
  // solid. Mixing them would address entries the pattern was not made for.
  for (auto [m, numbering] : {std::pair{fluidMass_.get(), 1}, std::pair{solidMass_.get(), 2}}) {
    switch (kind_) {
      case 1:
        AssembleBoundaryMassLinear(*m, numbering);
        break;
      case 3:
        AssembleBoundaryMassTriangle(*m, numbering);
        break;
      default:
        AssembleBoundaryMassGeneral(*m, numbering);
    }
  }
}

FluidFunction* InterfMesh::Resistance(int kind, int index, bool fluid) const
{
  const FluidFunctionList& phi = fluid ? phiResistanceFluid_ : phiResistanceSolid_;
  const FluidFunctionList& spc = fluid ? spcResistanceFluid_ : spcResistanceSolid_;
  const auto entry = [index](const FluidFunctionList& list) -> FluidFunction* {
    // The range is tested before IsFree and Get, so an index outside the list gives null, as an
    // Off entry does.
    return index >= 1 && index <= list.Last() && !list.IsFree(index) ? list.Get(index) : nullptr;
  };
  switch (kind) {
    case 1:
      return fluid ? restTemFluid_.get() : restTemSolid_.get();
    case 2:
      return entry(spc);
    case 3:
      return entry(phi);
    default:
      return nullptr;
  }
}

int InterfMesh::HasFluidResistance(int kind, int index) const
{
  return Resistance(kind, index, true) ? 1 : 0;
}

void InterfMesh::AddResistance(ReaVec& weights, ReaVec& result, int kind, int index, bool fluid)
{
  FluidFunction* f = Resistance(kind, index, fluid);
  if (!f)
    return;
  // A vanishing resistance becomes a very large finite weight instead of a division by zero: 0.25
  // gives 4, and 0 gives 1e100.
  const auto reciprocal = [](double c) { return std::fabs(c) < 1e-14 ? 1e100 : 1.0 / c; };
  if (f->IsConstant()) {
    weights = reciprocal(f->EvaluateConstant());
  } else {
    // Here the weights are written at the set's own nodes alone; other entries keep what the
    // caller had in them.
    const IntVec& numbers = fluid ? fluidNumbers_ : solidNumbers_;
    for (int k = 1; k <= nodeCount_; ++k)
      weights[At(numbers[k])] = reciprocal(f->EvaluateFluid(numbers[k]));
  }
  (fluid ? fluidMass_ : solidMass_)->MultiplyAddTo(weights, result);
}

void InterfMesh::AddFluidResistance(ReaVec& weights, ReaVec& result, int kind, int index)
{
  AddResistance(weights, result, kind, index, true);
}

void InterfMesh::AddSolidResistance(ReaVec& weights, ReaVec& result, int kind, int index)
{
  AddResistance(weights, result, kind, index, false);
}

// Calls pair with the fluid and the solid number of each node. Before Initialise the count is -1
// and nothing is called.
template <class Pair>
void InterfMesh::ForPairs(Pair pair) const
{
  for (int k = 1; k <= nodeCount_; ++k)
    pair(At(fluidNumbers_[k]), At(solidNumbers_[k]));
}

// The sum is formed before either side is written: 2 and 3 leave 5 on both.
void InterfMesh::SumAcross(ReaVec& f, ReaVec& s)
{
  ForPairs([&](std::uint32_t a, std::uint32_t b) { f[a] = s[b] = f[a] + s[b]; });
}

// The sources must not be the target vectors themselves. With one vector as both on the fluid
// side, the second line would add the already increased value to the solid side.
void InterfMesh::CrossAdd(ReaVec& fTarget, const ReaVec& fSource, ReaVec& sTarget, const ReaVec& sSource)
{
  ForPairs([&](std::uint32_t a, std::uint32_t b) {
    fTarget[a] += sSource[b];
    sTarget[b] += fSource[a];
  });
}

void InterfMesh::Average(ReaVec& f, ReaVec& s)
{
  ForPairs([&](std::uint32_t a, std::uint32_t b) { f[a] = s[b] = (f[a] + s[b]) * 0.5; });
}

// Lowers by 10 the target on the side with the larger source value; a tie goes to the fluid.
// Sources of 1 (fluid) and 3 (solid) lower the solid target and report a difference of 2.
void InterfMesh::CompareSides(ReaVec& fTarget, const ReaVec& fSource, ReaVec& sTarget, const ReaVec& sSource)
{
  double largest = 0.0;
  ForPairs([&](std::uint32_t a, std::uint32_t b) {
    if (sSource[b] > fSource[a])
      sTarget[b] -= 10.0;
    else
      fTarget[a] -= 10.0;
    largest = std::max(largest, std::fabs(sSource[b] - fSource[a]));
  });
  const char* rule = "--------------------------------------";
  std::cout << rule << std::endl << "Error in boundary = " << largest << std::endl << rule << std::endl;
}

double InterfMesh::MaxDifference(const ReaVec& f, const ReaVec& s) const
{
  double largest = 0.0;
  ForPairs([&](std::uint32_t a, std::uint32_t b) { largest = std::max(largest, std::fabs(f[a] - s[b])); });
  return largest;
}

// The exact test for x = 1 keeps the old solid value out of the result, even one that is not a
// number. With x = 0.25, f = 8 and s = 4 give 5.
void InterfMesh::FluidToSolid(const ReaVec& f, ReaVec& s, double x)
{
  ForPairs([&](std::uint32_t a, std::uint32_t b) { s[b] = x == 1.0 ? f[a] : x * f[a] + (1.0 - x) * s[b]; });
}

void InterfMesh::SolidToFluid(ReaVec& f, const ReaVec& s, double x)
{
  ForPairs([&](std::uint32_t a, std::uint32_t b) { f[a] = x == 1.0 ? s[b] : x * s[b] + (1.0 - x) * f[a]; });
}

// On entry f holds the new values and is blended in place: old 2, new 6 and x = 0.25 give 3.
void InterfMesh::RelaxFluid(ReaVec& f, const ReaVec& fOld, double x)
{
  ForPairs([&](std::uint32_t a, std::uint32_t) { f[a] = (1.0 - x) * fOld[a] + x * f[a]; });
}

void InterfMesh::RelaxSolid(ReaVec& s, const ReaVec& sOld, double x)
{
  ForPairs([&](std::uint32_t, std::uint32_t b) { s[b] = (1.0 - x) * sOld[b] + x * s[b]; });
}

// Covers the vector's whole length, so the vector must not have more entries than the matrix has
// rows. Both are addressed from 0 here, unlike the operations on node pairs, which count from 1.
void InterfMesh::AddRowSums(ReaVec& vector, double factor) const
{
  for (std::uint32_t i = 0; i < vector.Length(); ++i)
    vector.Data()[i] += factor * solidMass_->SumRow(static_cast<int>(i));
}

int InterfMesh::CheckContacts()
{
  if (!fluidDomain_ || !solidDomain_) {
    Warning(1, "Fluid-Solid interface ", name_, " not correct (Fluid or Solid doesn't exist).");
    return 0;
  }
  int cursor = 0;
  // A number of 0 marks a node that the domain does not have.
  while (const Node* node = nodes_.Next(cursor))
    if (node->number[1] == 0 || node->number[2] == 0) {
      Warning(1, "Fluid-Solid interface ", name_, " not correct (Some nodes aren't in contact).");
      return 0;
    }
  return 1;
}

std::ostream& InterfMesh::Print(std::ostream& stream) const
{
  return PrintAs(stream, "\nInterfMesh ");
}

}  // namespace fluvane
