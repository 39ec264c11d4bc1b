#pragma once

#include <memory>
#include <string>

#include "fluvane/domain/model/fluxmesh.h"
#include "fluvane/linalg/solver.h"
#include "ground/base/bitvec.h"
#include "ground/base/intvec.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {

// A scalar surface problem on one boundary set of the fluid domain: a
// source around a focus node spread by a surface Laplace equation, zero on
// the edges of the surface, scaled so that its largest value is the
// amplitude. Values are in the order of the set's node list.
class BoundProblem {
 public:
  BoundProblem(int index, FluxMesh* mesh, int numberingIndex, double amplitude, const std::string& baseName);
  virtual ~BoundProblem();
  BoundProblem(const BoundProblem&) = delete;
  BoundProblem& operator=(const BoundProblem&) = delete;

  virtual void FixNode(int local) { prescribed_.Set(local); }
  // Prescribes the nodes on the edges of the surface.
  virtual void FindBoundary();
  virtual void Assemble();
  // Right-hand side (r^3 - 2 r^2 + 1) times the nodal area, r the front
  // distance from the focus (a domain number) over that of the nearest
  // node next to an edge; nodes the front never reaches get none.
  virtual void SetFrontSource(int focus);
  virtual void SolveScaled();
  virtual double& GiveAmplitude() { return amplitude_; }
  virtual void AssembleElements();
  // vector[domain number] = value, for the set's nodes only.
  virtual void ScatterValues(ReaVec& vector) const;
  virtual std::string GiveName() const { return name_.empty() ? GiveClassName() : name_; }
  virtual std::string GiveClassName() const { return "BoundProblem"; }
  virtual int IsKindOf(const std::string& name) const;

  const ReaVec& GiveValues() const { return values_; }
  const ReaVec& GiveRightHandSide() const { return rhs_; }
  const ReaVec& GiveNodalArea() const { return area_; }
  const ReaVec& GiveNodalSize() const { return size_; }
  const BitVec& GivePrescribed() const { return prescribed_; }
  int GiveLocal(int domainNumber) const
  {
    return domainNumber >= 1 && domainNumber <= domainToLocal_.Length() ? domainToLocal_[domainNumber] : 0;
  }

 private:
  std::string name_, label_;
  int index_, numberingIndex_;
  FluxMesh* mesh_;  // not owned
  int count_;
  double amplitude_;
  ReaVec values_;
  // The pattern outlives the matrix on it: declared first.
  std::unique_ptr<SparseMatrixStruct> pattern_;
  std::unique_ptr<SystemSparseMatrix> matrix_;
  ReaVec rhs_, area_, size_;
  BitVec prescribed_;
  std::unique_ptr<Solver> solver_;
  IntVec domainToLocal_, localToDomain_;
};

}  // namespace fluvane
