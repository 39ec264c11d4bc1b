#pragma once

#include <memory>
#include <string>

#include "fluvane/input/input.h"
#include "fluvane/input/solvercard.h"
#include "ground/base/error_testing.h"

namespace fluvane::test {

// The solver of one card "NonSymmetric <name> ..." read as a domain reads it;
// the card must have no unused term.
inline std::unique_ptr<Solver> ReadSolverCard(const std::string& card)
{
  Input input(WriteScratch("card.dat", card + ";\n"));
  input.NextLine();
  const std::string name = input.GiveWord(input.GiveFirstWord());
  auto solver = ReadSolver(input, name);
  input.CheckLine();
  return solver;
}

}  // namespace fluvane::test
