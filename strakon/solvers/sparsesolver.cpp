/*
 * Collects the couplings of a symmetric system as sorted row lists, turns them into a fixed sparse
 * matrix, sums element blocks into it and solves it by conjugate gradients. The order is connect,
 * AllocMatrix, add values, enter prescribed values, Solve. Prescribed rows leave the matrix for
 * the row store, which later yields their products. A successful solve sets solved_, after which
 * further load cases read couplings from that store and the matrix is no longer changed, until
 * SetZero starts over.
 */
#include "strakon/solvers/sparsesolver.h"

#include <algorithm>
#include <cmath>

#include "ground/base/alloc.h"
#include "ground/base/error.h"
#include "ground/linalg/preconditioner.h"
#include "strakon/base/messages.h"
#include "strakon/solvers/pcgsolve.h"

namespace strakon {

SparseSolver::SparseSolver(int32_t n) : SparseSolver(n, 1e-5, 0.1, 10000) {}

SparseSolver::SparseSolver(int32_t n, double tolerance, double accepted, int32_t limit)
    : n_(n),
      tolerance_(tolerance),
      accepted_(accepted),
      limit_(limit),
      rows_(static_cast<std::size_t>(n)),
      removed_(n),
      prescribed_(static_cast<std::size_t>(n), 0)
{}

void SparseSolver::AddPattern(int32_t r, int32_t c)
{
  // Keeps the row sorted and free of duplicates: 4 entered into {2, 5} gives {2, 4, 5}, and
  // entering it again changes nothing.
  std::vector<int32_t>& row = rows_[r];
  const auto at = std::lower_bound(row.begin(), row.end(), c);
  if (at == row.end() || *at != c)
    row.insert(at, c);
}

void SparseSolver::ConnectDegrees(int32_t i, int32_t j)
{
  AddPattern(i - 1, j - 1);
  AddPattern(j - 1, i - 1);
}

void SparseSolver::ConnectNodes(int32_t a, int32_t b, int32_t m)
{
  ConnectNodeDegrees(*this, a, b, m);
}

void SparseSolver::AllocMatrix()
{
  pattern_ = std::make_unique<fluvane::SparseMatrixStruct>(n_, n_, 1, 1, 0);
  for (int32_t r = 0; r < n_; ++r) {
    for (int32_t c : rows_[r])
      if (c != r)
        pattern_->AddPosition(r, c);
    // Swapping with an empty vector releases the memory, which clear() would not have to do. The
    // couplings are gone afterwards, so the pattern cannot be extended from them.
    std::vector<int32_t>().swap(rows_[r]);
  }
  matrix_ = std::make_unique<fluvane::SymmetricSparseMatrix>(*pattern_);
}

double& SparseSolver::UpperValue(int32_t r, int32_t c)
{
  const int* columns = matrix_->RowColumns(r);
  const int length = matrix_->RowLength(r);
  double* values = matrix_->RowValues(r);
  if (c == r && length > 0 && columns[0] == r)
    return values[0];
  // Element 0 is the diagonal, so the search covers only the sorted columns behind it. The offset
  // found among the columns is also the offset among the values.
  const int* at = std::lower_bound(columns + 1, columns + length, c);
  if (at == columns + length || *at != c)
    fluvane::FatalError("Wrong Row ", r, " definition: Row lenght ", length);
  return values[at - columns];
}

double& SparseSolver::GivePosition(int32_t i, int32_t j)
{
  return *(*matrix_)(i - 1, j - 1);
}

// Back to the unconstrained state, as every solver: a refilled matrix (the
// P-Delta pass, a time history) has its prescribed degrees moved again.
void SparseSolver::SetZero()
{
  matrix_->Zero();
  // The store compresses only once, so a refilled matrix needs a new one to receive its moved
  // rows. The pattern stays, and AllocMatrix is not needed again.
  removed_ = SparseRows(n_);
  std::fill(prescribed_.begin(), prescribed_.end(), 0);
  solved_ = 0;
}

void SparseSolver::AddSubMatriu(int32_t row0, int32_t col0, const Matriu& m, int32_t r1, int32_t c1, int32_t r2,
                                int32_t c2)
{
  ForUpperBlock(row0, col0, m, r1, c1, r2, c2,
                [this](int32_t i, int32_t j, double v) { UpperValue(i - 1, j - 1) += v; });
}

// Returns 0 when converged or accepted, -1 when the matrix proves indefinite or the measure is
// negative or NaN, and otherwise minus the iteration count. The solution replaces b only on
// success.
int SparseSolver::Solve(ReaVec& b, std::FILE* info)
{
  fluvane::IdentityPreconditioner preconditioner(*matrix_);
  std::vector<double> x(static_cast<std::size_t>(n_), 0.0);
  // A pool left by a smaller system is rebuilt: its blocks could not hold
  // the work vectors.
  const int32_t block = n_ * 80;
  const fluvane::PoolRecord* pool = fluvane::AllocInit(block);
  if (pool->first->end - pool->first->start < block) {
    fluvane::AllocRelease();
    fluvane::AllocInit(block);
  }
  // Both go in as limits and come back as the iterations made and the measure reached, so the
  // members are copied first.
  int count = limit_;
  double tol = tolerance_;
  const int result = PCGSolve(*matrix_, x.data(), b.Data(), preconditioner, count, tol, info);
  if (result == PCGIndefinite)
    NoteIndefinite(info);
  if (result == PCGIndefinite || tol < 0.0 || std::isnan(tol))
    return -1;
  if (result != 0) {
    const bool accepted = tol <= accepted_;
    if (info && accepted)
      std::fprintf(info, "After %i Iterations, accepted tolerance of %lf\n", count, tol);
    else if (info)
      std::fprintf(info, "Not Solved after %i Iterations\n", count);
    WarnIterationLimit(info, count, tolerance_, tol);
    if (!accepted)
      return -count;
  }
  std::copy(x.begin(), x.end(), b.Data());
  // From here on couplings come from the row store. Its cached product belongs to the previous
  // solution and has to be dropped.
  solved_ = 1;
  removed_.InvalidateProduct();
  return 0;
}

// Before the first solve the couplings of row d are read from the matrix and
// moved to the row store; afterwards they are read from that store. The
// degrees already moved keep their own prescribed values.
void SparseSolver::EnterPrescribedValue(int32_t d, double value, ReaVec& b)
{
  const int32_t r = d - 1;
  const int* rowStart = matrix_->RowPointer(0);
  if (std::fabs(value) > 1e-15) {
    // Row r may correct its own entry too, because b[r] is overwritten afterwards. Value 0.01 with
    // coupling -100 adds 1 to the neighbour.
    auto correct = [&](int32_t i, double v) {
      if (!prescribed_[i])
        b[i] -= value * v;
    };
    if (solved_)
      removed_.ForEachCoupling(r, correct);
    else
      for (int k = rowStart[r]; k < rowStart[r + 1]; ++k)
        correct(*matrix_->ColumnIndex(k), *matrix_->Value(k));
  }
  b[r] = value;
  // Moving a row twice would add its unit diagonal to the stored one, turning 200 into 201.
  if (solved_ || prescribed_[r])
    return;
  for (int k = rowStart[r]; k < rowStart[r + 1]; ++k) {
    const int32_t c = *matrix_->ColumnIndex(k);
    double& v = *matrix_->Value(k);
    removed_.Add(std::min(r, c), std::max(r, c), v);
    v = c == r ? 1.0 : 0.0;
  }
  prescribed_[r] = 1;
}

void SparseSolver::EigenSolve(LinearSolver*, const ReaVec&, ReaVec&, ReaVec*, int32_t, std::FILE*)
{
  FatalMessage("Aqui no deberia estar");
}

void SparseSolver::MultiplyVector(ReaVec& y, const ReaVec& x)
{
  matrix_->Multiply(x.Data(), y.Data());
}

void SparseSolver::AddToDiagonal(int32_t d, double value)
{
  // After a successful solve the addition is ignored without a message.
  if (!solved_)
    UpperValue(d - 1, d - 1) += value;
}

double SparseSolver::RowTimesVector(int32_t r, const ReaVec& x)
{
  return removed_.RowTimesVector(r, x);
}

void SparseSolver::Print(std::ostream& os)
{
  os << "\nprinting Sparse Matrix size=" << n_ << "x" << n_ << "\n";
  for (int32_t r = 0; r < n_; ++r)
    matrix_->PrintRow(os, r);
  os << "\n";
}

void SparseSolver::CopyFromYouToMat(Matriu&)
{
  FatalMessage("error SparseSolver::CopyFromYouToMat not implemented\n");
}

void SparseSolver::WriteForVistrel(std::ostream&, std::ostream&)
{
  FatalMessage("error SparseSolver::WriteForVistrel not implemented\n");
}

void SparseSolver::WriteInfo(std::FILE* info)
{
  const int64_t positions = matrix_->StoredCount();
  // Counts three four-byte words per position and one per degree: 5 positions and 3 degrees make
  // 72 bytes, shown as 0.0Mb.
  WriteInfoBlock(info, "Sparse matrix storage with Conjugate gradients\n", n_, "", positions,
                 static_cast<double>(3 * positions + n_) * 4.0 / 1048576.0);
}

}  // namespace strakon
