/*
 * Holds the nodal values of one transported scalar, with its boundary marks, limits and
 * convergence test, and gives the fluid domain its lists of such problems. Resize must come before
 * values and marks are set, because it clears them. SetInitialData fills the nodes that are not
 * prescribed. In each step NewTimeStep imposes the values given by functions and records the
 * range, Limit clips to that range, and UpdateValues closes the step by copying the values to the
 * previous ones. Species problems differ here only in their default name and limits.
 */
#include "fluvane/domain/model/phiproblem.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/fluidfunction.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

std::uint32_t At(int node)
{
  return static_cast<std::uint32_t>(node);
}

}  // namespace

PhiProblem::PhiProblem(Input& input, FluidDomain* domain) : domain_(domain)
{
  index_ = input.GiveInt("Index");
  name_ = input.GiveWord("Name");
  if (input.HasWord("Boundary_Units")) {
    const std::string token = input.GiveWord("Boundary_Units");
    // Only a token in brackets is taken as a unit; any other word leaves the conversion as it was.
    if (!token.empty() && token[0] == '[') {
      input.GiveUnits().CheckUnits(token, magnitude::Undimensional);
      boundaryConversion_ = input.GiveUnits().GiveConversion(token, magnitude::Undimensional);
    }
  }
  // The last of the three stabilisation words wins.
  const char* const orders[] = {"AdvecStab_2nd_Order", "AdvecStab_4th_Order", "AdvecStab_Auto"};
  for (int k = 0; k < 3; ++k)
    if (input.HasWord(orders[k]))
      stabilisationOrder_ = k;
  smoothingLevel_ = input.HasWord("Phi_Smoothing") ? input.GiveInt("Phi_Smoothing") : 0;
  innerIterations_ = input.HasWord("InnerIterations") ? input.GiveInt("InnerIterations") : 1;
  convergenceNorm_ = input.GiveRealMin("Convergence_Norm", magnitude::None, 1e-10);
  // Without given limits, plus and minus 1e100 stand for no limit in practice.
  maxLimit_ = input.HasWord("MaxLimit") ? input.GiveReal("MaxLimit", magnitude::None) : 1e100;
  minLimit_ = input.HasWord("MinLimit") ? input.GiveReal("MinLimit", magnitude::None) : -1e100;
  volumeConservation_ = input.GiveIntMin("Volume_Conservation", 0);
  solvingLabel_ = "Solving " + name_;
  // Starting the recorded range at the limits leaves Upper and Lower equal to them until
  // NewTimeStep measures the real range.
  recordedMaximum_ = maxLimit_;
  recordedMinimum_ = minLimit_;
  // This entry is shared through the run state and can only go down here: problems with norms 1e-3
  // and 1e-4 leave at most 1e-4, whatever their order.
  double& norm = StateOf(domain_).convergenceNorms[22];
  norm = std::min(norm, convergenceNorm_);
}

PhiProblem::PhiProblem(int index, FluidDomain* domain, double maxLimit, double minLimit, const std::string& baseName)
    : name_(MakeSetName(baseName, index)),
      index_(index),
      domain_(domain),
      maxLimit_(maxLimit),
      minLimit_(minLimit),
      recordedMaximum_(maxLimit),
      recordedMinimum_(minLimit),
      convergenceNorm_(0.001)
{
  solvingLabel_ = "Solving " + name_;
}

PhiProblem::~PhiProblem() = default;

void PhiProblem::FixNode(int node)
{
  // Without a conditional function the marks have no bits: no effect.
  conditional_.Set(node);
}

// A node driven by the function is also prescribed, and second takes precedence over first. When
// neither is 1 the marks stay as they are.
void PhiProblem::SetNodeCondition(int node, int first, int second)
{
  if (second == 1) {
    functionDriven_.Set(node);
    prescribed_.Set(node);
  } else if (first == 1) {
    prescribed_.Set(node);
  }
}

