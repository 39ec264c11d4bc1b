/*
 * Checks the sparse triangular solves against plain dense substitution. MakeLower builds a lower
 * triangle, Compress turns it into column or row arrays, and KernelSolve feeds those to one of the
 * two drivers, while DenseSolve gives the expected answer from the same triangle. The remaining
 * tests cover solving in place with a scale factor and two right-hand sides, the early return for
 * a zero alpha, and the message and exit code of each kind of rejected request.
 */
#include "ground/linalg/csr.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "testing/fatal.h"

namespace fluvane {
namespace {

// A random well-conditioned lower triangle L (dense) and its compressed forms.
struct Lower {
  int n;
  std::vector<double> dense;  // row-major n x n
  double at(int i, int j) const { return dense[i * n + j]; }
};

Lower MakeLower(int n, bool unit, unsigned seed)
{
  // The fixed seed makes the triangle repeatable from run to run, so a failure can be reproduced.
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Lower L{n, std::vector<double>(n * n, 0.0)};
  for (int i = 0; i < n; ++i) {
    // Entries whose distance i - j is a multiple of 3 stay zero, because i + 2j and i - j agree
    // modulo 3: row 4 keeps columns 0, 2 and 3 and drops column 1. These holes give Compress
    // something to leave out.
    for (int j = 0; j < i; ++j)
      if ((i + 2 * j) % 3 != 0)
        L.dense[i * n + j] = u(gen);
    // A diagonal that is not unit lies between 1 and 3, which keeps the divisions well away from
    // zero.
    L.dense[i * n + i] = unit ? 1.0 : 2.0 + u(gen);
  }
  return L;
}

// Dense reference: solve op(L) x = b by substitution.
std::vector<double> DenseSolve(const Lower& L, bool transposed, std::vector<double> b)
{
  const int n = L.n;
  if (!transposed) {
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < i; ++j)
        b[i] -= L.at(i, j) * b[j];
      b[i] /= L.at(i, i);
    }
  } else {
    // L^T is upper triangular, so the last unknown is solved first, and entry (i, j) of L^T is
    // read as at(j, i).
    for (int i = n - 1; i >= 0; --i) {
      for (int j = i + 1; j < n; ++j)
        b[i] -= L.at(j, i) * b[j];
      b[i] /= L.at(i, i);
    }
  }
  return b;
}

struct Compressed {
  std::vector<double> val;
  std::vector<int> indx, pntr;
};

// L by columns (diagonal first) or by rows (diagonal last); the diagonal is
// left out for unit storage. base shifts every index and pointer.
Compressed Compress(const Lower& L, bool byColumns, bool unit, int base)
{
  Compressed c;
  const int n = L.n;
  for (int line = 0; line < n; ++line) {
    // A full 3 x 3 lower triangle by columns with its diagonal has lines of 3, 2 and 1 entries, so
    // pntr becomes 0, 3, 5, 6 for base 0 and 1, 4, 6, 7 for base 1.
    c.pntr.push_back(static_cast<int>(c.val.size()) + base);
    auto add = [&](int k, double v) {
      c.val.push_back(v);
      c.indx.push_back(k + base);
    };
    if (byColumns) {
      if (!unit)
        add(line, L.at(line, line));
      for (int i = line + 1; i < n; ++i)
        if (L.at(i, line) != 0.0)
          add(i, L.at(i, line));
    } else {
      for (int j = 0; j < line; ++j)
        if (L.at(line, j) != 0.0)
          add(j, L.at(line, j));
      if (!unit)
        add(line, L.at(line, line));
    }
  }
  // The closing pointer gives the last line its end. By columns with unit storage that line is
  // empty, and the last two pointers are equal.
  c.pntr.push_back(static_cast<int>(c.val.size()) + base);
  return c;
}

std::vector<double> KernelSolve(const Compressed& c, bool byColumns, int transa, int triangle, int unitDiag,
                                const std::vector<double>& b, int nrhs = 1)
{
  // There is one pointer more than there are lines, so the dimension follows from pntr.
  const int m = static_cast<int>(c.pntr.size()) - 1;
  const int unitd = 1;
  const double alpha = 1.0, beta = 0.0;
  const int descra[3] = {0, triangle, unitDiag};
  std::vector<double> x(b.size(), 0.0);
  const auto solve = byColumns ? SparseTriangularSolveColumns : SparseTriangularSolveRows;
  // m also serves as both leading dimensions, so several right-hand sides lie back to back. The
  // null dv is accepted because neither driver reads that argument.
  solve(&transa, &m, &nrhs, &unitd, nullptr, &alpha, descra, c.val.data(), c.indx.data(), c.pntr.data(), b.data(), &m,
        &beta, x.data(), &m);
  return x;
}

