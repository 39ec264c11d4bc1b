#pragma once

#include <memory>
#include <string>

#include "fluvane/linalg/solver.h"

namespace fluvane {

class Input;

// The solver of the card the reader stands on (the word after the card's
// first word is the name, passed here).
std::unique_ptr<Solver> ReadSolver(Input& input, const std::string& name);

}  // namespace fluvane
