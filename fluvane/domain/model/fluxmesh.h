#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "fluvane/domain/model/fluidfunction.h"
#include "fluvane/mesh/mesh.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {

class FluidDomain;
class Input;

// What crosses a boundary set: its boundary matrix B (area or length
// weights of the nodes and their neighbours), its bounding box, its heat
// flux functions and the flux and reaction functions of the Phi and species
// problems. Exists only as the flux part of a body set.
class FluxMesh : public Mesh {
 public:
  FluxMesh(FluidDomain* domain, int number, Input& input, int numberingIndex);
  ~FluxMesh() override;

  // Bounding box, then B zeroed (built the first time) and the set's
  // boundary mass added.
  void Initialise() override;
  std::string GiveName() const override { return name_.empty() ? ClassName() : name_; }
  int IsKindOf(const std::string& name) const override;

  // rhs += B work, work the set's HeatFlux (HeatFluxReaction) function.
  virtual void AddHeatFlux(ReaVec& work, ReaVec& rhs);
  virtual void AddHeatFluxReaction(ReaVec& work, ReaVec& reaction);
  virtual void AddBoundaryProduct(const ReaVec& x, ReaVec& y) const;       // y += B x
  virtual void SubtractBoundaryProduct(const ReaVec& x, ReaVec& y) const;  // y -= B x
  virtual int GiveNumberingIndex() const { return numberingIndex_; }
  virtual std::ostream& Print(std::ostream& stream) const;
  virtual std::string ClassName() const { return "FluxMesh"; }

  // Length of the bounding-box diagonal.
  double GiveExtent() const;
  const ReaVec& GiveMaxCorner() const { return bboxMax_; }
  const ReaVec& GiveMinCorner() const { return bboxMin_; }
  FluidDomain* GiveDomain() const { return domain_; }
  const SystemSparseMatrix* GiveBoundaryMatrix() const { return boundaryMatrix_.get(); }
  FluidFuncTbl& GiveFunctions() { return functions_; }
  FluidFunction* GivePhiFlux(int i) const { return phiFlux_.IsFree(i) ? nullptr : phiFlux_.Get(i); }
  FluidFunction* GivePhiReaction(int i) const { return phiReaction_.IsFree(i) ? nullptr : phiReaction_.Get(i); }
  FluidFunction* GiveSpeciesFlux(int i) const { return speciesFlux_.IsFree(i) ? nullptr : speciesFlux_.Get(i); }
  FluidFunction* GiveSpeciesReaction(int i) const
  {
    return speciesReaction_.IsFree(i) ? nullptr : speciesReaction_.Get(i);
  }

 protected:
  // The optional "SpeciesProperties" and "VariablesProperties" blocks after
  // the set's line.
  void ReadPropertyBlocks(Input& input);
  std::ostream& PrintAs(std::ostream& stream, const char* title) const;
  void AddFunctionProduct(int code, ReaVec& work, ReaVec& y);

  FluidDomain* domain_;  // not owned
  std::string name_;
  ReaVec bboxMax_{3, 0.0}, bboxMin_{3, 0.0};
  FluidFuncTbl functions_;
  FluidFunctionList phiFlux_{1, "Phi_Flux"}, phiReaction_{1, "Phi_Reaction"};
  FluidFunctionList speciesFlux_{1, "Spc_Flux"}, speciesReaction_{1, "Spc_Reaction"};
  std::int32_t numberingIndex_;
  // The pattern outlives the matrix on it: declared first.
  std::unique_ptr<SparseMatrixStruct> structure_;
  std::unique_ptr<SystemSparseMatrix> boundaryMatrix_;
};

}  // namespace fluvane
