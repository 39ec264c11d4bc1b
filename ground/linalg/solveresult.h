#pragma once

#include <optional>

namespace fluvane {

// What an iterative solve ended on.
enum class SolveResult {
  Converged = 0,
  LimitPassed = 1,
  // A zero inner product (rho), or a norm that is not finite.
  Breakdown = 2,
  // BiCGSTAB's stabilisation parameter omega vanished before convergence.
  ZeroOmega = 3
};

// A test that may end a solve: the result it ends on, or none to go on.
using SolveEnd = std::optional<SolveResult>;

}  // namespace fluvane
