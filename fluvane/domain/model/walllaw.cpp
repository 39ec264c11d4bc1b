/*
 * Turns the speed next to a wall into a friction velocity u*, by a closed formula or by Newton's
 * method on the law's own equation. The iterative laws write the case into b_, let Iterate start
 * from the previous u*, multiply the root by WallDamping and keep the product with Store, so a
 * result can depend on the call before it. The constructors check the input and create the solver,
 * which has to exist before SetLimits or an iterative solve uses it. Over a rough wall the solve
 * is repeated until the log law's intercept agrees with the u* it gives.
 */
#include "fluvane/domain/model/walllaw.h"

#include <algorithm>
#include <cmath>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/fluxmesh.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/input/units.h"
#include "ground/base/error.h"
#include "ground/base/reavec.h"

namespace fluvane {

namespace {

constexpr double kKappa = 0.41;
constexpr double kSmoothIntercept = 5.2;  // of the smooth wall's log law
constexpr double kRoughIntercept = 8.4;   // of the fully rough wall's, in ln(y / k)
constexpr int kShiftPasses = 20;
constexpr const char* kDiverged = ": Wrong call to Solve(). \xBFProblem diverged?";

double SquaredTanh(double x)
{
  const double t = std::tanh(x);
  return t * t;
}

}  // namespace

// Rises from 0 at the wall to the log law 2.5 ln(0.41 y+) + 7.8 far from it, as both exponentials
// die out. At y+ = 30 the two terms are 6.47 and 7.29, so u+ is about 13.76.
double ReichardtProfile(double yplus)
{
  constexpr double kOneEleventh = 0.09090909090909091;
  return 2.5 * std::log(1.0 + kKappa * yplus) +
         7.8 * (1.0 - std::exp(-yplus * kOneEleventh) - yplus * kOneEleventh * std::exp(-0.33 * yplus));
}

// Cebeci & Bradshaw (1977): the shift of the log law over a sand-grain
// roughness k+, 0 on a smooth wall (k+ <= 2.25), a sine blend up to k+ = 90,
// and beyond it the fully rough wall U / u* = ln(y / k) / 0.41 + 8.4. The
// blend is held at 0 where it would dip below the smooth wall (k+ < 3.6).
double RoughnessShift(double kplus)
{
  if (kplus <= 2.25)
    return 0.0;
  const double full = kSmoothIntercept - kRoughIntercept + std::log(kplus) / kKappa;
  // The branches meet here: at k+ = 90 the sine's argument is 0.4258 (4.500 - 0.811) = 1.571,
  // about pi / 2, so the blend reaches the full shift of 7.78. Changing one constant alone would
  // open a jump.
  if (kplus >= 90.0)
    return full;
  return std::max(0.0, full * std::sin(0.4258 * (std::log(kplus) - 0.811)));
}

double WallDamping(double speed, const RunState& run)
{
  // At 1% of the reference velocity the factor is tanh(1)^2 = 0.58, at 3% already 0.99, so only
  // nearly still fluid loses friction.
  return SquaredTanh(0.1 * speed / (0.001 * run.referenceVelocity));
}

const RunState& WallLaw::State() const
{
  return StateOf(body_->GiveDomain());
}

const std::string& WallLaw::Name() const
{
  if (name_.empty())
    name_ = body_->GiveName();
  return name_;
}

double WallLaw::Solve(double, double)
{
  return 0.0;
}

double WallLaw::SolveOffTheWall(double nu, double speed, double)
{
  return Solve(nu, speed);
}

void WallLaw::SetLimits(double, double) {}

void WallLaw::CheckSpeed(double speed, const char* law) const
{
  if (speed < 0.0)
    FatalError(law, ", body ", Name(), kDiverged);
}

void WallLaw::CreateSolver(int type, const double* a)
{
  // The solver is given the arrays once; later calls only write new values into b_ and a_ in
  // place. A derived law's a_ is initialised before its constructor's body runs, so it is ready
  // here.
  solver_ = std::make_unique<RealSNL>(type, 1e-4, 100);
  solver_->SetParameters(b_, a);
}

double WallLaw::Iterate(double speed, bool sample, int& status)
{
  // A stored 0 means there is no usable last value, as after still fluid or a failed rough solve;
  // Newton then starts from 0.05 U.
  if (lastFrictionVelocity_ == 0.0)
    lastFrictionVelocity_ = 0.05 * speed;
  double u = lastFrictionVelocity_;
  status = solver_->Solve(u, 0);
  if (status != 0 && sample)
    u = solver_->ScanStart();
  return u;
}

double WallLaw::SolveReichardt(double nu, double speed, double distance, const char* law)
{
  CheckSpeed(speed, law);
  if (speed < 1e-14)
    return Store(0.0);
  b_[0] = distance / nu;
  b_[1] = speed;
  int status = 0;
  const double u = Iterate(speed, true, status);
  return Store(u * WallDamping(speed, State()));
}

namespace {

void SetSolverLimits(RealSNL& solver, double maximum, double minimum)
{
  if (minimum > maximum)
    FatalError("Wrong Limits");
  solver.SetBounds(minimum, maximum);
  solver.SetBounded(1);
}

}  // namespace

RoughWallLaw::RoughWallLaw(const FluxMesh* body, Input& input, double bodyRoughness) : WallLaw(body)
{
  delta_ = input.GiveReal("Delta", magnitude::Length);
  if (delta_ <= 1e-14)
    FatalError("RoughWallLaw, body ", Name(), ": Delta value out of range (d > 0 needed)");
  roughness_ = bodyRoughness;
  if (input.HasWord("Roughness")) {
    roughness_ = input.GiveReal("Roughness", magnitude::Length);
    if (roughness_ <= 0.0)
      FatalError("RoughWallLaw, body ", Name(), ": Roughness out of range (k > 0 needed)");
  }
  CreateSolver(0, a_);
}

double RoughWallLaw::Solve(double nu, double speed)
{
  return SolveAt(nu, speed, delta_);
}

double RoughWallLaw::SolveOffTheWall(double nu, double speed, double distance)
{
  return SolveAt(nu, speed, distance);
}

// The log law U / u* = ln(y u* / nu) / 0.41 + 5.2 - Delta B(k u* / nu),
// solved again with the shift of each new k+ until the shift settles.
double RoughWallLaw::SolveAt(double nu, double speed, double distance)
{
  CheckSpeed(speed, "RoughWallLaw");
  if (speed < 1e-14)
    return Store(0.0);
  b_[0] = distance / nu;
  b_[1] = speed;
  int status = 0;
  double u = Iterate(speed, false, status);
  // Each pass takes the shift from the last u* and solves again from there. With k / nu = 1000 and
  // u* = 0.05, k+ is 50, the shift 6.14 and the intercept 5.2 - 6.14 = -0.94. a_[1] keeps its
  // value between calls, so an unchanged flow can leave at the first check; after 20 passes the
  // last u* stands.
  for (int pass = 0; status == 0 && pass < kShiftPasses; ++pass) {
    const double intercept = kSmoothIntercept - RoughnessShift(roughness_ / nu * u);
    if (std::fabs(intercept - a_[1]) < 1e-6)
      break;
    a_[1] = intercept;
    status = solver_->Solve(u, 0);
  }
  return Store(status == 0 ? u * WallDamping(speed, State()) : 0.0);
}

void RoughWallLaw::SetLimits(double maximum, double minimum)
{
  SetSolverLimits(*solver_, maximum, minimum);
}

FixYplusWallLaw::FixYplusWallLaw(const FluxMesh* body, Input& input) : WallLaw(body)
{
  yplus_ = input.GiveReal("Yplus", magnitude::Undimensional);
  if (yplus_ <= 1e-14)
    FatalError("FixYplusWallLaw, body ", Name(), ": Yplus value out of range (y+ > 0 needed)");
  if (yplus_ <= 30.0)
    Warning(2, "Yplus Fix law of the wall may not work for yplus <= 30.", "\n\tCheck ", Name(), " data.");
  uplus_ = ReichardtProfile(yplus_);
  CreateSolver(1, a_);
}

double FixYplusWallLaw::Solve(double, double speed)
{
  CheckSpeed(speed, "FixYplusWallLaw");
  if (speed < 1e-14)
    return Store(0.0);
  // y+ is fixed, so u+ is a constant and no iteration is needed: at y+ = 30, u* = U / 13.76 before
  // damping.
  return Store(WallDamping(speed, State()) * speed / uplus_);
}

double FixYplusWallLaw::SolveOffTheWall(double nu, double speed, double distance)
{
  return SolveReichardt(nu, speed, distance, "FixYplusWallLaw");
}

void FixYplusWallLaw::SetLimits(double maximum, double minimum)
{
  SetSolverLimits(*solver_, maximum, minimum);
}

StressWallLaw::StressWallLaw(const FluxMesh* body, Input& input) : WallLaw(body)
{
  cw_ = input.GiveReal("Cw", magnitude::Undimensional);
  if (cw_ < 0.0)
    FatalError("StressWallLaw, body ", Name(), ": Cw value out of range (Cw >= 0 needed)");
}

double StressWallLaw::Solve(double, double speed)
{
  CheckSpeed(speed, "StressWallLaw");
  // The stress rho Cw U^2 equals rho u*^2: Cw = 0.0025 and U = 2 give u* = 0.1.
  return speed * std::sqrt(cw_);
}

FixDeltaWallLaw::FixDeltaWallLaw(const FluxMesh* body, Input& input) : WallLaw(body)
{
  delta_ = input.GiveReal("Delta", magnitude::Length);
  if (delta_ <= 1e-14)
    FatalError("FixDeltaWallLaw, body ", Name(), ": Delta value out of range (d > 0 needed)");
  CreateSolver(1, a_);
}

double FixDeltaWallLaw::Solve(double nu, double speed)
{
  return SolveReichardt(nu, speed, delta_, "FixDeltaWallLaw");
}

double FixDeltaWallLaw::SolveOffTheWall(double nu, double speed, double distance)
{
  return SolveReichardt(nu, speed, distance, "FixDeltaWallLaw");
}

void FixDeltaWallLaw::SetLimits(double maximum, double minimum)
{
  SetSolverLimits(*solver_, maximum, minimum);
}

ITTCWallLaw::ITTCWallLaw(const FluxMesh* body, Input& input) : WallLaw(body)
{
  cw_ = input.GiveReal("Cw", magnitude::Undimensional);
  if (cw_ < 0.0)
    FatalError("ITTCWallLaw, body ", Name(), ": Cw value out of range (Cw >= 0 needed)");
  yplus_ = input.GiveReal("Yplus", magnitude::Undimensional);
  if (yplus_ <= 30.0)
    FatalError("ITTCWallLaw, body ", Name(), ": Yplus value out of range (y+ > 30 needed)");
}

double ITTCWallLaw::Solve(double nu, double speed)
{
  if (speed < 0.0)
    FatalError("ITTCWallLaw: Wrong call to Solve()");
  if (speed < 0.001 * State().referenceVelocity)
    return Store(0.0);
  // Found once, at the first call above the cut-off, and kept even if the mean flow turns later.
  // It is the box diagonal projected on the flow: a diagonal (4, 1, 0) with mean (2, 0, 0) gives 8
  // / 2 = 4. Without a mean flow the whole diagonal counts.
  if (length_ < 0.0) {
    const ReaVec& mean = State().meanVelocity;
    const ReaVec e = body_->GiveMaxCorner() - body_->GiveMinCorner();
    const double v = mean.Length() == 3 ? mean.Norm() : 0.0;
    length_ = v > 0.0 ? std::fabs(ReaVec::Dot(e, mean)) / v : e.Norm();
  }
  const double re = speed * length_ / nu;
  const double t = std::tanh(0.0001 * re);
  // From Re = 1000 on, log10(Re) - 2 is at least 1, which keeps the divisor away from its zero at
  // Re = 100. t blends the two estimates: about 0.1 at Re = 1000, so mostly U / y+, and 1 at Re =
  // 1e6, where Cw = 0.04 gives 0.2 U / 4 = 0.05 U.
  const double u = re >= 1000.0
                       ? t * std::sqrt(speed * speed * cw_) / (std::log10(re) - 2.0) + (1.0 - t) * speed / yplus_
                       : speed / yplus_;
  return Store(u);
}

SchoenherrWallLaw::SchoenherrWallLaw(const FluxMesh* body, Input& input) : WallLaw(body)
{
  yplus_ = input.GiveReal("Yplus", magnitude::Undimensional);
  if (yplus_ <= 1e-14)
    FatalError("SchoenherrWallLaw, body ", Name(), ": Yplus value out of range (y+ > 0 needed)");
  if (yplus_ <= 30.0)
    Warning(2, "Schoenherr law of the wall may not work for yplus <= 30.", "\n\tCheck ", Name(), " data.");
  CreateSolver(3, a_);
}

double SchoenherrWallLaw::Solve(double nu, double speed)
{
  CheckSpeed(speed, "SchoenherrWallLaw");
  if (speed < 0.001 * State().referenceVelocity)
    return Store(0.0);
  b_[0] = speed * (body_->GiveExtent() / 2.0) / nu;
  b_[1] = speed;
  int status = 0;
  const double u = Iterate(speed, true, status);
  return Store(u * WallDamping(speed, State()));
}

}  // namespace fluvane
