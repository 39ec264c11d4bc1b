/*
 * Carries held nodes through one step: Begin, Hold for each node, EnterHalfStep before the solve
 * and Restore after it.
 */
#include "fluvane/domain/model/heldvalues.h"

namespace fluvane {

void HeldValues::Begin(double theta)
{
  held_.clear();
  theta_ = theta;
  preparing_ = theta < 1.0;
}

void HeldValues::Hold(ReaVec& u, ReaVec& previous, int node, double g, bool sameLevel)
{
  const auto i = static_cast<std::uint32_t>(node);
  u[i] = g;
  if (preparing_)
    held_.push_back({&u, &previous, i, g, sameLevel});
}

void HeldValues::EnterHalfStep()
{
  for (const Held& h : held_) {
    // The start is read before previous may change; from 2 to 6 with theta 0.5, u gets 4.
    const double start = (*h.previous)[h.node];
    (*h.u)[h.node] = start + theta_ * (h.end - start);
    if (h.sameLevel)
      (*h.previous)[h.node] = (*h.u)[h.node];
  }
  preparing_ = false;
}

void HeldValues::Restore()
{
  for (const Held& h : held_)
    (*h.u)[h.node] = (*h.previous)[h.node] = h.end;
  held_.clear();
}

}  // namespace fluvane