// Every dispatch of both drivers against dense substitution. The arrays of L
// by columns read as rows are U = L^T by rows, and vice versa.
TEST(SparseTriangularSolve, MatchesDenseSubstitution)
{
  const int n = 9;
  std::vector<double> b(n);
  for (int i = 0; i < n; ++i)
    b[i] = 1.0 + 0.5 * i - 0.1 * i * i;
  for (int unit = 0; unit <= 1; ++unit)
    for (int base = 0; base <= 1; ++base) {
      const Lower L = MakeLower(n, unit, 7 + unit);
      const Compressed cols = Compress(L, true, unit, base);
      const Compressed rows = Compress(L, false, unit, base);
      const auto lx = DenseSolve(L, false, b);
      const auto ltx = DenseSolve(L, true, b);
      struct Case {
        const Compressed* arrays;
        bool byColumns;
        int transa, triangle;
        const std::vector<double>* expected;
      };
      // The eight cases reach each of the four kernels twice: the column arrays go through
      // ColumnForward and RowBackward, the row arrays through RowForward and ColumnBackward. The
      // loops around them add the stored and unit diagonal and both index bases.
      const Case cases[] = {
          {&cols, true, 0, 1, &lx},                               // L by columns
          {&cols, true, 1, 1, &ltx},                              // L^T from the same columns
          {&cols, false, 1, 2, &lx},                              // columns of L read as rows of U = L^T, transposed
          {&cols, false, 0, 2, &ltx}, {&rows, false, 0, 1, &lx},  // L by rows
          {&rows, false, 2, 1, &ltx}, {&rows, true, 0, 2, &ltx},  // rows of L read as columns of U = L^T
          {&rows, true, 1, 2, &lx},
      };
      for (const Case& c : cases) {
        const auto x = KernelSolve(*c.arrays, c.byColumns, c.transa, c.triangle, unit, b);
        for (int i = 0; i < n; ++i)
          EXPECT_NEAR(x[i], (*c.expected)[i], 1e-12)
              << "unit " << unit << " base " << base << " columns " << c.byColumns << " transa " << c.transa;
      }
    }
}

TEST(SparseTriangularSolve, InPlaceAlphaAndSeveralRightHandSides)
{
  const int n = 5;
  const Lower L = MakeLower(n, false, 3);
  const Compressed cols = Compress(L, true, false, 0);
  std::vector<double> b(2 * n);
  for (int i = 0; i < 2 * n; ++i)
    b[i] = i + 1.0;
  // c starts as a copy and is passed as both input and output, while b keeps the original values
  // for the dense reference.
  std::vector<double> c = b;
  const int transa = 0, m = n, nrhs = 2, unitd = 1;
  const double alpha = 2.0, beta = 0.0;
  const int descra[3] = {0, 1, 0};
  SparseTriangularSolveColumns(&transa, &m, &nrhs, &unitd, nullptr, &alpha, descra, cols.val.data(), cols.indx.data(),
                               cols.pntr.data(), c.data(), &m, &beta, c.data(), &m);
  for (int k = 0; k < 2; ++k) {
    // Right-hand side k starts at k * n because the leading dimension is n; doubling it reproduces
    // alpha = 2.
    std::vector<double> bk(b.begin() + k * n, b.begin() + (k + 1) * n);
    for (double& v : bk)
      v *= 2.0;
    const auto expected = DenseSolve(L, false, bk);
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(c[k * n + i], expected[i], 1e-12);
  }
}

TEST(SparseTriangularSolve, AlphaZeroLeavesResultUntouched)
{
  const Lower L = MakeLower(3, false, 1);
  const Compressed cols = Compress(L, true, false, 0);
  const std::vector<double> b{1, 2, 3};
  std::vector<double> c{7, 8, 9};
  const int transa = 0, m = 3, nrhs = 1, unitd = 1;
  const double alpha = 0.0, beta = 0.0;
  const int descra[3] = {0, 1, 0};
  // Alpha is tested before the arrays are read, so it does not matter here that column arrays go
  // to the row driver.
  SparseTriangularSolveRows(&transa, &m, &nrhs, &unitd, nullptr, &alpha, descra, cols.val.data(), cols.indx.data(),
                            cols.pntr.data(), b.data(), &m, &beta, c.data(), &m);
  EXPECT_EQ(c, (std::vector<double>{7, 8, 9}));
}

TEST(SparseTriangularSolveFatal, RejectedRequests)
{
  const std::vector<double> val{1.0};
  const std::vector<int> indx{0}, pntr{0, 1};
  double c[1] = {1.0};
  struct Case {
    int type, triangle, diagonal, transa, unitd;
    double beta;
    const char* message;
  };
  // Each row spoils one field and keeps the others valid, so the expected message belongs to that
  // field. The second row with triangle 3 uses transa 2, which shows that 2 passes the transa
  // check. Brackets are escaped because the message is matched as a pattern.
  const Case cases[] = {
      {1, 1, 0, 0, 1, 0.0, "Must have general matrix"},
      {0, 1, 0, 0, 1, 0.5, "beta != 0 not implemented"},
      {0, 1, 0, 3, 1, 0.0, "Bad transa"},
      {0, 3, 0, 0, 1, 0.0, "Bad descra\\[1\\]"},
      {0, 3, 0, 2, 1, 0.0, "Bad descra\\[1\\]"},
      {0, 1, 2, 0, 1, 0.0, "Bad descra\\[2\\]"},
      {0, 1, 0, 0, 0, 0.0, "unitd != 1 not implemented"},
  };
  for (const Case& k : cases) {
    const int descra[3] = {k.type, k.triangle, k.diagonal};
    const int m = 1, n = 1;
    // Alpha must not be zero, or the request would return before the unitd check.
    const double alpha = 1.0;
    EXPECT_FATAL(SparseTriangularSolveColumns(&k.transa, &m, &n, &k.unitd, nullptr, &alpha, descra, val.data(),
                                              indx.data(), pntr.data(), c, &m, &k.beta, c, &m),
                 1, std::string("^") + k.message + "\n$");
  }
}

}  // namespace
}  // namespace fluvane
