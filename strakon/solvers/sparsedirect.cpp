/*
 * Stores the upper triangle of a symmetric matrix by compressed columns and solves with it through
 * a separate LDLt factor. AllocMatrix turns the declared couplings into the column layout, a
 * row-wise index over the same values and, for a matrix that will be solved, the analysis of the
 * factor. Values and marks of prescribed degrees follow, and the first Solve factorises.
 * Factorisation leaves values_ as assembled, so products, reactions and further load cases still
 * read the matrix itself. The marks are frozen from then until SetZero.
 */
#include "strakon/solvers/sparsedirect.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ground/base/threads.h"
#include "strakon/base/messages.h"
#include "strakon/solvers/nesteddissection.h"
#include "strakon/solvers/positiondump.h"
#include "strakon/solvers/skymatriu.h"
#include "strakon/solvers/subspace.h"

namespace strakon {

namespace {

// Equations between two progress lines of the factorisation.
constexpr int32_t ProgressStride = 500;

// Lets the subspace iteration use this solver through its own interface. It holds only a
// reference, so the solver must outlive it; degrees are 1-based here as in the public calls.
class SparseStiffness final : public SubspaceStiffness {
 public:
  explicit SparseStiffness(SparseDirectSolver& k) : k_(k) {}
  int32_t Equations() const override { return k_.GiveSize(); }
  bool Free(int32_t d) const override { return !k_.Marked(d); }
  double StoredDiagonal(int32_t d) const override { return k_.StoredDiagonal(d); }
  bool Factorised() const override { return k_.Factorised(); }
  int Factorise(std::FILE* info) override { return k_.FactorLDLt(info); }
  void SolveBlock(double* x, int32_t m) const override { k_.SolveBlock(x, m); }

