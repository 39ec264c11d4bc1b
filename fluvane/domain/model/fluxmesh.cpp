/*
 * Builds the boundary matrix of a boundary set and applies it to nodal vectors. Initialise has to
 * run first, since the product methods go through the matrix it creates; a later call reuses
 * pattern and matrix and assembles the coefficients afresh. The heat flux methods look up a
 * function of the set, sample it into the caller's work vector and add matrix times work to the
 * result. The property blocks are read in a separate step that fills paired flux and reaction
 * lists.
 */
#include "fluvane/domain/model/fluxmesh.h"

#include <strings.h>

#include <cmath>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/input/input.h"
#include "fluvane/input/keywords.h"
#include "fluvane/input/units.h"
#include "fluvane/mesh/nodegraph.h"
#include "ground/base/error.h"

namespace fluvane {

// The last two Mesh arguments are the default element type and node count. The property blocks are
// not read here; that takes a call of ReadPropertyBlocks.
FluxMesh::FluxMesh(FluidDomain* domain, int number, Input& input, int numberingIndex)
    : Mesh(number, 100, 100, input, 2, 3),
      domain_(domain),
      functions_(46, nullptr, domain),
      numberingIndex_(numberingIndex)
{}

FluxMesh::~FluxMesh() = default;

int FluxMesh::IsKindOf(const std::string& name) const
{
  return strcasecmp(name.c_str(), ClassName().c_str()) == 0 ? 1 : Mesh::IsKindOf(name);
}

double FluxMesh::GiveExtent() const
{
  return (bboxMax_ - bboxMin_).Norm();
}

void FluxMesh::Initialise()
{
  bool first = true;
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    for (std::uint32_t c = 1; c <= 3; ++c) {
      // A node with two coordinates counts as z = 0, so a 2D set gets a flat box. The first node
      // seeds both corners, because their old values need not lie within the set.
      const double x = c <= node->Length() ? (*node)[c] : 0.0;
      if (first)
        bboxMax_[c] = bboxMin_[c] = x;
      else if (x > bboxMax_[c])
        bboxMax_[c] = x;
      else if (!(x >= bboxMin_[c]))
        bboxMin_[c] = x;
    }
    first = false;
  }
  // Assembly adds to what the matrix holds, so the old coefficients are cleared first. Keeping the
  // pattern relies on the set's connectivity staying the same between calls.
  if (boundaryMatrix_) {
    boundaryMatrix_->Zero();
  } else {
    structure_ = CalcNodeElementsOfMesh(domain_->Nodes, *this, numberingIndex_);
    if (!structure_)
      FatalError("No more memory available.");
    boundaryMatrix_ = std::make_unique<SystemSparseMatrix>(*structure_);
  }
  if (kind_ == 1)
    AssembleBoundaryMassLinear(*boundaryMatrix_, numberingIndex_);
  else if (kind_ == 3)
    AssembleBoundaryMassTriangle(*boundaryMatrix_, numberingIndex_);
  else
    AssembleBoundaryMassGeneral(*boundaryMatrix_, numberingIndex_);
}

// Leaves y untouched when the set has no such function or its constant is below 1e-14 in size. A
// constant fills the whole of work; otherwise just the entries of the set's nodes, at their domain
// numbers, are overwritten.
void FluxMesh::AddFunctionProduct(int code, ReaVec& work, ReaVec& y)
{
  FluidFunction* f = functions_.GiveFluidFunction(code);
  if (!f)
    return;
  if (f->IsConstant()) {
    const double value = f->EvaluateConstant();
    if (std::fabs(value) < 1e-14)
      return;
    work = value;
  } else {
    int cursor = 0;
    while (const Node* node = nodes_.Next(cursor)) {
      const int k = node->number[numberingIndex_];
      work[static_cast<std::uint32_t>(k)] = f->EvaluateFluid(k);
    }
  }
  boundaryMatrix_->MultiplyAddTo(work, y);
}

void FluxMesh::AddHeatFlux(ReaVec& work, ReaVec& rhs)
{
  AddFunctionProduct(unknown::HeatFlux, work, rhs);
}

void FluxMesh::AddHeatFluxReaction(ReaVec& work, ReaVec& reaction)
{
  AddFunctionProduct(unknown::HeatFluxReaction, work, reaction);
}

void FluxMesh::AddBoundaryProduct(const ReaVec& x, ReaVec& y) const
{
  boundaryMatrix_->MultiplyAddTo(x, y);
}

void FluxMesh::SubtractBoundaryProduct(const ReaVec& x, ReaVec& y) const
{
  boundaryMatrix_->MultiplySubtractFrom(x, y);
}

void FluxMesh::ReadPropertyBlocks(Input& input)
{
  // A line without the opening word is pushed back, which makes the block optional and leaves the
  // line for the next reader. Each line inside appends once to both lists, so flux and reaction
  // advance together.
  const auto block = [&](const char* open, const char* close, const char* fluxWord, const char* reactionWord, int k,
                         FluidFunctionList& flux, FluidFunctionList& reaction) {
    input.NextLine();
    if (!input.HasWord(open)) {
      input.BackLine();
      return;
    }
    for (input.NextLine(); !input.HasWord(close); input.NextLine()) {
      flux.Append(GiveFluidFunction(input, fluxWord, domain_, k, nullptr, nullptr));
      reaction.Append(GiveFluidFunction(input, reactionWord, domain_, k, nullptr, nullptr));
    }
  };
  block("SpeciesProperties", "EndSpeciesProperties", "Flux_Spc", "Reac_Spc", magnitude::Spc_Flux, speciesFlux_,
        speciesReaction_);
  block("VariablesProperties", "EndVariablesProperties", "Flux_Phi", "Reac_Phi", magnitude::Phi_Flux, phiFlux_,
        phiReaction_);
}

std::ostream& FluxMesh::PrintAs(std::ostream& stream, const char* title) const
{
  stream << title << number_ << ";\n*** Plex " << elements_.Name() << " ***\n";
  int cursor = 0;
  while (const Elem* e = elements_.Next(cursor))
    e->Print(stream) << '\t';
  return stream;
}

std::ostream& FluxMesh::Print(std::ostream& stream) const
{
  return PrintAs(stream, "\nFluxMesh ");
}

}  // namespace fluvane
