// Phases of a time step over the fluid and solid domains, the convergence
// test and the total domain's initialisation.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iostream>

#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

// The largest of the increment norms of codes first..last of a domain.
double LargestIncrement(const FluidDomain* d, int first, int last)
{
  double largest = 0.0;
  if (d)
    for (int code = first; code <= last; ++code) {
      const double norm = d->ProblemValuesB[static_cast<std::uint32_t>(code)];
      // std::max(largest, NaN) would return largest, because comparisons with NaN are false, so
      // NaN needs this early return.
      if (std::isnan(norm))
        return norm;  // a diverged solve is not hidden by the others
      largest = std::max(largest, norm);
    }
  return largest;
}

}  // namespace

void TotalDomain::Initialise()
{
  // At least one of the two domains must exist, as the pointer is used without a test.
  const FluidDomain* first = Fluid ? static_cast<const FluidDomain*>(Fluid) : Solid;
  MaxCoordinates = first->MaxCoordinates;
  MinCoordinates = first->MinCoordinates;
  if (Fluid && Solid) {
    MaxCoordinates.MaxWith(Solid->MaxCoordinates);
    MinCoordinates.MinWith(Solid->MinCoordinates);
  }
  // Ten diagonals of the bounding box count as far away. A unit cube has a diagonal of about 1.73,
  // so far is 17.3; with its x range at 100 to 101 the largest minimum coordinate is 100 and the
  // warning appears.
  const double far = 10.0 * (MaxCoordinates - MinCoordinates).Norm();
  if (MaxCoordinates.Min() < -far || MinCoordinates.Max() > far)
    Warning(0, "Geometry position may reduce calculation precision.\n\t",
            "It is recommended to center domain in origin.");
  CheckInterfaces();
  // Coupling switches, sized and indexed by problem index.
  const auto largestIndex = [](const FluidDomain* d, bool species) {
    // A missing domain or an empty list counts as 0, so the larger of the two domains decides the
    // size.
    if (!d)
      return 0;
    const int last = species ? d->SpeciesProblems.Last() : d->PhiProblems.Last();
    return std::max(last, 0);
  };
  ThermallyCoupled = 0;
  SpeciesCoupled.Resize(std::max(largestIndex(Fluid, true), largestIndex(Solid, true)), 0);
  PhiCoupled.Resize(std::max(largestIndex(Fluid, false), largestIndex(Solid, false)), 0);
  SetCouplingSwitches();
  CapSolverTolerances();
}

// Keeps the linear solvers more accurate than the strictest convergence test, with a ceiling of
// one fifth of the smallest norm: a norm of 1e-3 gives 2e-4. Entry 22 is lowered while phi
// problems are read, so they must be read before this runs.
void TotalDomain::CapSolverTolerances()
{
  const RunState& run = State;
  double smallest = run.convergenceNorms[1];
  for (std::size_t i = 1; i <= 23; ++i)
    smallest = std::min(smallest, run.convergenceNorms[i]);
  const double ceiling = 0.2 * smallest;
  for (FluidDomain* d : {static_cast<FluidDomain*>(Fluid), static_cast<FluidDomain*>(Solid)})
    if (d)
      for (Solver* solver : {d->ConvectionDiffusionSolver.get(), d->DiffusionSolver.get()})
        if (solver)
          solver->CapTolerance(ceiling);
}

void TotalDomain::WriteInitialData(std::ostream& stream)
{
  WriteResults(stream);
}

void TotalDomain::NewTimeStep()
{
  if (Fluid)
    Fluid->NewTimeStep();
  if (Solid)
    Solid->NewTimeStep();
  // Read after the fluid domain has begun its step. Without a fluid, or when the minimum is not
  // positive, the reference density is 0.
  const double a = Fluid ? Fluid->Dn.Min() : 0.0;
  State.referenceDensity = a > 0.0 ? a : 0.0;
}

void TotalDomain::BeginIteration()
{
  // The small fill comes before the domains compute their values, so an entry left untouched still
  // gives CheckConvergence a nonzero divisor.
  State.referenceValues = RunState::Filled(1e-14);
  if (Fluid)
    Fluid->CalcReferenceValues();
  if (Solid)
    Solid->CalcReferenceValues();
}

// Only the fluid domain takes part. MoveMeshAhead is paired with the MoveMeshBack in
// SolvePostUncoupled, so the coupled problems are solved between the two.
void TotalDomain::SolvePreUncoupled()
{
  TimeTable timer("Solving Pre-Uncoupled Problems");
  if (Fluid) {
    Fluid->MoveMeshAhead();
    Fluid->SolveSmagorinskyModel();
    Fluid->SolveMixingLengthModel();
  }
}

