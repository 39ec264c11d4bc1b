/*
 * Solves a symmetric system by scaled conjugate gradients over two sparse stores. Assembly and the
 * first prescribed values change the working store while it is uncompressed; solving, multiplying
 * or writing the information block compresses it and ends assembly. Couplings taken out by
 * prescribed values live on in the removed store, from which later load cases correct their
 * right-hand sides. SetZero starts a new assembly.
 */
#include "strakon/solvers/esparcesolver.h"

#include <algorithm>
#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/solvers/scaledcg.h"

namespace strakon {

EsparceSolver::EsparceSolver(int32_t n) : EsparceSolver(n, 1e-5, 0.1, 20000) {}

EsparceSolver::EsparceSolver(int32_t n, double tolerance, double accepted, int32_t limit)
    : n_(n),
      tolerance_(tolerance),
      accepted_(accepted),
      limit_(limit),
      working_(std::make_unique<SparseRows>(n)),
      removed_(std::make_unique<SparseRows>(n)),
      prescribed_(static_cast<std::size_t>(n), 0)
{}

double& EsparceSolver::GivePosition(int32_t i, int32_t j)
{
  // The shared zero is reset on each call, so a value written through an earlier reference to it
  // cannot show up as a matrix entry.
  zero_ = 0.0;
  if (working_->Compressed())
    return zero_;
  double* v = working_->Find(i - 1, j - 1);
  return v ? *v : zero_;
}

void EsparceSolver::SetZero()
{
  // New stores replace the old ones, which drops the sparsity pattern as well as the values.
  // References obtained from Working() or Removed() are dangling afterwards.
  working_ = std::make_unique<SparseRows>(n_);
  removed_ = std::make_unique<SparseRows>(n_);
  std::fill(prescribed_.begin(), prescribed_.end(), 0);
}

void EsparceSolver::AddSubMatriu(int32_t row0, int32_t col0, const Matriu& m, int32_t r1, int32_t c1, int32_t r2,
                                 int32_t c2)
{
  SparseRows& w = *working_;
  ForUpperBlock(row0, col0, m, r1, c1, r2, c2, [&w](int32_t i, int32_t j, double v) { w.Add(i - 1, j - 1, v); });
}

void EsparceSolver::EnterInitialSolution(const double* x)
{
  std::copy(x, x + n_, working_->X());
}

int EsparceSolver::Solve(ReaVec& b, std::FILE* info)
{
  // The right-hand side is copied, so b stays intact until the solution replaces it at the end. On
  // an indefinite matrix it is never replaced.
  std::copy(b.Data(), b.Data() + n_, working_->Y());
  double measure = 0.0;
  const int result = working_->ScaledCG(tolerance_, limit_, measure, info);
  if (result == ScaledCGIndefinite) {
    NoteIndefinite(info);
    return -1;
  }
  int status = 0;
  // A positive result is the iteration count and a negative one minus the limit. With accepted_ =
  // 0.1, stopping at a measure of 0.05 still gives status 0, while 0.2 gives -1; in both cases b
  // receives the last iterate.
  if (result > 0) {
    if (info)
      std::fprintf(info, "Solved after %i iterations\n", result);
  } else if (measure <= accepted_) {
    if (info)
      std::fprintf(info, "After %i Iterations, accepted tolerance of %lg\n", -result, measure);
  } else {
    if (info)
      std::fprintf(info, "Not Solved after %i Iterations\n", -result);
    status = -1;
  }
  // This has to come before b is overwritten, because the residual is taken against the original
  // right-hand side.
  if (result < 0)
    WarnIterationLimit(info, -result, tolerance_, RelativeResidual(b));
  std::copy(working_->X(), working_->X() + n_, b.Data());
  // A product the removed store formed with an earlier solution no longer applies.
  removed_->InvalidateProduct();
  return status;
}

double EsparceSolver::RelativeResidual(const ReaVec& b)
{
  SparseRows& w = *working_;
  w.Multiply();
  double rr = 0.0;
  double bb = 0.0;
  for (int32_t i = 0; i < n_; ++i) {
    const double r = b[i] - w.Y()[i];
    rr += r * r;
    bb += b[i] * b[i];
  }
  return std::sqrt(rr) / (bb > 0.0 ? std::sqrt(bb) : 1.0);
}

// Before the first solve the couplings are read from the working matrix and
// moved to the removed store; afterwards they are read from that store. The
// degrees already moved keep their own prescribed values.
void EsparceSolver::EnterPrescribedValue(int32_t d, double value, ReaVec& b)
{
  const int32_t r = d - 1;
  SparseRows& source = working_->Compressed() ? *removed_ : *working_;
  // The known term moves to the right-hand side: a value of 2 with a coupling of -3 adds 6 to
  // b[i]. Prescribed rows are skipped because their b entry already is their solution value.
  if (std::fabs(value) > 1e-15)
    source.ForEachCoupling(r, [&](int32_t i, double v) {
      if (!prescribed_[i])
        b[i] -= value * v;
    });
  b[r] = value;
  if (working_->Compressed() || prescribed_[r])
    return;
  // The store is filled by upper triangle, so the smaller index goes in as the row.
  SparseRows& removed = *removed_;
  working_->ForEachCoupling(r, [&](int32_t c, double& v) {
    removed.Add(std::min(r, c), std::max(r, c), v);
    v = 0.0;
  });
  // With its couplings zeroed and a unit diagonal, row r reads x_r = value, and the matrix stays
  // symmetric.
  working_->Diagonal(r) = 1.0;
  prescribed_[r] = 1;
}

void EsparceSolver::EigenSolve(LinearSolver*, const ReaVec&, ReaVec&, ReaVec*, int32_t, std::FILE*)
{
  FatalMessage("Aqui no deberia estar 2");
}

void EsparceSolver::MultiplyVector(ReaVec& y, const ReaVec& x)
{
  SparseRows& w = *working_;
  // Compressing ends assembly: later AddToDiagonal calls are ignored. The copy into X also
  // replaces any initial solution entered before.
  w.Compress();
  std::copy(x.Data(), x.Data() + n_, w.X());
  w.Multiply();
  std::copy(w.Y(), w.Y() + n_, y.Data());
}

void EsparceSolver::AddToDiagonal(int32_t d, double value)
{
  // The cut-off is absolute: an addition of 9e-6 is dropped whatever the size of the diagonal.
  if (working_->Compressed() || std::fabs(value) < 1e-5)
    return;
  working_->Diagonal(d - 1) += value;
  working_->RaiseLargestColumn(d - 1, d - 1);
}

// Only couplings moved out by EnterPrescribedValue take part, not the entries of the working
// matrix.
double EsparceSolver::RowTimesVector(int32_t r, const ReaVec& x)
{
  return removed_->RowTimesVector(r, x);
}

void EsparceSolver::Print(std::ostream& os)
{
  os << "\nprinting Esparce Matrix size=" << n_ << "x" << n_ << "\n";
  const SparseRows& w = *working_;
  // Before compression only the heading is printed.
  if (!w.Compressed())
    return;
  for (int32_t i = 0; i < n_; ++i) {
    os << "fila=" << i + 1 << "tamany " << w.RowCount(i) << "\n";
    for (int32_t k = 0; k < w.RowCount(i); ++k)
      os << w.RowColumns(i)[k] + 1 << " ";
    os << "\n";
    for (int32_t k = 0; k < w.RowCount(i); ++k)
      os << w.RowValues(i)[k] << " ";
    os << "\n";
  }
}

void EsparceSolver::CopyFromYouToMat(Matriu&)
{
  FatalMessage("error EsparceSolver::CopyFromYouToMat not implemented\n");
}

void EsparceSolver::WriteForVistrel(std::ostream&, std::ostream&)
{
  FatalMessage("error EsparceSolver::WriteForVistrel not implemented\n");
}

void EsparceSolver::WriteInfo(std::FILE* info)
{
  int64_t count = 0;
  if (!working_->Compressed()) {
    working_->Compress();
    count = working_->OffDiagonalCount();
  }
  // The last argument is a size in units of 1048576 bytes, counting three 4-byte words per
  // off-diagonal and one per row: 1000 off-diagonals and n = 100 give 12400 bytes, about 0.012.
  WriteInfoBlock(info, "Sparse matrix storage with Conjugate gradients Kelt\n", n_, "", count,
                 static_cast<double>(3 * count + n_) * 4.0 / 1048576.0);
}

}  // namespace strakon
