/*
 * Exercises the solver on chains of equal springs, where corrections, displacements and reactions
 * can be worked out by hand, and calls the conjugate-gradient routine directly on a 2x2 matrix.
 * Other tests pin the return codes and log text at the iteration limit, the state of the memory
 * pool between load cases and the messages of refused operations. Each chain is assembled first,
 * then gets its prescribed values, then is solved.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ground/base/alloc.h"
#include "ground/base/error.h"
#include "ground/linalg/preconditioner.h"
#include "ground/linalg/sparsematrix.h"
#include "strakon/base/fatal_testing.h"
#include "strakon/base/messages.h"
#include "strakon/solvers/models_testing.h"
#include "strakon/solvers/pcgsolve.h"
#include "strakon/solvers/sparsesolver.h"

namespace strakon {
namespace {

// Shared sparse-matrix code reports through the structural message object.
void InstallFatalHook()
{
  fluvane::SetFatalHook([](const std::string& text) { FatalMessage(text); });
}

TEST(SparseSolver, ZeroRightHandSideStopsBeforeTheFirstIteration)
{
  SparseSolver s(3);
  AssembleChain(s, 2, 5.0);
  ReaVec b(3);
  b = 0.0;
  s.EnterPrescribedValue(1, 0.0, b);
  EXPECT_EQ(s.Solve(b, nullptr), 0);
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(b[i], 0.0);

  fluvane::SparseMatrixStruct pattern(2, 2, 1, 1, 0);
  // Both (0, 1) and (1, 0) are declared, as ConnectDegrees does. The diagonal needs no declaration
  // and can be written at once.
  pattern.AddPosition(0, 1);
  pattern.AddPosition(1, 0);
  fluvane::SymmetricSparseMatrix A(pattern);
  *A(0, 0) = 2.0;
  *A(1, 1) = 2.0;
  fluvane::IdentityPreconditioner M(A);
  double x[2] = {0.0, 0.0};
  const double zero[2] = {0.0, 0.0};
  int count = 100;
  double tol = 1e-5;
  EXPECT_EQ(PCGSolve(A, x, zero, M, count, tol, nullptr), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(tol, 0.0);
  // A 2x2 system converges in at most two iterations.
  *A(0, 1) = 1.0;
  const double rhs[2] = {3.0, 3.0};
  // The previous call overwrote count and tol with 0, so both are set again. The matrix is now [2
  // 1; 1 2], and (3, 3) is its eigenvector for 3, giving x = (1, 1).
  count = 100;
  tol = 1e-12;
  EXPECT_EQ(PCGSolve(A, x, rhs, M, count, tol, nullptr), 0);
  EXPECT_LE(count, 2);
  EXPECT_NEAR(x[0], 1.0, 1e-12);
  EXPECT_NEAR(x[1], 1.0, 1e-12);
}

TEST(SparseSolver, TinyPrescribedValueIsNotCorrectedButTheRowMoves)
{
  SparseSolver s(3);
  AssembleChain(s, 2, 100.0);
  ReaVec b(3);
  b = 1.0;
  // 1e-16 lies under the 1e-15 threshold. A correction would add 1e-14 to the neighbours, enough
  // to break the exact comparison with 1.0.
  s.EnterPrescribedValue(2, 1e-16, b);
  EXPECT_EQ(b[0], 1.0);
  EXPECT_EQ(b[1], 1e-16);
  EXPECT_EQ(b[2], 1.0);
  EXPECT_EQ(s.GivePosition(2, 2), 1.0);
  EXPECT_EQ(s.GivePosition(2, 3), 0.0);
  EXPECT_EQ(*s.Removed().Find(1, 2), -100.0);
}

TEST(SparseSolver, PrescribedDisplacementCorrectionsAndReaction)
{
  SparseSolver s(3);
  AssembleChain(s, 2, 100.0);
  // Raises the first diagonal from 100 to 150, and must come before the solve to have effect.
  s.AddToDiagonal(1, 50.0);
  ReaVec b(3);
  b = 0.0;
  s.EnterPrescribedValue(2, 0.01, b);
  EXPECT_DOUBLE_EQ(b[0], 1.0);
  EXPECT_EQ(b[1], 0.01);
  EXPECT_DOUBLE_EQ(b[2], 1.0);
  ASSERT_EQ(s.Solve(b, nullptr), 0);
  // Degree 1: 150 u1 = 1; degree 3: 100 u3 = 1.
  EXPECT_NEAR(b[0], 1.0 / 150.0, 1e-12);
  EXPECT_NEAR(b[2], 0.01, 1e-12);
  // The moved row 2 is (-100, 200, -100). Its product is 200 * 0.01 - 100 / 150 - 100 * 0.01,
  // about 0.333, the force that holds the prescribed displacement.
  EXPECT_NEAR(s.RowTimesVector(2, b), 100.0 * (2 * 0.01 - 1.0 / 150.0 - 0.01), 1e-10);
  // Ignored because the system is already solved, so the diagonal stays at 150.
  s.AddToDiagonal(1, 1000.0);
  EXPECT_EQ(s.GivePosition(1, 1), 150.0);
}

TEST(SparseSolver, LogAndIterationLimit)
{
  const int32_t n = 400;
  // An accepted measure of 1e-20 rules out a lenient ending, and 120 iterations cannot carry the
  // end load through 399 springs. The result is therefore the negated count, and b keeps its load
  // of 1.
  SparseSolver s(n, 1e-14, 1e-20, 120);
  AssembleChain(s, n - 1, 1.0);
  ReaVec b(n);
  b = 0.0;
  b[n - 1] = 1.0;
  s.EnterPrescribedValue(1, 0.0, b);
  const std::string log = CaptureFile([&](std::FILE* f) { EXPECT_EQ(s.Solve(b, f), -120); });
  std::istringstream lines(log);
  std::string line;
  std::string starts;
  while (std::getline(lines, line))
    starts += line.substr(0, line.find(" resid")) + "|";
  EXPECT_EQ(starts,
            "iteration number 50|iteration number 100|Not Solved after 120 Iterations|"
            "WARNING: the conjugate gradients stopped at their limit of 120 iterations without reaching the tolerance "
            "1e-14; relative|");
  EXPECT_EQ(b[n - 1], 1.0);
}

TEST(SparseSolver, AcceptedToleranceAfterTheLimit)
{
  const int32_t n = 100;
  // Three iterations are far too few for 99 springs, but an accepted measure of 1e3 lets the
  // result pass. They also end before the first progress line at 50, so the message opens the log.
  SparseSolver s(n, 1e-14, 1e3, 3);
  AssembleChain(s, n - 1, 1.0);
  ReaVec b(n);
  b = 1.0;
  s.EnterPrescribedValue(1, 0.0, b);
  const std::string log = CaptureFile([&](std::FILE* f) { EXPECT_EQ(s.Solve(b, f), 0); });
  EXPECT_EQ(log.rfind("After 3 Iterations, accepted tolerance of ", 0), 0u) << log;
}

// Every solve rewinds the memory pool, so repeated load cases reuse it.
TEST(SparseSolver, PoolIsRewoundAroundEverySolve)
{
  SparseSolver s(50);
  AssembleChain(s, 49, 1.0);
  for (int k = 0; k < 3; ++k) {
    ReaVec b(50);
    b = 1.0;
    // Only the first pass moves row 1 to the store. In later passes the system is solved and this
    // call just sets b[0].
    s.EnterPrescribedValue(1, 0.0, b);
    ASSERT_EQ(s.Solve(b, nullptr), 0);
    const fluvane::PoolRecord* pool = fluvane::AllocInit(0);
    EXPECT_EQ(pool->current, pool->first);
    EXPECT_EQ(pool->first->cursor, pool->first->start);
  }
}

TEST(SparseSolver, WriteInfoAndMultiply)
{
  SparseSolver s(3);
  AssembleChain(s, 2, 2.0);
  // The 5 positions are three diagonals and two couplings, since each symmetric pair is stored
  // once.
  EXPECT_EQ(CaptureFile([&](std::FILE* f) { s.WriteInfo(f); }),
            "\nINFORMATION ABOUT STIFFNESS MATRIX\nSparse matrix storage with Conjugate gradients\n"
            "Degrees of freedom= 3\nTotal number of positions= 5\nAmount of memory= 0.0Mb\n\n");
}

TEST(SparseSolverFatal, RefusedOperationsAndMissingPositions)
{
  SparseSolver s(3);
  AssembleChain(s, 2, 3.0);
  Matriu m;
  std::ostringstream os;
  ReaVec b(3);
  ReaVec f(1);
  EXPECT_FATAL(s.EigenSolve(nullptr, b, f, &b, 1, nullptr), 2, FatalOutput("Aqui no deberia estar"));
  EXPECT_FATAL(s.CopyFromYouToMat(m), 2, FatalOutput("error SparseSolver::CopyFromYouToMat not implemented\n"));
  EXPECT_FATAL(s.WriteForVistrel(os, os), 2, FatalOutput("error SparseSolver::WriteForVistrel not implemented\n"));
  Matriu e(2, 2);
  e = 1.0;
  // Row 0 holds columns 0 and 1 only, so the pair of degrees 1 and 3 has no position. The hook
  // routes the resulting error into the message the test expects, with the row length 2.
  EXPECT_FATAL((InstallFatalHook(), s.AddMatriu(1, 2, e), s.AddMatriu(1, 3, e)), 2,
               FatalOutput("Wrong Row 0 definition: Row lenght 2"));
}

}  // namespace
}  // namespace strakon
