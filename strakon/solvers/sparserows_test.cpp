/*
 * Checks the row store through entry, compression, products and block iteration, then the
 * EsparceSolver that works on such a store. The grid tests assemble the same springs into a sparse
 * solver and a skyline one, so the direct solution serves as reference for the iterative one. The
 * chain tests use springs in series, whose solutions and corrections follow by hand. Much of the
 * rest compares log text literally, so wording, number format and line order are part of what is
 * tested. Degrees passed to the solvers count from 1, rows and columns of the store from 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "strakon/solvers/esparcesolver.h"
#include "strakon/solvers/skymatriu.h"
#include "strakon/solvers/sparserows.h"
#include "strakon/solvers/models_testing.h"

namespace strakon {
namespace {

TEST(SparseRows, TinyValuesAreDroppedOnEntryOrAtCompression)
{
  SparseRows s(3);
  s.Add(0, 1, 4e-6);
  EXPECT_EQ(s.Find(0, 1), nullptr);
  // Exactly 1e-5 passes the threshold on entry but not the one at compression. Row 0 therefore
  // ends with its diagonal and column 2 alone, a count of 2.
  s.Add(0, 1, 1e-5);
  ASSERT_NE(s.Find(1, 0), nullptr);
  EXPECT_EQ(*s.Find(0, 1), 1e-5);
  s.Add(0, 2, 2.0);
  s.Diagonal(0) = 5.0;
  s.Compress();
  ASSERT_EQ(s.RowCount(0), 2);
  EXPECT_EQ(s.RowColumns(0)[0], 0);
  EXPECT_EQ(s.RowValues(0)[0], 5.0);
  EXPECT_EQ(s.RowColumns(0)[1], 2);
  EXPECT_EQ(s.OffDiagonalCount(), 1);
}

TEST(SparseRows, SeventhColumnOpensASecondBlock)
{
  SparseRows s(20);
  // The columns come unsorted and number seven, one more than the six slots of a block, so column
  // 5 goes to the second block. Lookup has to search both blocks.
  const int32_t columns[] = {9, 3, 15, 4, 7, 12, 5};
  for (int32_t c : columns)
    s.Add(1, c, c);
  // A repeated position accumulates instead of taking another slot: 9 + 1 = 10, and the row still
  // has seven columns, eight entries with the diagonal.
  s.Add(1, 9, 1.0);
  for (int32_t c : columns)
    EXPECT_EQ(*s.Find(1, c), c == 9 ? 10.0 : c);
  EXPECT_EQ(s.Find(1, 16), nullptr);
  EXPECT_EQ(s.Extract(1, 15, -1.0), 15.0);
  EXPECT_EQ(*s.Find(1, 15), -1.0);
  EXPECT_EQ(s.Extract(1, 17, 0.0), 0.0);
  s.Compress();
  EXPECT_EQ(s.RowCount(1), 8);
}

// The product of a store is computed once per solve: later rows come from it
// whatever vector is passed.
TEST(SparseRows, RowTimesVectorKeepsTheFirstProduct)
{
  SparseRows s(2);
  s.Diagonal(0) = 2.0;
  s.Diagonal(1) = 3.0;
  s.Add(0, 1, 1.0);
  ReaVec x(2);
  x[0] = 1.0;
  x[1] = 10.0;
  // The matrix is [2 1; 1 3], the lower 1 coming from symmetry. Row 1 gives 2 * 1 + 1 * 10 = 12
  // and row 2 gives 1 * 1 + 3 * 10 = 31, the value still returned when the zero vector is passed.
  EXPECT_EQ(s.RowTimesVector(1, x), 12.0);
  ReaVec other(2);
  other = 0.0;
  EXPECT_EQ(s.RowTimesVector(2, other), 31.0);
  s.InvalidateProduct();
  EXPECT_EQ(s.RowTimesVector(2, other), 0.0);
}

// A plate-like grid of springs, rows x columns degrees, each tied to its
// right and upper neighbours and (weakly) to the ground.
void AssembleGrid(LinearSolver& s, int32_t rows, int32_t columns)
{
  // Numbers the degrees from 1 along each row, which leaves 0 free to mean "no neighbour" in the
  // loop further down.
  const auto id = [columns](int32_t i, int32_t j) { return i * columns + j + 1; };
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < columns; ++j) {
      // All couplings are declared before AllocMatrix, and the values are added only to positions
      // declared here.
      s.ConnectDegrees(id(i, j), id(i, j));
      if (j + 1 < columns)
        s.ConnectDegrees(id(i, j), id(i, j + 1));
      if (i + 1 < rows)
        s.ConnectDegrees(id(i, j), id(i + 1, j));
    }
  s.AllocMatrix();
  Matriu spring(2, 2);
  spring(1, 1) = spring(2, 2) = 100.0;
  spring(1, 2) = spring(2, 1) = -100.0;
  Matriu ground(1, 1);
  ground(1, 1) = 1.0;
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < columns; ++j) {
      s.AddMatriu(id(i, j), id(i, j), ground);
      // Picks the single element (1, 2) of the spring, -100, and adds it at the coupling of the
      // two degrees. The two diagonal terms follow separately because neighbours i and i + columns
      // are not adjacent in numbering.
      if (j + 1 < columns)
        s.AddSubMatriu(id(i, j), id(i, j + 1), spring, 1, 2, 1, 2);
      if (i + 1 < rows)
        s.AddSubMatriu(id(i, j), id(i + 1, j), spring, 1, 2, 1, 2);
      // Each spring adds 100 to both of its ends. With the ground term a corner degree ends at 201
      // and an interior one at 401, so the matrix is positive definite even with no degree
      // prescribed.
      for (int32_t other : {j + 1 < columns ? id(i, j + 1) : 0, i + 1 < rows ? id(i + 1, j) : 0})
        if (other) {
          s.AddSubMatriu(id(i, j), id(i, j), spring, 1, 1, 1, 1);
          s.AddSubMatriu(other, other, spring, 2, 2, 2, 2);
        }
    }
}

// Three load cases on the same store, the third a prescribed displacement:
// each agrees with the skyline, a start vector at the solution ends at
// once, and an unreachable tolerance gives up after the outer step limit.
TEST(SparseRowsBlockSolve, ThreeLoadCasesAgreeWithTheSkyline)
{
  const int32_t n = 6 * 6;
  EsparceSolver sparse(n);
  SkyMatriu sky(n);
  AssembleGrid(sparse, 6, 6);
  AssembleGrid(sky, 6, 6);
  std::vector<ReaVec> solutions;
  for (int c = 0; c < 3; ++c) {
    ReaVec b(n);
    for (int32_t i = 0; i < n; ++i)
      b[i] = c == 2 ? 0.0 : std::sin(1.0 + i * (c + 1));
    // Each solver needs its own copy, since entering prescribed values changes the right-hand side
    // and the skyline solve overwrites it with the solution.
    ReaVec d = b;
    sparse.EnterPrescribedValue(1, 0.0, b);
    sparse.EnterPrescribedValue(n, c == 2 ? 0.01 : 0.0, b);
    sky.EnterPrescribedValue(1, 0.0, d);
    sky.EnterPrescribedValue(n, c == 2 ? 0.01 : 0.0, d);
    ASSERT_EQ(sky.Solve(d, nullptr), 0);
    SparseRows& rows = sparse.Working();
    // BlockSolve takes its right-hand side from Y and leaves the unknowns in X, so b itself stays
    // usable for the second run below.
    std::copy(b.Data(), b.Data() + n, rows.Y());
    const int result = rows.BlockSolve(1e-10, 1000, 0, nullptr);
    EXPECT_GT(result, 0) << c;
    double largest = 0.0, residual = 0.0;
    for (int32_t i = 0; i < n; ++i) {
      largest = std::max(largest, std::fabs(d[i]));
      residual = std::max(residual, std::fabs(rows.X()[i] - d[i]));
    }
    EXPECT_LT(residual, 1e-7 * largest) << c;
    EXPECT_NEAR(rows.X()[n - 1], c == 2 ? 0.01 : 0.0, 1e-12) << c;
    solutions.push_back(d);
    // From the solution itself one outer step does.
    std::copy(b.Data(), b.Data() + n, rows.Y());
    // With start set, X is the starting point, here the skyline solution. The 36 unknowns split
    // into halves 0..17 and 18..35, which is the "ini=0 end=17" in the expected log.
    std::copy(d.Data(), d.Data() + n, rows.X());
    const std::string log = CaptureFile([&](std::FILE* f) { EXPECT_GT(rows.BlockSolve(1e-8, 1000, 1, f), 0); });
    EXPECT_EQ(log.find("*****BIG ITER 2 "), std::string::npos) << log;
    EXPECT_EQ(log.rfind("*****BIG ITER 1 Processor=1 ini=0 end=17\nname=1 iteration number 0 resid=0 tol=1e-08\n", 0),
              0u)
        << log;
  }
  // An unreachable tolerance: every outer step is taken, the count comes back negative.
  SparseRows& rows = sparse.Working();
  for (int32_t i = 0; i < n; ++i)
    rows.Y()[i] = std::sin(2.0 + i);
  int result = 0;
  // The iteration stops only when the residual falls below the tolerance, and no magnitude is
  // below 0. All 200 outer steps of MaxBlockSteps therefore run, with at most 3 as the inner
  // limit.
  const std::string log = CaptureFile([&](std::FILE* f) { result = rows.BlockSolve(0.0, 3, 0, f); });
  EXPECT_LT(result, 0);
  EXPECT_NE(log.find("*****BIG ITER 200 Processor=2 retresidu="), std::string::npos);
  EXPECT_EQ(log.find("*****BIG ITER 201 "), std::string::npos);
}

TEST(SparseRowsBlockSolve, TasksRunOneRangeAndAreCounted)
{
  const int32_t n = 4 * 4;
  EsparceSolver sparse(n);
  AssembleGrid(sparse, 4, 4);
  SparseRows& rows = sparse.Working();
  // The whole system as one range from zero is the scaled solve itself.
  std::vector<double> rhs(n), x(n, 0.0), increment(n);
  // The same unit load goes to Y for ScaledCG and to rhs for the task, so both solve one system.
  // No degree is prescribed; the ground springs keep it solvable.
  for (int32_t i = 0; i < n; ++i)
    rhs[i] = rows.Y()[i] = 1.0;
  double measure = 0.0;
  ASSERT_GT(rows.ScaledCG(1e-12, 1000, measure, nullptr), 0);
  std::vector<double> solution(rows.X(), rows.X() + n);
  // ScaledCG scaled the store; the task works in scaled unknowns x / s.
  for (int32_t i = 0; i < n; ++i)
    rhs[i] *= rows.RowValues(i)[0];
  // The counter belongs to the process and other tests may have raised it, so only the difference
  // is checked.
  const int before = FinishedBlockSolveTasks();
  BlockSolveRange range;
  range.rows = &rows;
  range.name = 1;
  // Both bounds are inclusive and 0-based. The range holds plain pointers into the vectors above,
  // which must outlive the task.
  range.first = 0;
  range.last = n - 1;
  range.rhs = rhs.data();
  range.x = x.data();
  range.increment = increment.data();
  range.tol = 1e-12;
  range.limit = 1000;
  BlockSolveTask(range);
  EXPECT_GE(range.result, 0);
  EXPECT_EQ(FinishedBlockSolveTasks(), before + 1);
  // The increment is in scaled unknowns, so multiplying by the factor held in the diagonal brings
  // it back. A corner degree with K = 201 has the factor 1 / sqrt(201), about 0.0705.
  for (int32_t i = 0; i < n; ++i)
    EXPECT_NEAR(increment[i] * rows.RowValues(i)[0], solution[i], 1e-9 * std::fabs(solution[i]) + 1e-12) << i;
}

TEST(EsparceSolver, ZeroRightHandSideIsAcceptedWithoutIterations)
{
  EsparceSolver s(4);
  AssembleChain(s, 3, 10.0);
  ReaVec b(4);
  b = 0.0;
  s.EnterPrescribedValue(1, 0.0, b);
  // A zero load ends through the accepted-tolerance message, not through "Solved after", and still
  // returns 0.
  const std::string log = CaptureFile([&](std::FILE* f) { EXPECT_EQ(s.Solve(b, f), 0); });
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(b[i], 0.0);
  EXPECT_EQ(log,
            "iteration number 0 resid=0 tol=1e-05\nfinished solver iteration number 0 resid=0 tol=1e-05\n"
            "After 0 Iterations, accepted tolerance of 0\n");
}

TEST(EsparceSolver, PrescribedValueCorrectsCoupledEquationsAndMovesTheRow)
{
  EsparceSolver s(3);
  AssembleChain(s, 2, 100.0);
  ReaVec b(3);
  b = 1.0;
  // The chain has diagonals 100, 200, 100 and couplings -100. Moving 0.01 * -100 to the right-hand
  // side raises both neighbours from 1 to 2, while the row itself keeps a unit diagonal.
  s.EnterPrescribedValue(2, 0.01, b);
  EXPECT_DOUBLE_EQ(b[0], 1.0 + 0.01 * 100.0);
  EXPECT_EQ(b[1], 0.01);
  EXPECT_DOUBLE_EQ(b[2], 1.0 + 0.01 * 100.0);
  EXPECT_EQ(s.GivePosition(2, 2), 1.0);
  EXPECT_EQ(s.GivePosition(1, 2), 0.0);
  EXPECT_EQ(*s.Removed().Find(1, 1), 200.0);
  EXPECT_EQ(*s.Removed().Find(0, 1), -100.0);
  // Values of 1e-5 or less are still corrected.
  EsparceSolver t(3);
  AssembleChain(t, 2, 100.0);
  ReaVec c(3);
  c = 0.0;
  t.EnterPrescribedValue(2, 1e-6, c);
  EXPECT_DOUBLE_EQ(c[0], 1e-4);
}

// A converged solve logs its last iteration index; an offered start vector
// does not change the iteration, which starts from zero.
TEST(EsparceSolver, LogOfAConvergedSolveAndIgnoredStartVector)
{
  const int32_t n = 30;
  EsparceSolver s(n, 1e-12, 0.1, 20000);
  AssembleChain(s, n - 1, 5.0);
  ReaVec b(n);
  b = 0.0;
  b[n - 1] = 2.0;
  s.EnterPrescribedValue(1, 0.0, b);
  ReaVec first = b;
  const std::string log = CaptureFile([&](std::FILE* f) { EXPECT_EQ(s.Solve(first, f), 0); });
  const std::size_t finished = log.find("finished solver iteration number ");
  ASSERT_NE(finished, std::string::npos) << log;
  // 33 is the length of the searched text, so the number starts right after it.
  const int iterations = std::stoi(log.substr(finished + 33));
  EXPECT_GT(iterations, 0);
  EXPECT_EQ(log.substr(log.find('\n', finished) + 1), "Solved after " + std::to_string(iterations) + " iterations\n");
  // Every spring carries the end load of 2 and stretches by 2 / 5 = 0.4, so degree 30 moves 29 *
  // 0.4 = 11.6.
  for (int32_t i = 1; i <= n; ++i)
    EXPECT_NEAR(first[i - 1], (i - 1) * 2.0 / 5.0, 1e-8) << "degree " << i;

  std::vector<double> start(n, 123.0);
  // A start of 123 everywhere would change the rounding if it were used, hence the exact
  // comparison of the two solutions.
  s.EnterInitialSolution(start.data());
  ReaVec second = b;
  s.EnterPrescribedValue(1, 0.0, second);
  ASSERT_EQ(s.Solve(second, nullptr), 0);
  for (int32_t i = 0; i < n; ++i)
    EXPECT_EQ(second[i], first[i]);
}

TEST(EsparceSolver, LogOfALongIteration)
{
  const int32_t n = 400;
  // From a zero start the end load reaches one more degree per iteration, so 120 iterations cannot
  // span 399 springs. The result is -1, not the negated count.
  EsparceSolver s(n, 1e-14, 0.1, 120);
  AssembleChain(s, n - 1, 1.0);
  ReaVec b(n);
  b = 0.0;
  b[n - 1] = 1.0;
  s.EnterPrescribedValue(1, 0.0, b);
  const std::string log = CaptureFile([&](std::FILE* f) { EXPECT_EQ(s.Solve(b, f), -1); });
  std::istringstream lines(log);
  std::string line;
  std::string starts;
  // Cuts each line before its numbers. The warning is cut at " residual" too, which is why the
  // expected text ends in "relative".
  while (std::getline(lines, line))
    starts += line.substr(0, line.find(" resid")) + "|";
  EXPECT_EQ(starts,
            "iteration number 0|iteration number 50|iteration number 100|finished solver iteration number 120|"
            "Not Solved after 120 Iterations|"
            "WARNING: the conjugate gradients stopped at their limit of 120 iterations without reaching the tolerance "
            "1e-14; relative|");
}

TEST(EsparceSolver, PrintAndInfo)
{
  EsparceSolver s(2);
  AssembleChain(s, 1, 3.0);
  std::ostringstream dynamic;
  s.Print(dynamic);
  EXPECT_EQ(dynamic.str(), "\nprinting Esparce Matrix size=2x2\n");
  EXPECT_EQ(CaptureFile([&](std::FILE* f) { s.WriteInfo(f); }),
            "\nINFORMATION ABOUT STIFFNESS MATRIX\nSparse matrix storage with Conjugate gradients Kelt\n"
            "Degrees of freedom= 2\nTotal number of positions= 1\nAmount of memory= 0.0Mb\n\n");
  // The first print gave the heading alone. After WriteInfo the rows appear, diagonal first, with
  // columns counted from 1.
  std::ostringstream compressed;
  s.Print(compressed);
  EXPECT_EQ(compressed.str(),
            "\nprinting Esparce Matrix size=2x2\nfila=1tamany 2\n1 2 \n3 -3 \nfila=2tamany 1\n2 \n3 \n");
}

TEST(EsparceSolverFatal, ZeroDiagonalAndRefusedOperations)
{
  EsparceSolver s(3);
  // One spring joins degrees 1 and 2 only. Degree 3 keeps a zero diagonal, for which the scaling
  // factor 1 / sqrt(K(i, i)) is not finite.
  AssembleChain(s, 1, 3.0);
  ReaVec b(3);
  b = 1.0;
  EXPECT_FATAL(s.Solve(b, nullptr), 2, FatalOutput("error: Problem matrix is not OK. There is a NAN\n"));
  Matriu m;
  std::ostringstream os;
  ReaVec f(1);
  EXPECT_FATAL(s.EigenSolve(nullptr, b, f, &b, 1, nullptr), 2, FatalOutput("Aqui no deberia estar 2"));
  EXPECT_FATAL(s.CopyFromYouToMat(m), 2, FatalOutput("error EsparceSolver::CopyFromYouToMat not implemented\n"));
  EXPECT_FATAL(s.WriteForVistrel(os, os), 2, FatalOutput("error EsparceSolver::WriteForVistrel not implemented\n"));
}

}  // namespace
}  // namespace strakon
