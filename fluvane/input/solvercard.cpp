/*
 * Builds a Solver from the keywords of the input. Each setting is read and checked in turn, and a
 * bad iteration count, tolerance, solver or preconditioner is fatal before the Solver is made.
 * Solver and preconditioner names become codes through Lookup on two constant tables.
 */
#include "fluvane/input/solvercard.h"

#include <strings.h>

#include "fluvane/input/input.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

struct Keyword {
  const char* word;
  int code;
};

// Spellings with and without underscores share a code, since the comparison ignores letter case
// but not underscores.
constexpr Keyword kSolverKeywords[] = {
    {"ConjugateGradient", Solver::ConjugateGradient},
    {"Conjugate_Gradient", Solver::ConjugateGradient},
    {"BiConjugateGradient", Solver::BiConjugateGradient},
    {"Bi_Conjugate_Gradient", Solver::BiConjugateGradient},
    {"StabBiConjugateGradient", Solver::StabBiConjugateGradient},
    {"Stab_Bi_Conjugate_Gradient", Solver::StabBiConjugateGradient},
    {"GMRes", Solver::GMRes},
    {"SquaredConjugateGradient", Solver::SquaredConjugateGradient},
    {"Squared_Conjugate_Gradient", Solver::SquaredConjugateGradient},
    {"GaussSeidel", Solver::GaussSeidel},
    {"Gauss_Seidel", Solver::GaussSeidel},
    {"Jacobi", Solver::Jacobi},
};

constexpr Keyword kPreconditionerKeywords[] = {
    {"Diagonal", Solver::Diagonal},
    {"IC", Solver::IC},
    {"ILU", Solver::ILU},
    {"None", Solver::None},
};

// Code of the word in the table (letter case ignored), -1 when absent.
template <std::size_t N>
int Lookup(const Keyword (&table)[N], const std::string& word)
{
  for (const Keyword& k : table)
    if (strcasecmp(k.word, word.c_str()) == 0)
      return k.code;
  // Callers treat a negative result as absent, so table codes must be zero or more.
  return -1;
}

}  // namespace

std::unique_ptr<Solver> ReadSolver(Input& input, const std::string& name)
{
  Solver::Settings s{};
  s.maxIterations = input.GiveInt("Max_Iter");
  if (s.maxIterations <= 0)
    FatalError("Wrong definition of Max Iterations in solver " + name);
  // The default of -1 lies below the limit, so a missing tolerance is fatal too; the negated test
  // also refuses not-a-number.
  s.tolerance = input.GiveReal("Tolerance", -1);
  if (!(s.tolerance >= 1e-50))
    FatalError("Wrong definition of Tolerance in solver " + name);
  // Comes after the check above because the default is derived from the first tolerance.
  s.tolerance2 =
      input.HasWord("Tolerance2") ? input.GiveReal("Tolerance2", -1) : Solver::DefaultTolerance2(s.tolerance);
  const std::string word = input.GiveWord("Solver");
  // "Explicit" only ever changed the first unknown: refused rather than
  // reported as converged.
  s.type = Lookup(kSolverKeywords, word);
  if (s.type < 0)
    FatalError("Solver " + word + " not implemented");
  // Kdim is looked up for GMRes alone; the other solvers, and GMRes without it, get 20.
  s.krylovDimension = s.type == Solver::GMRes && input.HasWord("Kdim") ? input.GiveInt("Kdim") : 20;
  // Leaving the keyword out selects ILU; running without a preconditioner takes an explicit
  // "None".
  const std::string preconditioner = input.GiveWord("Preconditioner", "ILU");
  s.preconditioner = Lookup(kPreconditionerKeywords, preconditioner);
  if (s.preconditioner < 0)
    FatalError("Preconditioner " + preconditioner + " not implemented");
  return std::make_unique<Solver>(s, name);
}

}  // namespace fluvane
