/*
 * Pins down which settings the keywords of a solver card produce, and which cards stop the run
 * with which message. Every card goes through ReadSolverCard, which reads it from a scratch file
 * the way a domain would. Accepted cards are compared through the solver's getters, refused ones
 * by the text of the fatal report.
 */
#include "fluvane/input/solvercard.h"

#include <gtest/gtest.h>

#include "fluvane/input/solvercard_testing.h"
#include "testing/fatal.h"

namespace fluvane {
namespace {

using test::ReadSolverCard;

TEST(SolverCard, ReadsEveryKeyword)
{
  struct Case {
    const char* card;
    int type, preconditioner, kdim, maxIter;
    double tolerance, tolerance2;
  };
  // Keywords change order and some are left out, so the rows also fix the defaults: kdim 20,
  // preconditioner 2 for conjugate_gradient and GMRes, second tolerance 0.01. With Tolerance 0.05
  // the second tolerance is expected to be 0.05 instead. Gauss_Seidel and Jacobi must give 3, the
  // code of None, although their cards name IC and Diagonal.
  const Case cases[] = {
      {"NonSymmetric S Max_Iter 100 Tolerance 0.001 Solver conjugate_gradient", 0, 2, 20, 100, 0.001, 0.01},
      {"Symmetric S Tolerance 0.05 Max_Iter 7 Solver BiConjugateGradient Preconditioner diagonal", 1, 0, 20, 7, 0.05,
       0.05},
      {"NonSymmetric S Max_Iter 9 Tolerance 1e-8 Tolerance2 1e-5 Solver Stab_Bi_Conjugate_Gradient Preconditioner IC",
       3, 1, 20, 9, 1e-8, 1e-5},
      {"NonSymmetric S Max_Iter 9 Tolerance 1e-8 Solver GMRes Kdim 12 Preconditioner None", 4, 3, 12, 9, 1e-8, 0.01},
      {"NonSymmetric S Max_Iter 9 Tolerance 1e-8 Solver GMRes", 4, 2, 20, 9, 1e-8, 0.01},
      {"NonSymmetric S Max_Iter 9 Tolerance 1e-8 Solver SquaredConjugateGradient Preconditioner ILU", 5, 2, 20, 9, 1e-8,
       0.01},
      {"NonSymmetric S Max_Iter 9 Tolerance 1e-8 Solver Gauss_Seidel Preconditioner IC", 6, 3, 20, 9, 1e-8, 0.01},
      {"NonSymmetric S Max_Iter 9 Tolerance 1e-8 Solver Jacobi Preconditioner Diagonal", 7, 3, 20, 9, 1e-8, 0.01},
  };
  for (const Case& c : cases) {
    const auto s = ReadSolverCard(c.card);
    EXPECT_EQ(s->SolverType(), c.type) << c.card;
    EXPECT_EQ(s->PreconditionerKind(), c.preconditioner) << c.card;
    EXPECT_EQ(s->KrylovDimension(), c.kdim) << c.card;
    EXPECT_EQ(s->MaxIterations(), c.maxIter) << c.card;
    EXPECT_DOUBLE_EQ(s->Tolerance(), c.tolerance) << c.card;
    EXPECT_DOUBLE_EQ(s->Tolerance2(), c.tolerance2) << c.card;
    EXPECT_EQ(s->Name(), "S");
  }
}

TEST(SolverCardFatal, RefusedCards)
{
  struct Case {
    const char* card;
    const char* message;
  };
  // The first two rows fail on a value and name the solver S; the others fail on a keyword's word
  // and repeat that word.
  const Case cases[] = {
      {"NonSymmetric S Max_Iter 10 Tolerance 1e-60 Solver GMRes", "Wrong definition of Tolerance in solver S\n"},
      {"NonSymmetric S Max_Iter 0 Tolerance 1e-6 Solver GMRes", "Wrong definition of Max Iterations in solver S\n"},
      {"NonSymmetric S Max_Iter 5 Tolerance 1e-6 Solver Explicit", "Solver Explicit not implemented\n"},
      {"NonSymmetric S Max_Iter 5 Tolerance 1e-6 Solver Direct", "Solver Direct not implemented\n"},
      {"NonSymmetric S Max_Iter 5 Tolerance 1e-6 Solver GMRes Preconditioner AMG",
       "Preconditioner AMG not implemented\n"},
  };
  for (const Case& c : cases)
    EXPECT_FATAL(ReadSolverCard(c.card), 1, c.message) << c.card;
}

}  // namespace
}  // namespace fluvane