// With flag 0 the node is released but keeps its current value. Otherwise the value goes into both
// the current and the previous field, so the node has no jump within the step.
void PhiProblem::SetBoundaryValue(int node, int flag, double value)
{
  if (flag)
    prescribed_.Set(node);
  else
    prescribed_.Clear(node);
  if (!flag)
    return;
  values_[At(node)] = previous_[At(node)] = value;
  if (value > maxLimit_ || value < minLimit_)
    FatalError("Wrong boundary conditions found for ", GiveName(), ".\nGiven value ", value,
               " exceeds defined limits (", minLimit_, " , ", maxLimit_, ").");
}

void PhiProblem::Resize()
{
  nodeCount_ = domain_->NodeCount;
  const auto n = static_cast<std::uint32_t>(nodeCount_);
  for (ReaVec* v : {&values_, &previous_}) {
    v->Resize(n);
    if (n > 0)
      *v = 0.0;
  }
  for (BitVec* b : {&prescribed_, &functionDriven_}) {
    b->Resize(n);
    *b = 0;
  }
  // The conditional marks are sized only if the function is already set, so it must be read before
  // this call for FixNode to have any effect.
  if (conditionalFunction_) {
    conditional_.Resize(n);
    conditional_ = 0;
  }
}

void PhiProblem::SetInitialData()
{
  // The function is required even if all the nodes are prescribed.
  if (!valueFunction_)
    FatalError("Wrong initial data found in Phi Problem ", GiveName());
  for (int i = 1; i <= nodeCount_; ++i)
    if (!prescribed_.Test(i))  // a boundary condition's value stays
      values_[At(i)] = valueFunction_->EvaluateFluid(i);
}

void PhiProblem::NewTimeStep()
{
  if (!valueFunction_)
    FatalError("Wrong initial data found in Phi Problem ", GiveName());
  held_.Begin(domain_->Theta);
  // A constant function needs no new evaluation, as its nodes already hold the value.
  if (valueFunction_->IsVariable() != 0)
    for (int i = 1; i <= nodeCount_; ++i)
      if (functionDriven_.Test(i))
        held_.Hold(values_, previous_, i, valueFunction_->EvaluateFluid(i));
  ApplyConditionalFunction();
  // The range of the step holds the held values at its end.
  if (nodeCount_ > 0) {
    recordedMaximum_ = values_.Max();
    recordedMinimum_ = values_.Min();
  }
  // Must follow the range above; afterwards the held nodes no longer carry their end-of-step
  // values.
  held_.EnterHalfStep();
}

void PhiProblem::ApplyConditionalFunction()
{
  if (!conditionalFunction_)
    return;
  for (int i = 1; i <= nodeCount_; ++i) {
    if (!conditional_.Test(i))
      continue;
    const double c = conditionalFunction_->EvaluateFluid(i);
    // The sign decides: positive prescribes the node at the function's value, negative releases
    // it, and exactly zero keeps the state from before.
    if (c > 0.0) {
      prescribed_.Set(i);
      if (valueFunction_)
        held_.Hold(values_, previous_, i, valueFunction_->EvaluateFluid(i));
    } else if (c < 0.0) {
      prescribed_.Clear(i);
    }
  }
}

void PhiProblem::SetFunction1(const char* keyword, Input& input)
{
  conditionalFunction_ = GiveFluidFunction(input, keyword, domain_, magnitude::Undimensional, nullptr, nullptr);
}

void PhiProblem::SetFunction2(const char* keyword, Input& input)
{
  valueFunction_ = GiveFluidFunction(input, keyword, domain_, magnitude::Undimensional, nullptr, nullptr);
}

// The tighter of the fixed limit and the recorded maximum: a limit of 1 with a recorded 0.8 gives
// 0.8.
double PhiProblem::Upper() const
{
  return std::min(maxLimit_, recordedMaximum_);
}

double PhiProblem::Lower() const
{
  return std::max(minLimit_, recordedMinimum_);
}

