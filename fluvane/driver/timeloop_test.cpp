// The driver's start-up, acceleration and iteration control against a
// domain that records what the driver asks of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fluvane/driver/problem.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// The tests below count on the increment of 0.25 and the output step of 2.
constexpr char kTop[] =
    "FLUVANE_2D;\n"
    "ProblemDefinition;\n"
    "GeneralData Number_of_Steps 4 Time_Increment \"0.25\" [s] OutPut_Step 2 Max_Iterations 3;\n"
    "PhysicalData;\n"
    "Nodes;\n";

// Records the velocity ratio and the start-up flag of every new step.
class Recorder : public FluidDomain {
 public:
  // map is constructed after the base class, so the base constructor may keep its address but not
  // read it.
  explicit Recorder(RunState& run) : FluidDomain(nullptr, nullptr, &map, &map, 1, 0, run) {}
  // Takes a copy of the state at the moment of the call, because the driver changes the ratio from
  // one interval to the next.
  void NewTimeStep() override { steps.push_back({State.velocityRatio, State.startUpFlag}); }
  void CalcReferenceValues() override {}
  void FinishTimeStep() override { ++finished; }

  struct Step {
    double ratio;
    int startUp;
  };
  IntVec map;
  std::vector<Step> steps;
  int finished = 0;
};

// Answers the convergence test from a script (1 when it runs out).
class ScriptedTotal : public TotalDomain {
 public:
  ScriptedTotal(FluidDomain* fluid, RunState& run) : TotalDomain(fluid, nullptr, nullptr, nullptr, run) {}
  int CheckConvergence() override
  {
    ++checks;
    if (script.empty())
      return 1;
    // Answers are used up from the front, one per check.
    const int c = script.front();
    script.erase(script.begin());
    return c;
  }
  void SolveCoupled() override { ++coupled; }
  std::vector<int> script;
  int checks = 0, coupled = 0;
};

// Joins a real Problem, filled by the real ReadData, to the two recording domains, so the tests
// can call single phases of the driver without a mesh or a solver.
class Driver : public ::testing::Test {
 protected:
  Driver() : log(test::ScratchName("run")), input(test::WriteScratch("top.dat", kTop))
  {
    // Removed before the log is opened, so lines of an earlier test cannot be taken for this
    // one's.
    std::remove((log + ".war").c_str());
    ErrorInit(log.c_str());
    SetVerbosity(0);
    runState.spaceDimension = 2;
    problem = std::make_unique<Problem>(&input, log, runState);
    problem->ReadData();
    auto fluid = std::make_unique<Recorder>(runState);
    // Ownership passes to the Problem two lines on. The plain pointers recorder and scripted stay
    // usable until the Problem is reset.
    recorder = fluid.get();
    problem->Fluid = std::move(fluid);
    auto total = std::make_unique<ScriptedTotal>(recorder, runState);
    scripted = total.get();
    problem->Total = std::move(total);
  }
  ~Driver() override
  {
    // Members are destroyed after this body, so the Problem is reset by hand to have it gone
    // before the log closes.
    problem.reset();
    ErrorEnd();
  }

  std::string log;
  Input input;
  RunState runState;  // the run's, owned by the test
  std::unique_ptr<Problem> problem;
  Recorder* recorder;
  ScriptedTotal* scripted;
};

TEST_F(Driver, StartUpRampOnSpeed)
{
  RunState& run = runState;
  run.initialSteps = 3;
  run.startUpControl = 1;  // "Speed"
  problem->InitialPhase();
  // The divergence-free step, then f(1), f(2)/f(1), f(3)/f(2) with
  // f(j) = sin^2(j pi / 6), f(3) = 1.
  ASSERT_EQ(recorder->steps.size(), 4u);
  EXPECT_EQ(recorder->steps[0].ratio, 1.0);
  // The angles are 30, 60 and 90 degrees, with squared sines 0.25, 0.75 and 1.
  EXPECT_NEAR(recorder->steps[1].ratio, 0.25, 1e-15);
  EXPECT_NEAR(recorder->steps[2].ratio, 3.0, 1e-14);
  EXPECT_NEAR(recorder->steps[3].ratio, 1.0 / 0.75, 1e-14);
  // InitialPhase does not set this flag, so it has to be 1 already in a newly read run.
  for (const Recorder::Step& s : recorder->steps)
    EXPECT_EQ(s.startUp, 1);
  // Three finishes for four new steps: the divergence-free one is not finished.
  EXPECT_EQ(recorder->finished, 3);
  EXPECT_EQ(run.velocityRatio, 1.0);
  EXPECT_EQ(run.timeIncrement, 0.25);
  const std::string warnings = test::ReadText(log + ".war");
  for (const char* line : {"INITIAL PHASE: 1 of 3\n", "INITIAL PHASE: 2 of 3\n", "INITIAL PHASE: 3 of 3\n"})
    EXPECT_NE(warnings.find(line), std::string::npos) << line;
}