// Runs each group its own number of inner iterations; a count of 0 skips the group. Bodies move
// once per call, after momentum, pressure and turbulence and before temperature, and stay put
// while the start-up flag is set.
void TotalDomain::SolveCoupled()
{
  TimeTable timer("Solving Coupled Problems");
  for (int i = 0; i < VCInnerIterations; ++i)
    SolveMomentum();
  for (int i = 0; i < PRInnerIterations; ++i)
    SolvePressure();
  for (int i = 0; i < TBInnerIterations; ++i)
    SolveTurbulence();
  if (State.startUpFlag == 0) {
    if (Fluid)
      Fluid->MoveBodies();
    if (Solid)
      Solid->MoveBodies();
  }
  for (int i = 0; i < TMInnerIterations; ++i)
    SolveTemperature();
  for (int i = 0; i < ASInnerIterations; ++i)
    SolveSpeciesProblems();
  for (int i = 0; i < PHInnerIterations; ++i)
    SolvePhiProblems();
}

void TotalDomain::SolveTurbulence()
{
  if (Fluid)
    Fluid->SolveTurbulence();
}

void TotalDomain::SolvePostUncoupled()
{
  TimeTable timer("Solving Post-Uncoupled Problems");
  if (Fluid) {
    Fluid->SolveVelocityProjection();
    Fluid->SolveTranspiration();
    // The mesh returns before the new deformation is solved.
    Fluid->MoveMeshBack();
    if (State.startUpFlag == 0)
      Fluid->SolveMeshDeformation(0);
    Fluid->SolveShapeOptimisation();
  }
  if (Solid) {
    Solid->SolveVelocityProjection();
    Solid->SolveSolidStructure();
    Solid->SendToBrickor();
    Solid->ExchangeWithKorvi();
  }
}

// Returns 1 only when velocity, pressure and temperature, the domains' own problems and the body
// motions all pass. The first failure returns 0 at once, so the ratios of the variables after it
// keep their values from an earlier call.
int TotalDomain::CheckConvergence()
{
  RunState& run = State;
  run.autoFactor = 1e100;
  struct Variable {
    int entry, first, last;
    const char* label;
    const char* diverged;
  };
  for (const Variable& v : {Variable{1, 1, 3, "VarIncrRatio(Vel) ", "Fluid nonlinear algorithm diverged"},
                            Variable{2, 4, 4, "VarIncrRatio(Pre) ", "Fluid nonlinear algorithm diverged"},
                            Variable{3, 5, 5, "VarIncrRatio(Tem) ", "Temperature solver diverged"}}) {
    const auto k = static_cast<std::size_t>(v.entry);
    run.incrementSums[k] = LargestIncrement(Fluid, v.first, v.last) + LargestIncrement(Solid, v.first, v.last);
    double r = run.incrementSums[k] / run.referenceValues[k];
    run.incrementRatios[k] = r;
    if (!std::isfinite(r))
      FatalError(v.diverged);
    std::cout << v.label << r << std::endl;
    // A velocity ratio above 1 is replaced by 1 after it has been printed, and the mean speed is
    // then taken from the increment. The tiny term avoids a division by zero volume.
    if (v.entry == 1 && r > 1.0) {
      r = run.incrementRatios[k] = 1.0;
      run.meanSpeed = run.incrementSums[k] / (run.totalFluidVolume + 1e-14);
    }
    const double norm = run.convergenceNorms[k];
    // The strictest variable sets the time step factor. With a norm of 1e-3, a ratio of 5e-4 gives
    // 2 cubed = 8 and a ratio of 2e-3 gives 0.125; the floor is 0.1. Ratios near zero are skipped,
    // as they would blow up the quotient.
    if (r > 1e-14)
      run.autoFactor = std::min(run.autoFactor, std::max(std::pow(norm / r, 3.0), 0.1));
    if (r > norm)
      return 0;
  }
  for (FluidDomain* d : {static_cast<FluidDomain*>(Fluid), static_cast<FluidDomain*>(Solid)})
    if (d && !d->ProblemsConverged())
      return 0;
  for (FluidDomain* d : {static_cast<FluidDomain*>(Fluid), static_cast<FluidDomain*>(Solid)}) {
    if (!d)
      continue;
    // Each domain is walked with a fresh cursor, and one body whose motion still changes by more
    // than 0.05 calls for another iteration.
    int cursor = 0;
    while (const BodyMesh* body = d->NextBodyMesh(cursor))
      if (body->GiveMotionChange() > 0.05)
        return 0;
  }
  // If all the ratios were negligible the factor is still 1e100 and becomes 10 here.
  run.autoFactor = std::clamp(run.autoFactor, 0.05, 10.0);
  std::cout << "AutoFact_Time_Increment " << run.autoFactor << std::endl;
  return 1;
}

int TotalDomain::CheckSteadyState()
{
  const RunState& run = State;
  const int threshold = std::min(SteadyStateMark1, SteadyStateMark2);
  // The negated comparison makes a NaN ratio count as not steady.
  for (std::size_t k = 1; k <= 3; ++k)
    if (!(threshold > run.incrementRatios[k]))
      return 0;
  // The problems' own steady tests, the solid domain's first.
  for (FluidDomain* d : {static_cast<FluidDomain*>(Solid), static_cast<FluidDomain*>(Fluid)})
    if (d && !d->ProblemsSteady())
      return 0;
  SteadyStateMark1 = SteadyStateMark2 = 1;
  return 1;
}

}  // namespace fluvane
