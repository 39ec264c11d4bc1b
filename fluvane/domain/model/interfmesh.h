#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "fluvane/domain/model/fluidfunction.h"
#include "fluvane/mesh/mesh.h"
#include "ground/base/intvec.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {

class FluidDomain;
class Input;
class TotalDomain;

// A boundary set whose nodes belong to the fluid and to the solid domain:
// its contact resistances (thermal, per species, per Phi problem), each
// node's number in either domain and its boundary mass matrix in either
// numbering. A fluid vector is indexed by fluid numbers, a solid vector by
// solid numbers.
class InterfMesh : public Mesh {
 public:
  // The set of the input's current card and its two property blocks; the
  // owner reads the element list afterwards.
  InterfMesh(TotalDomain* total, int number, Input& input, int defaultType, int defaultNnode);
  ~InterfMesh() override;

  // Node count, corners, the node numbers in both domains and, once, the
  // boundary mass matrices (added into, not cleared).
  void Initialise() override;
  std::string GiveName() const override { return name_.empty() ? ClassName() : name_; }
  int IsKindOf(const std::string& name) const override;

  // y += M w with w[node] = 1 / resistance (1e100 where |resistance| <
  // 1e-14): kind 1 thermal, 2 species index, 3 Phi problem index; nothing
  // without that resistance. A constant resistance fills the whole of w.
  virtual void AddFluidResistance(ReaVec& weights, ReaVec& result, int kind, int index);
  virtual void AddSolidResistance(ReaVec& weights, ReaVec& result, int kind, int index);
  // Node-pair operations over the set's nodes (f fluid, s solid vectors).
  virtual void SumAcross(ReaVec& f, ReaVec& s);
  virtual void CrossAdd(ReaVec& fTarget, const ReaVec& fSource, ReaVec& sTarget, const ReaVec& sSource);
  virtual void Average(ReaVec& f, ReaVec& s);
  virtual void CompareSides(ReaVec& fTarget, const ReaVec& fSource, ReaVec& sTarget, const ReaVec& sSource);
  virtual double MaxDifference(const ReaVec& f, const ReaVec& s) const;
  // s[b] = x f[a] + (1 - x) s[b] (a plain copy for x = 1).
  virtual void FluidToSolid(const ReaVec& f, ReaVec& s, double x);
  // f[a] = x s[b] + (1 - x) f[a] (a plain copy for x = 1).
  virtual void SolidToFluid(ReaVec& f, const ReaVec& s, double x);
  virtual void RelaxFluid(ReaVec& f, const ReaVec& fOld, double x);
  virtual void RelaxSolid(ReaVec& s, const ReaVec& sOld, double x);
  // vector[i] += factor times the row sum i of the solid mass matrix.
  virtual void AddRowSums(ReaVec& vector, double factor) const;
  // 1 when both domains exist and every node is in both; else a level-1
  // warning and 0.
  virtual int CheckContacts();
  virtual std::ostream& Print(std::ostream& stream) const;
  virtual std::string ClassName() const { return "InterfMesh"; }

  // 1 when the set has the resistance of that kind and index.
  int HasFluidResistance(int kind, int index) const;
  int GiveNodeCount() const { return nodeCount_; }
  const ReaVec& GiveMaxCorner() const { return maxCorner_; }
  const ReaVec& GiveMinCorner() const { return minCorner_; }
  const SystemSparseMatrix* GiveFluidMass() const { return fluidMass_.get(); }
  const SystemSparseMatrix* GiveSolidMass() const { return solidMass_.get(); }

 private:
  // The resistance function of a kind and index on one side, null when none.
  FluidFunction* Resistance(int kind, int index, bool fluid) const;
  void AddResistance(ReaVec& weights, ReaVec& result, int kind, int index, bool fluid);
  // The "<open>" ... "<close>" block of resistance lines, when present.
  void ReadResistances(Input& input, const char* open, const char* close, const char* word, int magnitude,
                       FluidFunctionList& fluid, FluidFunctionList& solid);
  template <class Pair>
  void ForPairs(Pair pair) const;

  TotalDomain* totalDomain_;  // not owned
  FluidDomain* fluidDomain_;  // not owned
  FluidDomain* solidDomain_;  // not owned
  std::int32_t nodeCount_ = -1;
  std::string name_;
  IntVec fluidNumbers_, solidNumbers_;
  ReaVec maxCorner_{3, 0.0}, minCorner_{3, 0.0};
  std::unique_ptr<FluidFunction> restTemFluid_, restTemSolid_;
  FluidFunctionList phiResistanceFluid_{1, "Phi_Resistance"}, phiResistanceSolid_{1, "Phi_Resistance"};
  FluidFunctionList spcResistanceFluid_{1, "Spc_Resistance"}, spcResistanceSolid_{1, "Spc_Resistance"};
  // The patterns outlive the matrices on them: declared first.
  std::unique_ptr<SparseMatrixStruct> fluidStructure_, solidStructure_;
  std::unique_ptr<SystemSparseMatrix> fluidMass_, solidMass_;
};

}  // namespace fluvane