void PhiProblem::Limit()
{
  if (nodeCount_ > 0)
    values_.limit(Upper(), Lower());
}

// Only widens the recorded range. With a fixed limit of 1, a maximum of 1.5 is recorded, but Upper
// still returns 1.
void PhiProblem::SetLimits(double maximum, double minimum)
{
  recordedMaximum_ = std::max(recordedMaximum_, maximum);
  recordedMinimum_ = std::min(recordedMinimum_, minimum);
}

void PhiProblem::UpdateValues(double w)
{
  // For w below 1 the values are extrapolated from the previous ones, which can overshoot, so they
  // are clipped again. With w = 1 they stay as solved.
  if (w < 1.0 && nodeCount_ > 0) {
    values_.Extrapolate(previous_, w);
    values_.limit(Upper(), Lower());
  }
  // Needs the old previous_ for comparison and so runs before the copy below. Its tolerance is a
  // hundredth of the convergence norm: 1e-5 for a norm of 1e-3.
  if (volumeConservation_ && !hasSources_ && !StateOf(domain_).startUpFlag)
    domain_->CorrectVolumeConservation(previous_, values_, Upper(), Lower(), 0.01 * convergenceNorm_, 10);
  previous_ = values_;
  held_.Restore();
}

int PhiProblem::CheckConvergence()
{
  // Relative to the largest magnitude in the field; the small term keeps an all-zero field from
  // giving 0 / 0. IsSteady reads this stored ratio, so it reflects the last call made here.
  incrementRatio_ = increment_ / (values_.MaxAbs() + 1e-14);
  std::cout << "VarIncrRatio(" << GiveName() << ") " << incrementRatio_ << std::endl;
  if (!std::isfinite(incrementRatio_))
    FatalError("Problem ", GiveName(), "diverged");
  return incrementRatio_ <= convergenceNorm_ ? 1 : 0;
}

int PhiProblem::IsSteady()
{
  return incrementRatio_ < domain_->SteadyNorm ? 1 : 0;
}

std::string PhiProblem::GiveName() const
{
  return name_.empty() ? GiveClassName() : name_;
}

int PhiProblem::IsKindOf(const std::string& className) const
{
  return strcasecmp(GiveClassName().c_str(), className.c_str()) == 0 ? 1 : 0;
}

SpcProblem::SpcProblem(Input& input, FluidDomain* domain) : PhiProblem(input, domain) {}

// The lower limit of 0 keeps clipped species values from going negative.
SpcProblem::SpcProblem(int index, FluidDomain* domain) : PhiProblem(index, domain, 1e100, 0.0, "Species") {}

void FluidDomain::AddPhiProblem(int index)
{
  PhiProblems.Put(index, std::make_unique<PhiProblem>(index, this, 1e100, -1e100, "Phi_Variable"));
}

void FluidDomain::AddSpeciesProblem(int index)
{
  SpeciesProblems.Put(index, std::make_unique<SpcProblem>(index, this));
}

void FluidDomain::ResizeProblems()
{
  int cursor = 0;
  while (PhiProblem* p = PhiProblems.Next(cursor))
    p->Resize();
  // The cursor is reset because the second list is walked from its own start.
  cursor = 0;
  while (SpcProblem* p = SpeciesProblems.Next(cursor))
    p->Resize();
}

}  // namespace fluvane

namespace fluvane {

// Runs after ResizeProblems, which would wipe the values. UpdateValues(1.0) extrapolates nothing
// and makes the previous field equal to the initial one, and problems whose equation is switched
// off are left alone.
void FluidDomain::InitialiseProblems()
{
  const auto initialise = [](auto& problems) {
    int cursor = 0;
    while (PhiProblem* p = problems.Next(cursor)) {
      p->SetInitialData();
      p->UpdateValues(1.0);
    }
  };
  if (EquationFlags[equation::PhiProblems])
    initialise(PhiProblems);
  if (EquationFlags[equation::Species])
    initialise(SpeciesProblems);
}

}  // namespace fluvane
