#pragma once

#include <memory>
#include <string>

#include "fluvane/linalg/solver.h"

namespace fluvane {

class Input;

// The solver of the card the reader stands on (the word after the card's
// first word is the name, passed here). Its "Tolerance" is the one the
// solves use until the run is initialised; a fluid or solid domain's two
// solvers then meet at most 0.2 x the smallest convergence norm
// (TotalDomain::CapSolverTolerances), the tolerance's only other writer.
std::unique_ptr<Solver> ReadSolver(Input& input, const std::string& name);

}  // namespace fluvane