 private:
  SparseDirectSolver& k_;
};

}  // namespace

SparseDirectSolver::SparseDirectSolver(int32_t n, Use use)
    : n_(n),
      use_(use),
      pattern_(std::make_unique<CouplingPattern>(n)),
      marked_(static_cast<std::size_t>(std::max(n, 0)), 0)
{}

void SparseDirectSolver::ConnectNodes(int32_t a, int32_t b, int32_t m)
{
  ConnectNodeDegrees(*this, a, b, m);
}

void SparseDirectSolver::ConnectDegrees(int32_t i, int32_t j)
{
  // AllocMatrix releases the pattern, so couplings can be declared only before it, and it can run
  // only once.
  pattern_->Connect(i - 1, j - 1);
}

// Every column holds its diagonal, so that a degree coupled to nothing
// shows as a failed pivot.
void SparseDirectSolver::AllocMatrix()
{
  start_.assign(static_cast<std::size_t>(n_) + 1, 0);
  for (int32_t v = 0; v < n_; ++v) {
    // Counts are kept one place ahead, so that the running sum below turns them into column
    // starts. With three degrees and couplings 0-1 and 0-2 the counts 0, 1, 2, 2 become 0, 1, 3,
    // 5.
    ++start_[v + 1];
    for (int32_t c : pattern_->Upper(v))
      ++start_[c + 1];
  }
  for (int32_t c = 0; c < n_; ++c)
    start_[c + 1] += start_[c];
  row_.resize(static_cast<std::size_t>(start_[n_]));
  std::vector<int64_t> next(start_.begin(), start_.end() - 1);
  // Taking v in ascending order leaves the rows of each column sorted, which the binary search in
  // Find relies on.
  for (int32_t v = 0; v < n_; ++v)
    for (int32_t c : pattern_->Upper(v))
      row_[next[c]++] = v;
  // The diagonal fills the last slot of its column, so it is found at start_[c + 1] - 1 without a
  // search.
  for (int32_t c = 0; c < n_; ++c)
    row_[next[c]] = c;
  rowStart_.assign(static_cast<std::size_t>(n_) + 1, 0);
  for (int32_t v = 0; v < n_; ++v)
    rowStart_[v + 1] = rowStart_[v] + static_cast<int64_t>(pattern_->Upper(v).size());
  rowEntry_.resize(static_cast<std::size_t>(rowStart_[n_]));
  rowColumn_.resize(rowEntry_.size());
  std::copy(rowStart_.begin(), rowStart_.end() - 1, next.begin());
  // Indexes each row to the right of the diagonal without copying values; the bound e + 1 leaves
  // the diagonal out. In the example above row 0 gets entries 1 and 3 in columns 1 and 2. Columns
  // come in ascending order within a row.
  for (int32_t c = 0; c < n_; ++c)
    for (int64_t e = start_[c]; e + 1 < start_[c + 1]; ++e) {
      const int64_t k = next[row_[e]]++;
      rowEntry_[k] = e;
      rowColumn_[k] = c;
    }
  try {
    if (use_ == Use::Solve) {
      const CouplingPattern::Groups groups = pattern_->NodeGroups();
      // Released before the ordering and analysis, so that its memory is not held beside theirs.
      pattern_.reset();
      factor_.Analyse(groups, NestedDissectionOrder(groups.graph), {start_.data(), row_.data()});
    }
    pattern_.reset();
    values_.assign(row_.size(), 0.0);
  } catch (const std::bad_alloc&) {
    FatalMessage("Not space available on heap");
  }
}

// Expects 0-based indices with i <= j and returns the index into values_, or -1 for a position
// outside the pattern.
int64_t SparseDirectSolver::Find(int32_t i, int32_t j) const
{
  const int32_t* first = row_.data() + start_[j];
  const int32_t* last = row_.data() + start_[j + 1];
  const int32_t* at = std::lower_bound(first, last, i);
  return at != last && *at == i ? at - row_.data() : -1;
}

double& SparseDirectSolver::GivePosition(int32_t i, int32_t j)
{
  const int32_t lo = std::min(i, j) - 1;
  const int32_t hi = std::max(i, j) - 1;
  one_ = 1.0;
  zero_ = 0.0;
  // The later column is tested first because only a marked diagonal may read 1; every other
  // position of a marked degree reads 0. What is written there is lost at the next call.
  if (marked_[hi])
    return lo == hi ? one_ : zero_;
  if (marked_[lo])
    return zero_;
  const int64_t e = Find(lo, hi);
  return e >= 0 ? values_[e] : zero_;
}

void SparseDirectSolver::SetZero()
{
  std::fill(values_.begin(), values_.end(), 0.0);
  std::fill(marked_.begin(), marked_.end(), 0);
  // Makes the next Solve factorise again and lets degrees be marked anew. The layout stays, so
  // only the values need refilling.
  factorised_ = false;
}

void SparseDirectSolver::AddSubMatriu(int32_t row0, int32_t col0, const Matriu& m, int32_t r1, int32_t c1, int32_t r2,
                                      int32_t c2)
{
  ForUpperBlock(row0, col0, m, r1, c1, r2, c2, [this](int32_t i, int32_t j, double v) { GivePosition(i, j) += v; });
}

double SparseDirectSolver::StoredDiagonal(int32_t d) const
{
  // With d counted from 1, start_[d] is the end of its column, and the entry before it is the
  // diagonal.
  if (!factorised_)
    return values_[start_[d] - 1];
  return factor_.Pivot(d - 1);
}

int SparseDirectSolver::FactorLDLt(std::FILE* info)
{
  // Only a matrix made for solving was analysed in AllocMatrix, so the others end the run here.
  if (use_ != Use::Solve)
    FatalMessage("error: a mass or damping matrix cannot be solved\n");
  if (factorised_)
    return 0;
  // tol = 1e-15 times the mean diagonal, a marked degree counting 1.
  double s = 0.0;
  // Diagonals 4, 8, 4 with the second degree marked sum to 4 + 1 + 4 = 9, a mean of 3 and a
  // tolerance of 3e-15.
  for (int32_t d = 0; d < n_; ++d)
    s += marked_[d] ? 1.0 : values_[start_[d + 1] - 1];
  int32_t failed = 0;
  try {
    failed = factor_.Factor(values_.data(), marked_.data(), 1e-15 / n_ * s);
  } catch (const std::bad_alloc&) {
    FatalMessage("Not space available on heap");
  }
  // The progress lines of the elimination positions passed, once the
  // factorisation is over, so that they do not depend on the thread count.
  if (info) {
    // The failed degree counts from 1, while progress follows the elimination order. A failure at
    // position 730 therefore prints the lines for 0 and 500, unless the degrees there are marked.
    const int32_t last = failed ? factor_.Position(failed - 1) : n_ - 1;
    for (int32_t pos = 0; pos <= last; pos += ProgressStride)
      if (!marked_[factor_.Degree(pos)])
        std::fprintf(info, "Solving degree %i of %i\n", pos, n_);
    std::fflush(info);
  }
  // Returns with factorised_ still false, so a later call tries again and degrees can still be
  // marked.
  if (failed)
    return failed;
  if (info) {
    std::fprintf(info, "LDLt factorization finished\n");
    std::fflush(info);
  }
  factorised_ = true;
  return 0;
}

int SparseDirectSolver::Solve(ReaVec& b, std::FILE* info)
{
  if (!factorised_) {
    const int failed = FactorLDLt(info);
    if (failed)
      return failed;
  }
  const auto line = [info](const char* text) {
    if (info) {
      std::fputs(text, info);
      std::fflush(info);
    }
  };
  line("Beginning 1st substitution in LDLt system\n");
  factor_.Solve(b.Data(), 1, [&line] { line("Beginning 2nd substitution in LDLt system\n"); });
  return 0;
}

void SparseDirectSolver::EnterPrescribedValue(int32_t d, double value, ReaVec& b)
{
  const int32_t r = d - 1;
  // Carries the known displacement to the right-hand side of the free equations. A later load case
  // finds the same coefficients, as values_ is not overwritten by the factors.
  if (std::fabs(value) > 1e-15)
    ForRow(r, [&](int32_t i, double k) {
      if (!marked_[i])
        b[i] -= value * k;
    });
  if (!factorised_)
    marked_[r] = 1;
  // Set after the loop, which also changes b[r] through the diagonal while the degree is not yet
  // marked.
  b[r] = value;
}

void SparseDirectSolver::FixDegree(int32_t d)
{
  if (!factorised_)
    marked_[d - 1] = 1;
}

// Up to the dense limit the skyline's generalised Jacobi path runs on a
// skyline copy of the matrix and its marks.
void SparseDirectSolver::EigenSolve(LinearSolver* mass, const ReaVec& lumped, ReaVec& frequencies, ReaVec* modes,
                                    int32_t p, std::FILE* info)
{
  if (n_ > DenseEigenLimit) {
    SparseStiffness k(*this);
    EigenSubspace(k, mass, lumped, frequencies, modes, p, info);
    return;
  }
  SkyMatriu dense(n_);
  for (int32_t c = 0; c < n_; ++c)
    for (int64_t e = start_[c]; e < start_[c + 1]; ++e)
      dense.ConnectDegrees(row_[e] + 1, c + 1);
  dense.AllocMatrix();
  // Copies values_ directly and not through GivePosition, which would give 0 or 1 for marked
  // degrees. The copy is the assembled matrix even after a factorisation.
  for (int32_t c = 0; c < n_; ++c)
    for (int64_t e = start_[c]; e < start_[c + 1]; ++e)
      dense.GivePosition(row_[e] + 1, c + 1) = values_[e];
  // The marks must follow the values: once a degree is marked, the skyline drops what is written
  // to its row and column.
  for (int32_t d = 1; d <= n_; ++d)
    if (Marked(d))
      dense.FixDegree(d);
  dense.EigenSolve(mass, lumped, frequencies, modes, p, info);
}

void SparseDirectSolver::MultiplyVector(ReaVec& y, const ReaVec& x)
{
  MultiplyBlock(y.Data(), x.Data(), 1);
}

// y = K x (y apart from x) with the marked degrees' rows and columns
// dropped, row by row in blocks on the threads: y_i sums column i (rows up
// to i, in stored order), then row i of the later columns in ascending
// order, the order of one sweep over the columns, so every value is the
// same for any thread count.
void SparseDirectSolver::MultiplyBlock(double* y, const double* x, int32_t m)
{
  const auto add = [m](double* yi, double k, const double* xr) {
    for (int32_t v = 0; v < m; ++v)
      yi[v] += k * xr[v];
  };
  const auto xRow = [x, m](int32_t r) { return x + static_cast<int64_t>(r) * m; };
  // Each pass writes only the row yi of its own degree, so the blocks share no output.
  fluvane::ForBlocks(n_, [&](int begin, int end) {
    for (int32_t i = begin; i < end; ++i) {
      double* yi = y + static_cast<int64_t>(i) * m;
      // Cleared before the test for a mark, so that a marked degree gives zeros and not what y
      // held before.
      std::fill_n(yi, m, 0.0);
      if (marked_[i])
        continue;
      for (int64_t e = start_[i]; e < start_[i + 1]; ++e)
        if (!marked_[row_[e]])
          add(yi, values_[e], xRow(row_[e]));
      // By symmetry K(i, c) is read from column c, where rowEntry_ points. The diagonal was
      // already taken in the loop above and is absent from this index.
      for (int64_t e = rowStart_[i]; e < rowStart_[i + 1]; ++e)
        if (!marked_[rowColumn_[e]])
          add(yi, values_[rowEntry_[e]], xRow(rowColumn_[e]));
    }
  });
}

void SparseDirectSolver::AddToDiagonal(int32_t d, double value)
{
  // After a factorisation the change would not reach the factors, so it is ignored; on a marked
  // degree it goes into the shared value and is lost.
  if (!factorised_)
    GivePosition(d, d) += value;
}

double SparseDirectSolver::RowTimesVector(int32_t r, const ReaVec& x)
{
  double s = 0.0;
  // Marks are not tested, so a prescribed degree gives its full assembled row times x, which is
  // what a reaction needs.
  ForRow(r - 1, [&](int32_t j, double k) { s += k * x[j]; });
  return s;
}

void SparseDirectSolver::Print(std::ostream& os)
{
  PrintPositions(*this, os);
}

void SparseDirectSolver::CopyFromYouToMat(Matriu& m)
{
  CopyPositions(*this, m);
}

void SparseDirectSolver::WriteForVistrel(std::ostream& mesh, std::ostream& result)
{
  WritePositionsForVistrel(*this, mesh, result);
}

// The figures describe the factors: their entries below and on the
// diagonal per equation, and every stored value (factors and matrix).
void SparseDirectSolver::WriteInfo(std::FILE* info)
{
  // Factors and matrix are held side by side, so the memory figure counts both at 8 bytes a value,
  // while the average column size comes from the factor alone.
  const int64_t total = factor_.FactorEntries() + MatrixPositions();
  char average[64];
  std::snprintf(average, sizeof average, "Average column size= %lli\n",
                static_cast<long long>(n_ > 0 ? factor_.FactorNonzeros() / n_ : 0));
  WriteInfoBlock(info, "Sparse matrix storage with supernodal LDLt\n", n_, average, total,
                 static_cast<double>(total) * 8.0 / 1048576.0);
}

}  // namespace strakon
