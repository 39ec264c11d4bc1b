/*
 * Tests the skyline matrix through its public calls, from the declared profile through assembly
 * and prescribed degrees to both factorisations, the printed text and the diagnostics. Each test
 * declares couplings, allocates, enters values and only then marks degrees or solves, the order
 * the class needs; AssembleChain does the first steps for the chain models. Results are compared
 * with small hand-worked matrices or with a dense copy of the same matrix. Logs and messages are
 * compared character by character, so a change of wording in the solver must be made here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "strakon/base/fatal_testing.h"
#include "strakon/base/messages.h"
#include "strakon/solvers/skymatriu.h"
#include "strakon/solvers/models_testing.h"

namespace strakon {
namespace {

TEST(SkyMatriuProfile, HeightsGrowOnlyAndNodesDeclareBlocks)
{
  SkyMatriu s(6);
  // Column 5 must reach up to row 2, which takes 5 - 2 + 1 = 4 values. The swapped pair asks for
  // the same and (3, 5) for only 3, so the height stays at 4.
  s.ConnectDegrees(5, 2);
  EXPECT_EQ(s.Height(5), 4);
  s.ConnectDegrees(2, 5);
  s.ConnectDegrees(3, 5);
  EXPECT_EQ(s.Height(5), 4);
  s.ConnectDegrees(1, 1);
  EXPECT_EQ(s.Height(1), 1);
  // Nodes 3 and 1 with two degrees each: degrees (1,2) and (5,6).
  s.ConnectNodes(3, 1, 2);
  EXPECT_EQ(s.Height(6), 6);
  EXPECT_EQ(s.Height(5), 5);
  // Only pairs across the two nodes are declared. A coupling of degrees 1 and 2 within node 1
  // would have made this height 2.
  EXPECT_EQ(s.Height(2), 0);
}

TEST(SkyMatriuProfile, PositionsAreSymmetricAndAbsentOnesShared)
{
  SkyMatriu s(4);
  for (int32_t j = 1; j <= 4; ++j)
    s.ConnectDegrees(j, j);
  s.ConnectDegrees(2, 3);
  s.AllocMatrix();
  s.GivePosition(2, 3) = 5.0;
  // Both index orders lead to one stored value, so an entry is written once and not mirrored.
  EXPECT_EQ(&s.GivePosition(3, 2), &s.GivePosition(2, 3));
  EXPECT_EQ(s.GivePosition(3, 2), 5.0);
  // Position (1, 4) lies outside the profile, so the 7 lands in the shared zero, which the next
  // call resets before handing it out.
  s.GivePosition(1, 4) = 7.0;
  EXPECT_EQ(s.GivePosition(1, 4), 0.0);
  EXPECT_EQ(s.GivePosition(4, 1), 0.0);
}

// A marked degree reads as a unit row and column, its assembled row is still
// used for the reaction, and SetZero forgets the mark.
TEST(SkyMatriuProfile, FixDegreeHidesTheRowButKeepsItForReactions)
{
  SkyMatriu s(3);
  AssembleChain(s, 2, 4.0);
  s.FixDegree(2);
  EXPECT_EQ(s.Height(2), -2);
  EXPECT_EQ(s.GivePosition(2, 2), 1.0);
  EXPECT_EQ(s.GivePosition(1, 2), 0.0);
  EXPECT_EQ(s.GivePosition(2, 3), 0.0);
  ReaVec x(3);
  x[0] = 1.0;
  x[1] = 2.0;
  x[2] = 5.0;
  // Row 2 of the chain is (-4, 8, -4), and the mark does not hide it here: -4 + 16 - 20 = -8.
  EXPECT_DOUBLE_EQ(s.RowTimesVector(2, x), 4.0 * (-1.0 + 4.0 - 5.0));
  ReaVec y(3);
  s.MultiplyVector(y, x);
  EXPECT_EQ(y[1], 0.0);
  // The coupling to the marked degree is dropped: 4 * 1 = 4, where the full row would give 4 - 8 =
  // -4. In the same way y[2] is 4 * 5 = 20 and not 12.
  EXPECT_DOUBLE_EQ(y[0], 4.0);
  EXPECT_DOUBLE_EQ(y[2], 20.0);
  s.SetZero();
  // The positive height shows that the mark is gone while the column keeps its length; the value
  // itself is now 0.
  EXPECT_EQ(s.Height(2), 2);
  EXPECT_EQ(s.GivePosition(2, 2), 0.0);
}

TEST(SkyMatriuProfile, SmallPrescribedValuesOnlySetTheirEntry)
{
  // The limit itself counts as small, because the comparison is strict. With the coupling -4 a
  // transferred 1e-15 would change the neighbours by 4e-15, enough to break the exact comparison
  // with 1.0. The entry and the mark must still be set.
  for (double value : {0.0, 1e-15, -1e-15}) {
    SkyMatriu s(3);
    AssembleChain(s, 2, 4.0);
    ReaVec b(3);
    b = 1.0;
    s.EnterPrescribedValue(2, value, b);
    EXPECT_EQ(b[0], 1.0);
    EXPECT_EQ(b[1], value);
    EXPECT_EQ(b[2], 1.0);
    EXPECT_LT(s.Height(2), 0);
  }
}

TEST(SkyMatriuProfile, BlockAddsKeepTheUpperTriangle)
{
  SkyMatriu s(12);
  for (int32_t i = 1; i <= 12; ++i)
    for (int32_t j = i; j <= 12; ++j)
      s.ConnectDegrees(i, j);
  s.AllocMatrix();
  Matriu m(6, 6);
  for (int32_t r = 1; r <= 6; ++r)
    for (int32_t c = 1; c <= 6; ++c)
      m(r, c) = 10 * r + c;
  s.AddMatriu3(10, 10, m);
  // Rows and columns 3 to 5 of m land on degrees 10 to 12: (10, 10) takes m(3, 3) = 33 and (10,
  // 12) takes m(3, 5) = 35. Had the lower triangle been added as well, (10, 12) would read 35 + 53
  // = 88.
  EXPECT_EQ(s.GivePosition(10, 10), 33.0);
  EXPECT_EQ(s.GivePosition(10, 12), 35.0);
  EXPECT_EQ(s.GivePosition(11, 12), 45.0);
  EXPECT_EQ(s.GivePosition(12, 10), 35.0);  // the lower block m(5,3) was skipped
  EXPECT_EQ(s.GivePosition(9, 9), 0.0);
  s.AddSubMatriu(1, 3, m, 1, 1, 2, 2);  // (1,3) (1,4) (2,3) (2,4)
  EXPECT_EQ(s.GivePosition(1, 3), 11.0);
  EXPECT_EQ(s.GivePosition(2, 4), 22.0);
  // The last row and column come before the first, so nothing may be added.
  s.AddSubMatriu(1, 1, m, 2, 2, 1, 1);  // empty range
  EXPECT_EQ(s.GivePosition(1, 1), 0.0);
}

TEST(SkyMatriuProfile, WriteInfoBlock)
{
  SkyMatriu s(3);
  s.ConnectDegrees(1, 1);
  s.ConnectDegrees(1, 2);
  s.ConnectDegrees(1, 3);
  s.AllocMatrix();
  // Heights 1, 2 and 3 make 6 positions, on average 2 per column. Their 48 bytes round to 0.0Mb.
  EXPECT_EQ(CaptureFile([&](std::FILE* f) { s.WriteInfo(f); }),
            "\nINFORMATION ABOUT STIFFNESS MATRIX\nSky matrix storage with Cholesky\nDegrees of freedom= 3\n"
            "Average column size= 2\nTotal number of positions= 6\nAmount of memory= 0.0Mb\n\n");
}

TEST(SkyMatriuLDLt, OneEquationWithItsLog)
{
  SkyMatriu s(1);
  s.ConnectDegrees(1, 1);
  s.AllocMatrix();
  s.GivePosition(1, 1) = 4.0;
  ReaVec b(1);
  b[0] = 8.0;
  const std::string log = CaptureFile([&](std::FILE* f) { EXPECT_EQ(s.Solve(b, f), 0); });
  // One equation reduces to 8 / 4 = 2, exact in floating point, so the plain comparison holds.
  EXPECT_EQ(b[0], 2.0);
  EXPECT_EQ(log,
            "Solving degree 0 of 1\nLDLt factorization finished\nBeginning 1st substitution in LDLt system\n"
            "Beginning 2nd substitution in LDLt system\n");
}

// Progress every 500 unmarked degrees; a second load case does not factorise again.
TEST(SkyMatriuLDLt, ProgressLinesAndOneFactorisation)
{
  // Degree 501 is the one that would print the line for 500, since the printed number counts the
  // degrees before it. Marking it must remove just that line.
  for (int32_t marked : {0, 501}) {
    SkyMatriu s(1200);
    AssembleChain(s, 1199, 1.0);
    // Ties the first degree down; without it the chain could move as a whole and the last pivot
    // would vanish.
    s.AddToDiagonal(1, 1.0);
    ReaVec b(1200);
    b = 1.0;
    if (marked)
      s.EnterPrescribedValue(marked, 0.0, b);
    const std::string first = CaptureFile([&](std::FILE* f) { ASSERT_EQ(s.Solve(b, f), 0); });
    const std::string lines = marked ? "Solving degree 0 of 1200\nSolving degree 1000 of 1200\n"
                                     : "Solving degree 0 of 1200\nSolving degree 500 of 1200\n"
                                       "Solving degree 1000 of 1200\n";
    EXPECT_EQ(first.substr(0, first.find("LDLt")), lines);
    const std::string second = CaptureFile([&](std::FILE* f) { ASSERT_EQ(s.Solve(b, f), 0); });
    EXPECT_EQ(second.find("Solving"), std::string::npos);
    EXPECT_EQ(second.find("factorization"), std::string::npos);
  }
}

TEST(SkyMatriuLDLt, FailedPivotsNameTheirDegree)
{
  // A free chain has a rigid mode: the last pivot vanishes.
  SkyMatriu free(5);
  AssembleChain(free, 4, 3.0);
  ReaVec b(5);
  b = 1.0;
  EXPECT_EQ(free.Solve(b, nullptr), 5);
  // A failed factorisation leaves the right-hand side as it was and the matrix not factorised.
  EXPECT_EQ(b[0], 1.0);
  EXPECT_EQ(free.Factorised(), 0);
  // An indefinite matrix fails at its negative pivot.
  SkyMatriu indefinite(2);
  indefinite.ConnectDegrees(1, 2);
  indefinite.ConnectDegrees(1, 1);
  indefinite.AllocMatrix();
  indefinite.GivePosition(1, 1) = 1.0;
  indefinite.GivePosition(1, 2) = 2.0;
  indefinite.GivePosition(2, 2) = 1.0;
  // The second pivot is 1 - 2 * 2 / 1 = -3, so degree 2 is reported.
  EXPECT_EQ(indefinite.Solve(b, nullptr), 2);
}

TEST(SkyMatriuLDLt, EveryDegreeMarkedGivesThePrescribedValues)
{
  SkyMatriu s(3);
  AssembleChain(s, 2, 4.0);
  ReaVec b(3);
  b = 0.0;
  for (int32_t d = 1; d <= 3; ++d)
    s.EnterPrescribedValue(d, 0.5 * d, b);
  ASSERT_EQ(s.Solve(b, nullptr), 0);
  for (int32_t d = 1; d <= 3; ++d)
    EXPECT_EQ(b[d - 1], 0.5 * d);
  // Ignored, as the matrix is already factorised. Row 2 with all ones gives -4 + 8 - 4 = 0; had
  // the 100 been added the result would be 100.
  s.AddToDiagonal(2, 100.0);
  ReaVec x(3);
  x = 1.0;
  EXPECT_DOUBLE_EQ(s.RowTimesVector(2, x), 0.0);
}

// A random symmetric positive definite matrix with a ragged profile and
// a few prescribed degrees, checked against the dense product of the
// original matrix: K u = b at the free degrees, u = value at the others.
TEST(SkyMatriuLDLt, RaggedProfileMatchesDenseResidual)
{
  const int32_t n = 60;
  // The fixed seed gives the same matrix in every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int32_t> reach(0, 12);
  SkyMatriu s(n);
  Matriu K(n, n);
  K = 0.0;
  for (int32_t j = 1; j <= n; ++j) {
    // The reach of 0 to 12 makes neighbouring columns differ in height, down to columns with a
    // diagonal only.
    const int32_t top = std::max(1, j - reach(random));
    for (int32_t i = top; i <= j; ++i)
      s.ConnectDegrees(i, j);
  }
  s.AllocMatrix();
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i < j; ++i)
      if (j - i < s.Height(j)) {
        const double v = unit(random);
        s.GivePosition(i, j) = v;
        K(i, j) = K(j, i) = v;
      }
  for (int32_t j = 1; j <= n; ++j) {
    // K(j, j) is still 0 here, so the diagonal becomes 1 plus the magnitudes of the others in its
    // column. Such a dominant diagonal makes the matrix positive definite and every pivot
    // positive.
    double row = 1.0;
    for (int32_t i = 1; i <= n; ++i)
      row += std::fabs(K(i, j));
    s.AddToDiagonal(j, row);
    K(j, j) = row;
  }
  // Holds the first degree, two neighbours and a lone one, so that marked degrees are also coupled
  // to each other where the profile allows.
  const int32_t fixed[] = {1, 17, 18, 44};
  const double loads[2] = {1.0, -2.0};
  // The second load meets a factorised matrix: the marks stay, and the prescribed values must take
  // their couplings from the rows kept aside.
  for (double load : loads) {
    ReaVec b(n);
    for (int32_t i = 0; i < n; ++i)
      b[i] = load * std::sin(i + 1.0);
    // Copied before the prescribed values move their terms into b, since the residual is checked
    // against the original loads.
    const ReaVec rhs = b;
    for (int32_t d : fixed)
      s.EnterPrescribedValue(d, 0.1 * d * load, b);
    ASSERT_EQ(s.Solve(b, nullptr), 0);
    for (int32_t i = 1; i <= n; ++i) {
      double ku = 0.0;
      for (int32_t j = 1; j <= n; ++j)
        ku += K(i, j) * b[j - 1];
      const bool isFixed = std::find(std::begin(fixed), std::end(fixed), i) != std::end(fixed);
      if (isFixed) {
        EXPECT_DOUBLE_EQ(b[i - 1], 0.1 * i * load);
        // The row of a fixed degree must still give the full product with K, including its
        // couplings to other fixed degrees, although the profile now holds factors.
        EXPECT_NEAR(s.RowTimesVector(i, b), ku, 1e-11);
      } else {
        EXPECT_NEAR(ku, rhs[i - 1], 1e-11) << "equation " << i;
      }
    }
  }
}

// A ragged positive definite profile, with and without a marked degree:
// U^T U gives K back on the unmarked degrees, and nothing solves with the
// factors afterwards.
TEST(SkyMatriuCholesky, FactorsGiveTheMatrixBackAndAreNeverSubstituted)
{
  const int32_t n = 5;
  // Column heights 1, 2, 2, 4, 2: K(1, 3), K(1, 5), K(2, 5) and K(3, 5) lie outside the profile.
  const double K[n][n] = {{10, 2, 0, 1, 0}, {2, 9, 3, 0, 0}, {0, 3, 8, 2, 0}, {1, 0, 2, 7, 1}, {0, 0, 0, 1, 6}};
  for (int32_t marked : {0, 3}) {
    SkyMatriu s(n);
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = i; j <= n; ++j)
        if (K[i - 1][j - 1] != 0.0 || i == j)
          s.ConnectDegrees(i, j);
    s.AllocMatrix();
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = i; j <= n; ++j)
        if (K[i - 1][j - 1] != 0.0)
          s.GivePosition(i, j) = K[i - 1][j - 1];
    if (marked)
      s.FixDegree(marked);
    const std::string log = CaptureFile([&](std::FILE* f) { ASSERT_EQ(s.FactorCholesky(f), 0); });
    EXPECT_EQ(log, "Cholesky factorization finished\n");
    EXPECT_EQ(s.Factorised(), SkyMatriu::CholeskyFactors);
    // The diagonal holds 1 / U(j, j), hence the inversion. Entry (2, 4) is 0 in K but inside the
    // profile, and elimination fills it with -U(1, 2) U(1, 4) / U(2, 2).
    const auto U = [&](int32_t i, int32_t j) {
      if (i == marked || j == marked || i > j)
        return 0.0;  // positions outside the profile read as 0
      return i == j ? 1.0 / s.GivePosition(j, j) : s.GivePosition(i, j);
    };
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = i; j <= n; ++j) {
        if (i == marked || j == marked)
          continue;
        double product = 0.0;
        // U has nothing below its diagonal, so terms beyond k = i would all be zero.
        for (int32_t k = 1; k <= i; ++k)
          product += U(k, i) * U(k, j);
        EXPECT_NEAR(product, K[i - 1][j - 1], 1e-12) << marked << " " << i << " " << j;
      }
    ReaVec b(n);
    b = 1.0;
    // The substitution refuses with 1 and leaves b alone, whereas Solve ends the run with a
    // message.
    EXPECT_EQ(s.SubstituteLDLt(b, nullptr), 1);
    EXPECT_EQ(b[0], 1.0);
    EXPECT_FATAL(
        s.Solve(b, nullptr), 2,
        FatalOutput("error: the skyline matrix holds Cholesky factors, which it cannot solve with; fill it again\n"));
    s.SetZero();
    EXPECT_EQ(s.Factorised(), SkyMatriu::AssembledValues);
  }
}

TEST(SkyMatriuCholesky, FailedPivotsNameTheirDegreeAndProgressEveryThousand)
{
  SkyMatriu free(5);
  AssembleChain(free, 4, 3.0);
  EXPECT_EQ(free.FactorCholesky(nullptr), 5);
  EXPECT_EQ(free.Factorised(), SkyMatriu::AssembledValues);
  SkyMatriu s(2000);
  AssembleChain(s, 1999, 1.0);
  // Grounds the chain, so that all 2000 pivots are positive and both progress lines appear.
  s.AddToDiagonal(1, 1.0);
  const std::string log = CaptureFile([&](std::FILE* f) { ASSERT_EQ(s.FactorCholesky(f), 0); });
  EXPECT_EQ(log, "Solving degree 1000 of 2000\nSolving degree 2000 of 2000\nCholesky factorization finished\n");
}

TEST(SkyMatriuPrint, RowsWithTheirRanges)
{
  SkyMatriu s(3);
  s.ConnectDegrees(1, 1);
  s.ConnectDegrees(1, 2);
  s.ConnectDegrees(3, 3);
  s.AllocMatrix();
  s.GivePosition(1, 1) = 4.0;
  s.GivePosition(1, 2) = 1.0;
  s.GivePosition(2, 2) = 3.0;
  std::ostringstream os;
  s.Print(os);
  // Row 1 reaches column 2 by symmetry, although the value is stored in column 2. Degree 3 has
  // only a zero diagonal and is printed as NONE.
  EXPECT_EQ(os.str(),
            "\nprinting SkyLine Matrix size=3x3\nrow=1 from 1 to 2\n\n      4       1 \n"
            "row=2 from 1 to 2\n      1 \n      3 \nrow=3 NONE\n\n");
}

TEST(SkyMatriuDiagnostics, DependentDegreesAndZeroRows)
{
  SkyMatriu s(4);
  for (int32_t i = 1; i <= 4; ++i)
    for (int32_t j = i; j <= 4; ++j)
      s.ConnectDegrees(i, j);
  s.AllocMatrix();
  // Rows 1 and 2 equal, row 3 twice them but for one column, row 4 zero.
  const double K[4][4] = {{1, 1, 2, 0}, {1, 1, 2, 0}, {2, 2, 5, 0}, {0, 0, 0, 0}};
  for (int32_t i = 1; i <= 4; ++i)
    for (int32_t j = i; j <= 4; ++j)
      s.GivePosition(i, j) = K[i - 1][j - 1];
  const std::string warning = CaptureFile([&](std::FILE* w) {
    TheMessages().SetWarningFile(w);
    s.CheckDependentDegrees(1);
    // Detaches the warning file before the capture ends, so that later messages do not go to it.
    TheMessages().SetWarningFile(nullptr);
  });
  // A zero row is proportional to any row (ratio 0).
  EXPECT_EQ(warning,
            "error: Degree of freedom 1 and 2 are dependent\nerror: Degree of freedom 1 and 4 are dependent\n");
  EXPECT_EQ(s.FindZeroRow(), 4);
  // A single diagonal value is enough for the row to stop counting as zero.
  s.GivePosition(4, 4) = 1.0;
  EXPECT_EQ(s.FindZeroRow(), 0);
}

}  // namespace
}  // namespace strakon
