#pragma once

#include <cstdint>
#include <vector>

#include "ground/base/reavec.h"

namespace fluvane {

// The nodes whose value a function of time gives, over one step of the theta
// scheme. The unknowns are solved at t + theta dt; a held node takes there
//   u = u_n + theta (g - u_n),   g = g(t + dt),
// which for theta = 1/2 is the trapezoidal mean of g(t) and g(t + dt), second
// order in dt as the interior (Crank and Nicolson, 1947), and it ends the
// step on g. With theta = 1 (Backward Euler) u takes g and nothing is
// remembered.
class HeldValues {
 public:
  // Starts a step of weight theta: the record empties.
  void Begin(double theta);
  // Whether a theta < 1 step is being prepared: u_n keeps the value at t.
  bool Preparing() const { return preparing_; }
  // Node i of u takes g = g(t + dt), remembered with the node's u_n while a
  // step is being prepared. A previous value at the same time level as u
  // (the pressure's start value p*, which no time derivative reads) is marked
  // sameLevel.
  void Hold(ReaVec& u, ReaVec& previous, int node, double g, bool sameLevel = false);
  // Every remembered node takes its value at t + theta dt in u (and in a
  // previous value of the same level); u_n keeps the value at t. The
  // preparation ends.
  void EnterHalfStep();
  // At the end of the step every remembered node is put back on g in u and
  // u_n, whatever the extrapolation and limits made of it; the record
  // empties.
  void Restore();

 private:
  struct Held {
    ReaVec* u;
    ReaVec* previous;
    std::uint32_t node;
    double end;
    bool sameLevel;
  };
  std::vector<Held> held_;
  double theta_ = 1.0;
  bool preparing_ = false;
};

}  // namespace fluvane
