#pragma once

#include <array>
#include <memory>

#include "fluvane/base/random.h"
#include "fluvane/base/reavec.h"
#include "fluvane/input/units.h"

namespace fluvane {

class TotalDomain;

// The values of the program's run state that function evaluation reads; the
// driver keeps them current.
struct RunState {
  static std::array<double, 24> Filled(double value)
  {
    std::array<double, 24> values;
    values.fill(value);
    return values;
  }

  double time = 0.0;           // current time; also: CurrentTime
  double timeIncrement = 0.0;  // current time increment; also: TimeIncrement
  int step = 0;                // also: Current_Step
  int iteration = 0;           // iteration of the step; also: IterationCounter
  double autoFactor = 1.0;     // automatic time-increment factor; also: AutoFact_Time_Increment
  // Time stepping of the driver.
  double previousIncrement = 0.0;   // also: PreviousIncrement
  double previousTime = 0.0;        // also: PreviousTime
  double outputTime = 0.0;          // time in output units; also: OutputTime
  double previousOutputTime = 0.0;  // also: PreviousOutputTime
  double runTime = 0.0;             // time run by this process, never restored; also: RunTime
  int initialSteps = 0;             // also: Initial_Steps
  // Set from the data reading to the first new step and in acceleration
  // intervals; also: StartUpFlag (InAccelerationPhase).
  int startUpFlag = 1;
  int speedRampFlag = 0;       // also: SpeedRampFlag (StartUpRamp)
  double velocityRatio = 1.0;  // also: VelocityRatio (StartUpRampFactor)
  int startUpCounter = 1;      // also: StartUpCounter
  double maxVelocity = 0.0;    // reference maximum velocity of the flow ("maxV")
  int spaceDimension = 3;
  int assemblingType = 1;  // 1 nodal, 2 elemental assembly
  // Results selected by "WriteResultsData", by result code 1..39; also:
  // WriteResultsFlags.
  std::array<int, 40> writeResultsFlags{};
  // Written by the assembly of the fluid and solid operator matrices.
  double maxElementSize = 0.0;  // also: MaxElementSize
  double minElementSize = 0.0;  // also: MinElementSize
  double totalFluidVolume = 0.0;
  double totalSolidVolume = 0.0;
  // General data the domains' options read.
  int maxIterations = 1;          // also: Max_Iterations
  int numberOfSteps = 1;          // also: Number_of_Steps
  int useTotalPressure = 0;       // also: UseTotalPressure ("Total_Pressure")
  int floatabilityByDensity = 0;  // "Floatability_By_Density"
  int smoothField = 0;            // "Smooth_Field"
  int oldLawOfTheWall = 0;        // "OldLawOfTheWall"
  int giveWallLawForces = 0;      // "GiveWallLawForces"
  int backgroundMeshType = 0;     // "Refine_Mesh"
  // Empty until given by "Pres_Origin" (which alone sets the flag) or filled
  // by a fallback; readers of three values use GivePressureOrigin.
  ReaVec pressureOrigin;            // also: PressureOrigin
  int pressureOriginGiven = 0;      // also: PressureOriginGiven
  ReaVec gravity{3, 0.0};           // also: Gravity
  double gravityNorm = 0.0;         // also: GravityNorm
  ReaVec gravityDirection{3, 0.0};  // null when |g| < 1e-14; also: GravityDirection
  double psedLength = 1e-14;        // "Psed_Length"
  int postMode = 0;                 // result-file form: 0 text, 1 compressed text, 2 binary
  std::unique_ptr<Units> outputUnits, internalUnits, geometryUnits;  // also: OutputUnits, ...
  double referenceDensity = 0.0;                                     // also: ReferenceDensity
  double referenceVelocity = 0.0;                                    // also: ReferenceVelocity
  double meanSpeed = 0.0;                                            // also: MeanSpeed
  ReaVec meanVelocity;  // empty until the first new step; also: MeanVelocity
  // Per-variable tables (1-based, 23 entries). Convergence norm of each
  // variable.
  std::array<double, 24> convergenceNorms = Filled(0.1);
  std::array<double, 24> incrementSums = Filled(0.0);      // also: IncrementSums (VariableIncrements)
  std::array<double, 24> incrementRatios = Filled(1e100);  // also: IncrementRatios (VariableIncrementRatios)
  std::array<double, 24> referenceValues = Filled(1e-14);  // also: ReferenceValues (VariableNorms)
  int shapeOptimisationInterval = 0;                       // also: ShapeOptimisationInterval
  // Turbulence production and reaction limits: k production, epsilon
  // production and reaction, omega production and reaction, eddy viscosity
  // production and reaction.
  std::array<double, 7> productionLimits{20, 2000, 200, 2000, 2000, 2000, 2000};
  // Minimum and maximum factors of eddy viscosity, k, epsilon, omega, k-tau.
  std::array<double, 5> minimumFactors{1e-14, 1e-14, 1e-14, 1e-14, 1e-14};
  std::array<double, 5> maximumFactors{1.0, 1.0, 1.0, 1.0, 1.0};
  // Lower and upper limits of each variable (1-based, 23 entries); the total
  // domain sets them, inverted until then. Also: MinLimits, MaxLimits.
  std::array<double, 24> minLimits = Filled(1e100);
  std::array<double, 24> maxLimits = Filled(-1e100);
  // Per component the initial velocity of largest magnitude, with its sign;
  // also: ReferenceVelocityVector.
  std::array<double, 3> referenceVelocityVector{};
  // The registered total domain; null until it initialises its data.
  TotalDomain* globalInfo = nullptr;  // also: GlobalInfo (CurrentTotalDomain)
};

RunState& ProgramRunState();

// The program-wide generator of rand and srand.
Random& ProgramRandom();

}  // namespace fluvane
