// The analysis: initialisation, start-up phase, time loop with its
// nonlinear iteration, acceleration phases.
#include <cmath>
#include <iostream>

#include "fluvane/driver/problem.h"
#include "fluvane/driver/progress.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/units.h"
#include "fluvane/linalg/solvelog.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

// A line on the standard output, ended and flushed.
template <class... Parts>
void Print(const Parts&... parts)
{
  (std::cout << ... << parts) << std::endl;
}

// f(j) = sin^2(j pi / 2N) below N, 1 from N on.
double RampValue(int j, int n)
{
  // Also keeps n = 0 away from the division below.
  if (j >= n)
    return 1.0;
  const double s = std::sin(j * M_PI / (2.0 * n));
  return s * s;
}

}  // namespace

void Problem::Run()
{
  LoopClock wall;
  ReadData();
  ReadDomains();
  InitDomains();
  OpenOutputs();
  InitialPhase();
  WriteInitialResults();
  RunState& run = State;
  // Started after the initial phase, so start-up intervals do not count in the mean step time.
  wall.StartLoop(run.step);
  // The limit is read again on each pass because the body changes it: CheckSteadyState sets it to
  // 0 to end the run, and AccelerationPhase adds steps.
  while (run.step <= run.numberOfSteps) {
    int iterations = 0;
    {
      TimeTable timer("Interval Calculations");
      TheSolveLog().Clear();
      NewTimeStep();
      SolvePreUncoupled();
      do {
        BeginIteration();
        SolveCoupled();
        ++iterations;
      } while (!CheckConvergence());
      SolvePostUncoupled();
      CheckSteadyState();
      FinishTimeStep();
      WriteResults();
      AccelerationPhase();
    }
    // Built after the acceleration phase so that the total includes steps just added, and before
    // the step number moves on.
    const std::string progress = ProgressLine({run.step, run.numberOfSteps, iterations, TheSolveLog().Summary(),
                                               wall.Elapsed(), wall.Remaining(run.step, run.numberOfSteps)},
                                              Verbosity());
    // ProgressLine gives an empty text at verbosity 2, which would print as a blank line.
    if (!progress.empty())
      Print(progress);
    ++run.step;
  }
  if (const std::string notSolved = TheSolveLog().NotSolvedSummary(); !notSolved.empty())
    Warning(0, "Linear solves that ended Not Solved in this run: ", notSolved);
  WriteFinalFiles();
}

void Problem::InitDomains()
{
  if (Fluid) {
    TimeTable timer("Initialising Fluid Domain");
    Fluid->Initialise();
  }
  if (Solid) {
    TimeTable timer("Initialising Solid Domain");
    Solid->Initialise();
  }
  Total->Initialise();
}

// The function gets the time and increment as they stand, so callers evaluate it before they
// advance the time.
void Problem::EvaluateTimeIncrement()
{
  RunState& run = State;
  run.timeIncrement =
      TimeIncrementFunction->EvaluateTimeConverted(run.time, run.runTime, run.timeIncrement, run.step, run);
  if (!(run.timeIncrement >= 1e-14))  // a not-a-number fails too
    FatalError("Too Small Time Increment found");
}

void Problem::DomainsNewTimeStep()
{
  if (Fluid)
    Fluid->NewTimeStep();
  if (Solid)
    Solid->NewTimeStep();
}

// One interval of the start-up or acceleration phase. While startUpFlag is set, CheckConvergence
// returns 1 at once and the loop body runs a single time.
void Problem::SolveInterval(bool withBeginIteration)
{
  SolvePreUncoupled();
  do {
    if (withBeginIteration)
      BeginIteration();
    SolveCoupled();
  } while (!CheckConvergence());
  SolvePostUncoupled();
}

// Ramps the flow up before the first step without advancing the run's time. When the step is not
// 1, only the two closing assignments take effect.
void Problem::InitialPhase()
{
  RunState& run = State;
  run.startUpCounter = 1;
  run.speedRampFlag = run.startUpControl != 0 ? 1 : 0;
  if (run.step == 1) {
    if (run.startUpControl != 0) {
      TimeTable timer("Divergency Free Initial Calculations");
      if (Fluid) {
        Message("Initialising Pressure & Velocity Fields");
        // This step is opened but neither solved nor finished here, so the fluid sees one more new
        // step than there are start-up intervals.
        Fluid->NewTimeStep();
      }
    }
    const bool onSpeed = run.startUpControl == 1 || run.startUpControl == 3;
    const int n = run.initialSteps;
    // k is the counter in the run state itself, which CheckConvergence reports. The limit is read
    // from there too, since a steady state sets it to 0 and so ends the loop; n keeps the length
    // of the ramp.
    for (int& k = run.startUpCounter; k <= run.initialSteps; ++k) {
      TimeTable timer("Initial Interval Calculations");
      const double previous = RampValue(k - 1, n), current = RampValue(k, n);
      run.velocityRatio = 1.0;
      // The ratio relates this level to the one before, so the ratios multiply up to the full
      // velocity: for n = 3 the levels 0.25, 0.75 and 1 give 0.25, 3 and 1.333. The first interval
      // has no level before it to divide by and takes its own.
      if (run.speedRampFlag && onSpeed)
        run.velocityRatio = previous > 0.0 ? current / previous : current;
      run.previousIncrement = run.timeIncrement;
      EvaluateTimeIncrement();
      DomainsNewTimeStep();
      SolveInterval(true);
      CheckSteadyState();
      FinishTimeStep();
    }
  }
  // Goes back to the increment held before the last start-up interval, or to the one set by
  // ReadData if there was none.
  run.timeIncrement = run.previousIncrement;
  run.velocityRatio = 1.0;
}

