#pragma once

#include <array>

#include "ground/base/random.h"
#include "ground/base/reavec.h"

namespace fluvane {

class TotalDomain;
class Units;

// Assembling types ("Assembling_Type"): how the operators are integrated.
namespace assembling {
enum Type : int { Nodal = 1, Elemental = 2 };
}

// Default factor of the turbulence variables' upper limits over their
// initial largest values: a bound against divergence, far above what a
// flow produces from its initial turbulence (a wall law's k = u*^2 / 0.3 and
// epsilon = u*^3 / (0.41 y) exceed the initial values by orders of magnitude).
inline constexpr double kDefaultMaximumFactor = 1e6;
// The default reaction limit of epsilon and omega: open. The limit holds the
// destruction at most L_r times the production, so where the production
// vanishes (free decay, the core of a separation bubble) a finite L_r holds
// it near 0 and epsilon or omega freezes while k decays to nothing.
inline constexpr double kOpenReactionLimit = 1e30;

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

  // Time stepping of the driver. startUpFlag is set from the data reading
  // to the first new step and in acceleration intervals (also:
  // InAccelerationPhase); speedRampFlag is also: StartUpRamp, velocityRatio
  // also: StartUpRampFactor. runTime is never restored by a restart.
  double previousIncrement = 0.0;  // also: PreviousIncrement
  double previousTime = 0.0;       // also: PreviousTime
  double previousOutputTime = 0.0;
  double runTime = 0.0;
  int initialSteps = 0;  // also: Initial_Steps
  int startUpFlag = 1;
  int speedRampFlag = 0;
  double velocityRatio = 1.0;
  int startUpCounter = 1;

  int spaceDimension = 3;
  int assemblingType = assembling::Nodal;  // an assembling::Type
  // Results selected by "WriteResultsData", by result code 1..39.
  std::array<int, 40> writeResultsFlags{};
  // Written by the assembly of the fluid and solid operator matrices.
  double maxElementSize = 0.0;  // also: MaxElementSize
  double minElementSize = 0.0;  // also: MinElementSize
  double totalFluidVolume = 0.0;
  double totalSolidVolume = 0.0;
  // General data the domains' options read.
  int maxIterations = 1;  // also: Max_Iterations
  int numberOfSteps = 1;  // also: Number_of_Steps
  int useTotalPressure = 0;
  ReaVec pressureOrigin;  // empty when not given
  int pressureOriginGiven = 0;
  // Convergence norm of each variable (1-based, 23 entries).
  std::array<double, 24> convergenceNorms = Filled(0.1);
  int shapeOptimisationInterval = 0;

  // Further general and physical data. pressureOrigin stays empty until
  // "Pres_Origin" gives it (which alone sets pressureOriginGiven) or a
  // fallback fills it; readers of three values use GivePressureOrigin.
  int smoothField = 0;         // "Smooth_Field"
  int backgroundMeshType = 0;  // "Refine_Mesh"
  double gravityNorm = 0.0;
  ReaVec gravityDirection{3, 0.0};  // null when |g| < 1e-14
  double psedLength = 1e-14;        // "Psed_Length"
  int postMode = 0;                 // result-file form: 0 text, 1 compressed text, 2 binary
  // The reference maximum velocity of the flow ("maxV"): the largest nodal
  // speed, or a positive scale while the fluid is at rest.
  double referenceVelocity = 0.0;
  double meanSpeed = 0.0;
  // Per-variable tables (1-based, 23 entries): also IncrementSums
  // (VariableIncrements), IncrementRatios (VariableIncrementRatios),
  // ReferenceValues (VariableNorms).
  std::array<double, 24> incrementSums = Filled(0.0);
  std::array<double, 24> incrementRatios = Filled(1e100);
  std::array<double, 24> referenceValues = Filled(1e-14);

  // Turbulence production and reaction limits: k production, epsilon
  // production and reaction, omega production and reaction, eddy viscosity
  // production and reaction.
  std::array<double, 7> productionLimits{20, 2000, kOpenReactionLimit, 2000, kOpenReactionLimit, 2000, 2000};
  // Minimum and maximum factors of eddy viscosity, k, epsilon, omega, k-tau.
  std::array<double, 5> minimumFactors{1e-14, 1e-14, 1e-14, 1e-14, 1e-14};
  std::array<double, 5> maximumFactors{kDefaultMaximumFactor, kDefaultMaximumFactor, kDefaultMaximumFactor,
                                       kDefaultMaximumFactor, kDefaultMaximumFactor};
  // Lower and upper limits of each variable (1-based, 23 entries); the total
  // domain sets them, inverted until then.
  std::array<double, 24> minLimits = Filled(1e100);
  std::array<double, 24> maxLimits = Filled(-1e100);
  // Per component the initial velocity of largest magnitude, with its sign.
  std::array<double, 3> referenceVelocityVector{};
  // The registered total domain; null until it initialises its data.
  TotalDomain* globalInfo = nullptr;  // also: CurrentTotalDomain
  // Walls, bodies and boundary conditions.
  ReaVec gravity{3, 0.0};
  ReaVec meanVelocity;  // volume-weighted mean velocity; empty before the first step
  int floatabilityByDensity = 0;
  int giveWallLawForces = 0;
  double referenceDensity = 0.0;  // smallest positive nodal density, else 0
  int startUpControl = 0;
  double minElementSizeX = 1e100, minElementSizeY = 1e100, minElementSizeZ = 1e100;
  double minimumLength = 0.0;
  double outputTime = 0.0;  // current time in output units
  // Unit systems of the run; null until the driver sets them (the output
  // and geometry systems then fall back to the internal one).
  const Units* internalUnits = nullptr;
  const Units* outputUnits = nullptr;
  const Units* geometryUnits = nullptr;
  // Driver: time loop, references and convergence.
  double referenceLength = 0.0;  // also: ReferenceLength
  int couplingMode = 0;          // 0 none, 1 TCP, 2 DDE
};

RunState& ProgramRunState();

// The program-wide generator of rand and srand.
Random& ProgramRandom();

}  // namespace fluvane