TEST_F(Driver, StartUpOnTimeKeepsTheVelocity)
{
  RunState& run = runState;
  run.initialSteps = 2;
  // Speed is ramped for controls 1 and 3 only, so 2 leaves the ratio at 1 although the ramp flag
  // is set.
  run.startUpControl = 2;  // "Time"
  problem->InitialPhase();
  ASSERT_EQ(recorder->steps.size(), 3u);
  for (const Recorder::Step& s : recorder->steps)
    EXPECT_EQ(s.ratio, 1.0);
}

TEST_F(Driver, IterationLimit)
{
  RunState& run = runState;
  // With the flag set, CheckConvergence would end at once with the start-up message and never
  // reach the limit.
  run.startUpFlag = 0;
  run.step = 2;
  run.outputTime = 0.5;
  // The cases cover a limit of 1, which ends without a warning, a limit of 3 used up, which warns,
  // and convergence at the second check.
  struct Case {
    int maxIterations;
    std::vector<int> results;  // what CheckConvergence gives, in order
    const char* line;
    bool warned;
  } cases[] = {{1, {0}, "STEP = 2, TIME = 0.5\n", false},
               {3, {0, 0, 0}, "STEP = 2, TIME = 0.5: More than 3 iterations may be necessary.\n", true},
               {3, {0, 1}, "STEP = 2, TIME = 0.5: Converged after 2 iterations.\n", false}};
  for (const Case& c : cases) {
    run.maxIterations = c.maxIterations;
    scripted->script = c.results;
    // Deleted before each case, so a warning found afterwards belongs to that case.
    std::remove((log + ".war").c_str());
    ::testing::internal::CaptureStdout();
    // Checks before the last must ask for another iteration; the last one must end the loop.
    for (std::size_t i = 0; i < c.results.size(); ++i)
      EXPECT_EQ(problem->CheckConvergence(), i + 1 == c.results.size() ? 1 : 0) << c.line << i;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);
    EXPECT_EQ(run.iteration, 1);
    EXPECT_EQ(test::ReadText(log + ".war").find("WARNING") != std::string::npos, c.warned) << c.line;
  }
}

TEST_F(Driver, AccelerationPhaseDoublesOnceAndAddsSteps)
{
  RunState& run = runState;
  // Elements count from 1, so the levels are 1 and 2 and their ratio is 2.
  problem->NewRunVelocities = ReaVec(2, 1.0);
  problem->NewRunVelocities[2] = 2.0;
  problem->StepsNewRunVelocities = 50;
  // Zero makes the phase work out its own number of intervals.
  run.initialSteps = 0;
  run.numberOfSteps = 4;
  // The phase starts only once the step has reached the number of steps.
  run.step = 4;
  ::testing::internal::CaptureStdout();
  problem->AccelerationPhase();
  ::testing::internal::GetCapturedStdout();
  // Six intervals (50 / 10 + 1), the first doubling the velocity, without
  // a steady-state check or a step finish.
  ASSERT_EQ(recorder->steps.size(), 6u);
  EXPECT_EQ(recorder->steps[0].ratio, 2.0);
  EXPECT_EQ(recorder->steps[5].ratio, 1.0);
  EXPECT_EQ(recorder->finished, 0);
  EXPECT_EQ(run.numberOfSteps, 54);
  // The smaller of 2 and 50, so the output step stays as read.
  EXPECT_EQ(problem->OutPut_Step, 2);
  // Only once: the index has reached the last level.
  run.step = 54;
  ::testing::internal::CaptureStdout();
  // Step 54 of 54 passes the step test again, so it is the index, now 2 of 2, that holds the phase
  // back.
  problem->AccelerationPhase();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "****************** Finishing  This  Time Step ******************\n");
  EXPECT_EQ(recorder->steps.size(), 6u);
}

TEST_F(Driver, TooSmallTimeIncrementInTheStartUpPhase)
{
  ErrorEnd();  // the fixture's log closed: the report goes to standard error
  // One start-up interval is needed for the increment to be evaluated at all, and 1e-15 lies below
  // the limit of 1e-14. The replacement function is read from its own small file, whose line must
  // be fetched with NextLine before the keyword is looked up.
  EXPECT_FATAL(
      {
        RunState& run = runState;
        run.initialSteps = 1;
        problem->TimeIncrementFunction.reset();
        Input small(test::WriteScratch("small.dat", "GeneralData Time_Increment \"1e-15\" [s];\n"));
        small.NextLine();
        problem->TimeIncrementFunction = small.GiveFunction("Time_Increment", magnitude::Time);
        problem->InitialPhase();
      },
      1, test::FatalReport("Too Small Time Increment found"));
}

}  // namespace
}  // namespace fluvane
