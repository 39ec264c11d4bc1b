#pragma once

#include <cstdint>
#include <span>

#include "strakon/base/reavec.h"

namespace strakon {

// Multiplies by -1.0 the entries of v at the equations (1-based) whose
// constraint flag is 1, so that a lumped mass read by the eigen solvers is
// not positive at prescribed degrees. The assembler calls it per node with
// the node's equation numbers and constraint flags.
void NegatePrescribed(std::span<const int32_t> equations, std::span<const int32_t> flags, ReaVec& v);

}  // namespace strakon
