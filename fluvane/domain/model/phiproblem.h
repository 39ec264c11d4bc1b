#pragma once

#include <memory>
#include <string>

#include "fluvane/domain/model/heldvalues.h"
#include "fluvane/input/units.h"
#include "ground/base/bitvec.h"
#include "ground/base/reavec.h"

namespace fluvane {

class FluidDomain;
class FluidFunction;
class FluidMesh;
class Input;
class SparseMatrix;

// A user-defined scalar transport problem of a fluid or solid domain: its
// values and previous values, prescribed and conditional nodes, value and
// conditional functions, bound and convergence test. Nodes are the
// domain's local numbers 1..node count.
class PhiProblem {
 public:
  // A "NewPhiDefinition" line (the reader's current line).
  PhiProblem(Input& input, FluidDomain* domain);
  // A default problem "<baseName>_<index>" with these limits.
  PhiProblem(int index, FluidDomain* domain, double maxLimit, double minLimit, const std::string& baseName);
  virtual ~PhiProblem();
  PhiProblem(const PhiProblem&) = delete;
  PhiProblem& operator=(const PhiProblem&) = delete;

  // also: SetConditional
  // Marks the node as governed by the conditional function (nothing
  // without one).
  virtual void FixNode(int node);
  // second set: function-driven and prescribed; else first set: prescribed.
  virtual void SetNodeCondition(int node, int first, int second);
  // also: SetFixedValue
  // Prescribed bit = flag; with flag set the value (already in the
  // problem's units) becomes the value and previous value, checked against
  // the limits.
  virtual void SetBoundaryValue(int node, int flag, double value);
  // The conversion of a bare boundary value ("Boundary_Units").
  const UnitConversion& GiveBoundaryConversion() const { return boundaryConversion_; }

  // One step in a fluid (solid) domain under the timer of the solving
  // label: assembly into the domain's SystemMatrix and Work1, the solve
  // within the bound, the limit.
  virtual void AssembleFluid();
  virtual void SolveFluidSystem();
  virtual void SolveFluid();
  virtual void AssembleSolid();
  virtual void SolveSolidSystem();
  virtual void SolveSolid();
  virtual void Resize();
  // The coefficient vectors over every set that has them all: volume-
  // weighted nodal means (a species solid keeps the last set's value).
  virtual void CollectFluidCoefficients(ReaVec& f1t, ReaVec& f1c, ReaVec& f2, ReaVec& f3, ReaVec& f4, ReaVec& f5);
  virtual void CollectSolidCoefficients(ReaVec& f1, ReaVec& f2xx, ReaVec& f2xy, ReaVec& f2xz, ReaVec& f2yy,
                                        ReaVec& f2yz, ReaVec& f2zz, ReaVec& f3, ReaVec& f4);
  // The fluid (solid) functions of one set at its nodes; a missing one is
  // fatal.
  virtual void BindFluidSetFunctions(FluidMesh& set, ReaVec& f1t, ReaVec& f1c, ReaVec& f2, ReaVec& f3, ReaVec& f4,
                                     ReaVec& f5);
  virtual void BindSolidSetFunctions(FluidMesh& set, ReaVec& f1, ReaVec& f2xx, ReaVec& f2xy, ReaVec& f2xz, ReaVec& f2yy,
                                     ReaVec& f2yz, ReaVec& f2zz, ReaVec& f3, ReaVec& f4);
  // qf += Mb f, qr += Mb r over the body sets with both the boundary flux
  // and reaction functions of the problem (f, r scratch).
  virtual void AddBoundaryTerms(ReaVec& f, ReaVec& r, ReaVec& qf, ReaVec& qr);
  // also: CheckInitialData
  // Function-driven values refreshed, the conditional function applied,
  // the recorded range reset to the values' range.
  virtual void NewTimeStep();
  // End of step with the time weight w: extrapolation (w < 1), clamping,
  // previous values = values.
  virtual void UpdateValues(double w);
  virtual void ApplyConditionalFunction();
  // The conditional function (SetFunction1) and the value function
  // (SetFunction2) after the keyword of the reader's line.
  virtual void SetFunction1(const char* keyword, Input& input);
  virtual void SetFunction2(const char* keyword, Input& input);
  virtual void SetInitialData();
  // The increment ratio written and tested against the norm; 1 converged.
  virtual int CheckConvergence();
  virtual int IsSteady();
  virtual void Limit();
  virtual void SetLimits(double maximum, double minimum);
  virtual double& GiveMaximum() { return recordedMaximum_; }
  virtual double& GiveMinimum() { return recordedMinimum_; }
  virtual std::string GiveName() const;
  virtual std::string GiveClassName() const { return "PhiProblem"; }
  virtual int IsKindOf(const std::string& className) const;

  int GiveIndex() const { return index_; }
  ReaVec& GiveValues() { return values_; }
  ReaVec& GivePreviousValues() { return previous_; }
  const BitVec& GivePrescribed() const { return prescribed_; }
  const BitVec& GiveFunctionDriven() const { return functionDriven_; }
  const BitVec& GiveConditional() const { return conditional_; }
  double GiveIncrement() const { return increment_; }
  void SetIncrement(double increment) { increment_ = increment; }
  double GiveConvergenceNorm() const { return convergenceNorm_; }
  int GiveStabilisationOrder() const { return stabilisationOrder_; }
  int GiveSmoothingLevel() const { return smoothingLevel_; }
  int GiveInnerIterations() const { return innerIterations_; }
  int GiveVolumeConservation() const { return volumeConservation_; }
  double GiveMaxLimit() const { return maxLimit_; }
  double GiveMinLimit() const { return minLimit_; }
  const std::string& GiveSolvingLabel() const { return solvingLabel_; }
  FluidDomain* GiveDomain() const { return domain_; }

 protected:
  // The species coefficient and boundary functions instead of the Phi ones.
  virtual bool IsSpecies() const { return false; }
  // Boundary terms, then the prescribed rows, of either assembly.
  void FinishAssembly(ReaVec& f, ReaVec& r);
  // Upper and lower bound of the values: the limits narrowed by the
  // recorded range.
  double Upper() const;
  double Lower() const;

  std::string name_;
  std::string solvingLabel_;
  int index_ = 0;
  FluidDomain* domain_;  // not owned
  int nodeCount_ = 0;
  int stabilisationOrder_ = 1;
  int smoothingLevel_ = 0;
  int innerIterations_ = 1;
  int volumeConservation_ = 0;
  int hasSources_ = 0;
  double maxLimit_ = 1e100;
  double minLimit_ = -1e100;
  double recordedMaximum_ = 1e100;
  double recordedMinimum_ = -1e100;
  double increment_ = 0.001;
  double incrementRatio_ = 0.0;
  UnitConversion boundaryConversion_;
  double convergenceNorm_ = 1e-10;
  ReaVec values_, previous_;
  HeldValues held_;
  BitVec prescribed_, functionDriven_, conditional_;
  std::unique_ptr<FluidFunction> valueFunction_, conditionalFunction_;
};

// A species transport problem: a Phi problem with the species coefficient
// functions.
class SpcProblem : public PhiProblem {
 public:
  // A "NewSpecDefinition" line.
  SpcProblem(Input& input, FluidDomain* domain);
  // A default species problem "Species_<index>", limits 1e100 and 0.
  SpcProblem(int index, FluidDomain* domain);

  std::string GiveClassName() const override { return "SpcProblem"; }

 protected:
  bool IsSpecies() const override { return true; }
};

}  // namespace fluvane
