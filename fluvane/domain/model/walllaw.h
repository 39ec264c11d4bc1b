#pragma once

#include <memory>
#include <string>

#include "fluvane/functions/runstate.h"
#include "fluvane/linalg/realsnl.h"

namespace fluvane {

class FluxMesh;
class Input;

// Friction velocity u* of a wall from the speed U next to it; the wall's
// shear is rho u*^2. The base law (outflow, no-wall, imposed-velocity,
// inviscid and flow boundaries) gives no friction. Laws remember their last
// u*, the start of the next solve.
class WallLaw {
 public:
  explicit WallLaw(const FluxMesh* body) : body_(body) {}
  virtual ~WallLaw() = default;
  WallLaw(const WallLaw&) = delete;
  WallLaw& operator=(const WallLaw&) = delete;

  virtual double Solve(double nu, double speed);
  // A law that reads the flow at the first node off the wall: u* from the
  // speed there at that node's distance from the wall.
  virtual bool ReadsTheFlowOffTheWall() const { return false; }
  virtual double SolveOffTheWall(double nu, double speed, double distance);
  virtual void SetLimits(double maximum, double minimum);
  virtual double GiveDelta() const { return 0.0; }
  virtual double GiveYplus() const { return 0.0; }

  double GiveLastFrictionVelocity() const { return lastFrictionVelocity_; }

 protected:
  // Fatal for a negative speed; the law's name opens the message.
  void CheckSpeed(double speed, const char* law) const;
  // A solver of the given equation type over the law's arrays.
  void CreateSolver(int type, const double* a);
  // Newton from the last u* (0.05 U when none), without fatal ending;
  // with sample set a failed solve takes the solver's best sampled value.
  double Iterate(double speed, bool sample, int& status);
  double Store(double frictionVelocity) { return lastFrictionVelocity_ = frictionVelocity; }
  // Reichardt's profile solved for u* (a solver of equation type 1):
  // U / u* = u+(y u* / nu), damped; law names the law in messages.
  double SolveReichardt(double nu, double speed, double distance, const char* law);
  const std::string& Name() const;
  // The run state of the body's domain.
  const RunState& State() const;

  const FluxMesh* body_;  // not owned
  double lastFrictionVelocity_ = 0.0;
  std::unique_ptr<RealSNL> solver_;
  double b_[3] = {0.0, 0.0, 0.0};
  mutable std::string name_;
};

// The laws of a profile at a distance (rough, fixed y+, fixed distance)
// stand on the mesh's wall: each reads the flow of the first node off the
// wall at that node's distance. Their Delta or y+ places the wall node's
// turbulence values, and the law itself at a wall node with no node off the
// wall.

// Rough wall with sand-grain roughness k: the log law shifted by
// RoughnessShift(k+), U / u* = ln(y / k) / 0.41 + 8.4 when fully rough.
class RoughWallLaw : public WallLaw {
 public:
  RoughWallLaw(const FluxMesh* body, Input& input, double bodyRoughness);
  double Solve(double nu, double speed) override;
  bool ReadsTheFlowOffTheWall() const override { return true; }
  double SolveOffTheWall(double nu, double speed, double distance) override;
  void SetLimits(double maximum, double minimum) override;
  double GiveDelta() const override { return delta_; }

 private:
  double SolveAt(double nu, double speed, double distance);

  double delta_, roughness_;
  double a_[2] = {0.41, 5.2};  // kappa and the log law's intercept
};

// Smooth wall (Reichardt's profile), its wall node's values at a fixed y+.
class FixYplusWallLaw : public WallLaw {
 public:
  FixYplusWallLaw(const FluxMesh* body, Input& input);
  double Solve(double nu, double speed) override;
  bool ReadsTheFlowOffTheWall() const override { return true; }
  double SolveOffTheWall(double nu, double speed, double distance) override;
  void SetLimits(double maximum, double minimum) override;
  double GiveYplus() const override { return yplus_; }

 private:
  double yplus_, uplus_;
  double a_[1] = {0.41};
};

// Wall stress Cw U^2.
class StressWallLaw : public WallLaw {
 public:
  StressWallLaw(const FluxMesh* body, Input& input);
  double Solve(double nu, double speed) override;

 private:
  double cw_;
};

// Smooth wall (Reichardt's profile), its wall node's values at a fixed
// distance Delta.
class FixDeltaWallLaw : public WallLaw {
 public:
  FixDeltaWallLaw(const FluxMesh* body, Input& input);
  double Solve(double nu, double speed) override;
  bool ReadsTheFlowOffTheWall() const override { return true; }
  double SolveOffTheWall(double nu, double speed, double distance) override;
  void SetLimits(double maximum, double minimum) override;
  double GiveDelta() const override { return delta_; }

 private:
  double delta_;
  double a_[1] = {0.41};
};

// Friction from the ITTC-57 line over the body's length along the mean flow.
class ITTCWallLaw : public WallLaw {
 public:
  ITTCWallLaw(const FluxMesh* body, Input& input);
  double Solve(double nu, double speed) override;
  double GiveYplus() const override { return yplus_; }

 private:
  double cw_, length_ = -1.0, yplus_;
};

// Friction from Schoenherr's line at half the body length.
class SchoenherrWallLaw : public WallLaw {
 public:
  SchoenherrWallLaw(const FluxMesh* body, Input& input);
  double Solve(double nu, double speed) override;
  double GiveYplus() const override { return yplus_; }

 private:
  double yplus_;
  double a_[2] = {0.41, 0.41};
};

// The log law's shift Delta B over a sand-grain roughness k+.
double RoughnessShift(double kplus);
// Reichardt's velocity profile u+(y+).
double ReichardtProfile(double yplus);
// Damping of the friction velocity in nearly still fluid, tanh(100 U/Uref)^2.
double WallDamping(double speed, const RunState& run);

}  // namespace fluvane