void Problem::NewTimeStep()
{
  TimeTable timer("Initialising New Time Step");
  RunState& run = State;
  Print("****************** Initialising New Time Step ******************");
  run.previousIncrement = run.timeIncrement;
  run.speedRampFlag = 0;
  // From here CheckConvergence uses the domain's answer; AccelerationPhase sets the flag again.
  run.startUpFlag = 0;
  EvaluateTimeIncrement();
  run.previousTime = run.time;
  run.time += run.timeIncrement;
  run.runTime += run.timeIncrement;
  const UnitConversion toOutput = OutputUnits->GiveConversionTo(*InternalUnits, magnitude::Time);
  run.outputTime = toOutput.Apply(run.time);
  run.previousOutputTime = toOutput.Apply(run.previousTime);
  // Comes last, when the new time, increment and output times are already in the run state.
  Total->NewTimeStep();
}

void Problem::SolvePreUncoupled()
{
  if (Fluid || Solid)
    Total->SolvePreUncoupled();
}

void Problem::BeginIteration()
{
  // Called without a test for Fluid or Solid, so Total must exist even when both are absent.
  Total->BeginIteration();
}

void Problem::SolveCoupled()
{
  if (Fluid || Solid)
    Total->SolveCoupled();
}

void Problem::SolvePostUncoupled()
{
  if (Fluid || Solid)
    Total->SolvePostUncoupled();
}

// Returns 1 to end the iteration loop, whether converged or out of iterations, and 0 to go round
// again. Each path that returns 1 puts the counter back to 1 for the next step.
int Problem::CheckConvergence()
{
  TimeTable timer("Checking Convergence");
  RunState& run = State;
  const int converged = Total->CheckConvergence();
  if (run.startUpFlag) {
    Message("INITIAL PHASE: ", run.startUpCounter, " of ", run.initialSteps);
    run.iteration = 1;
    return 1;
  }
  if (converged) {
    const std::string line =
        Compose("STEP = ", run.step, ", TIME = ", run.outputTime, ": Converged after ", run.iteration, " iterations.");
    Message(line);
    Print(line);
    run.iteration = 1;
    return 1;
  }
  // With a limit of 3 the counter goes 1, 2, 3, 4, so the third failed check ends the loop.
  if (++run.iteration <= run.maxIterations)
    return 0;
  const std::string step = Compose("STEP = ", run.step, ", TIME = ", run.outputTime);
  if (run.maxIterations > 1) {
    const std::string line = Compose(step, ": More than ", run.maxIterations, " iterations may be necessary.");
    Warning(0, line);
    Print(line);
  } else {
    Message(step);
    Print(step);
  }
  run.iteration = 1;
  return 1;
}

void Problem::CheckSteadyState()
{
  if (!Total->CheckSteadyState())
    return;
  RunState& run = State;
  const std::string line = Compose("STEP = ", run.step, ", TIME = ", run.outputTime, ": Steady State Found.");
  Message(line);
  Print(line);
  // Run calls this before WriteResults, so the interval of 1 already holds for the step that
  // became steady.
  OutPut_Step = 1;
  // Zero ends the time loop after this step, and also passes AccelerationPhase's test for the last
  // step, so a remaining velocity level starts right away.
  run.numberOfSteps = 0;
  run.initialSteps = 0;
}

void Problem::FinishTimeStep()
{
  TimeTable timer("Finishing Time Step");
  if (Fluid)
    Fluid->FinishTimeStep();
  if (Solid)
    Solid->FinishTimeStep();
}

void Problem::AccelerationPhase()
{
  RunState& run = State;
  Print("****************** Finishing  This  Time Step ******************");
  // AccelerationIndex is the level now in force, counted from 1. With two levels the phase runs
  // once, when it goes from 1 to 2.
  if (run.step < run.numberOfSteps || AccelerationIndex >= static_cast<int>(NewRunVelocities.Length()))
    return;
  Message("Starting Acceleration Phase");
  OutPut_Step = std::min(OutPut_Step, StepsNewRunVelocities);
  run.speedRampFlag = 1;
  run.startUpCounter = 1;
  run.startUpFlag = 1;
  if (run.initialSteps < 1)
    run.initialSteps = StepsNewRunVelocities / 10 + 1;
  ++AccelerationIndex;
  const auto index = static_cast<std::uint32_t>(AccelerationIndex);
  const double ratio = NewRunVelocities[index] / NewRunVelocities[index - 1];
  for (int& k = run.startUpCounter; k <= run.initialSteps; ++k) {
    TimeTable timer("Acceleration Interval Calculations");
    // The ratio is applied once. Repeating a ratio of 2 over six intervals would give 64 times the
    // velocity.
    run.velocityRatio = k == 1 ? ratio : 1.0;
    DomainsNewTimeStep();
    SolveInterval(false);
  }
  run.numberOfSteps += StepsNewRunVelocities;
}

}  // namespace fluvane
