#include "fluvane/linalg/startspace.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "ground/base/threads.h"
#include "ground/linalg/krylov.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

namespace {

using krylov::Dot;
using krylov::ForEach;

// A kept direction has unit norm; one whose part outside the directions
// already chosen has a squared norm below this adds only round-off.
constexpr double kDependent = 1e-12;

// Solves G c = g for the symmetric m x m matrix G (row-major) by Cholesky
// with diagonal pivoting (Higham 2002, 10.3): the pivots go in the order of
// the largest remaining diagonal and stop below kDependent; the directions
// left out get c = 0.
void SolvePivoted(std::vector<double> G, const double* g, int m, double* c)
{
  std::vector<int> pivots;
  // Column j of the factor, over all m rows.
  std::vector<std::vector<double>> factor;
  std::vector<bool> chosen(static_cast<std::size_t>(m), false);
  for (;;) {
    int p = -1;
    for (int i = 0; i < m; ++i)
      if (!chosen[i] && (p < 0 || G[i * m + i] > G[p * m + p]))
        p = i;
    if (p < 0 || !(G[p * m + p] > kDependent))
      break;
    const double root = std::sqrt(G[p * m + p]);
    std::vector<double> column(static_cast<std::size_t>(m), 0.0);
    for (int i = 0; i < m; ++i)
      if (!chosen[i])
        column[i] = G[i * m + p] / root;
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < m; ++j)
        G[i * m + j] -= column[i] * column[j];
    chosen[p] = true;
    pivots.push_back(p);
    factor.push_back(std::move(column));
  }
  // G on the pivots is R R^T, R(i, j) = factor[j][pivots[i]], lower
  // triangular: R y = g, then R^T c = y.
  const int r = static_cast<int>(pivots.size());
  std::vector<double> y(static_cast<std::size_t>(r));
  std::fill(c, c + m, 0.0);
  for (int i = 0; i < r; ++i) {
    double s = g[pivots[i]];
    for (int j = 0; j < i; ++j)
      s -= factor[j][pivots[i]] * y[j];
    y[i] = s / factor[i][pivots[i]];
  }
  for (int i = r - 1; i >= 0; --i) {
    double s = y[i];
    for (int j = i + 1; j < r; ++j)
      s -= factor[i][pivots[j]] * c[pivots[j]];
    c[pivots[i]] = s / factor[i][pivots[i]];
  }
}

}  // namespace

StartSpace::StartSpace(Norm norm, int capacity) : norm_(norm), capacity_(capacity)
{
  assert(capacity >= 1 && capacity <= kMaxCapacity);
}

bool StartSpace::Holds(const SparseMatrix& A) const
{
  if (size_ == 0 || A.Dimension() != n_ || A.StoredRowPointers() != rowPointers_ ||
      A.StoredColumnIndices() != columns_ || A.StoredCount() != stored_)
    return false;
  return norm_ == Norm::Residual || EqualBlocks(values_.data(), A.StoredValues(), stored_);
}

void StartSpace::Restart(const SparseMatrix& A)
{
  size_ = next_ = 0;
  n_ = A.Dimension();
  rowPointers_ = A.StoredRowPointers();
  columns_ = A.StoredColumnIndices();
  stored_ = A.StoredCount();
  const auto n = static_cast<std::size_t>(n_);
  // Every slot is written before it is read.
  changes_.resize(n * capacity_);
  images_.resize(norm_ == Norm::Residual ? n * capacity_ : 0);
  gram_.resize(static_cast<std::size_t>(capacity_ * capacity_));
  residual_.resize(n);
  step_.resize(n);
  trial_.resize(norm_ == Norm::Residual ? n : 0);
  if (norm_ == Norm::Energy)
    AssignBlocks(values_, A.StoredValues(), stored_);
}

void StartSpace::Project(const std::vector<double>& rows, const double* v, double* g) const
{
  const int m = size_, width = capacity_;
  SumBlocksMany(
      n_, m,
      [&](int begin, int end, double* sums) {
        double s[kMaxCapacity] = {};
        for (int i = begin; i < end; ++i) {
          const double* row = rows.data() + static_cast<std::size_t>(i) * width;
          for (int k = 0; k < m; ++k)
            s[k] += row[k] * v[i];
        }
        std::copy(s, s + m, sums);
      },
      g);
}

void StartSpace::Combination(const double* r, double* c) const
{
  double g[kMaxCapacity];
  Project(norm_ == Norm::Energy ? changes_ : images_, r, g);
  std::vector<double> G(static_cast<std::size_t>(size_ * size_));
  for (int k = 0; k < size_; ++k)
    for (int j = 0; j < size_; ++j)
      G[k * size_ + j] = gram_[k * capacity_ + j];
  SolvePivoted(std::move(G), g, size_, c);
}

void StartSpace::Improve(const SparseMatrix& A, const double* b, double* x)
{
  if (!Holds(A))
    return;
  double* r = residual_.data();
  double* y = step_.data();
  krylov::Copy(b, r, n_);
  A.MultiplySubtractFrom(x, r);
  double c[kMaxCapacity];
  Combination(r, c);
  // y := D c
  ForEach(n_, [&](int i) {
    const double* row = changes_.data() + static_cast<std::size_t>(i) * capacity_;
    double s = 0.0;
    for (int k = 0; k < size_; ++k)
      s += c[k] * row[k];
    y[i] = s;
  });
  if (norm_ == Norm::Residual) {
    // The residual b - A (x + y) = r - A y against r.
    double* t = trial_.data();
    A.Multiply(y, t);
    ForEach(n_, [&](int i) { t[i] = r[i] - t[i]; });
    if (!(Dot(t, t, n_) < Dot(r, r, n_)))
      return;
  }
  ForEach(n_, [&](int i) { x[i] += y[i]; });
}

void StartSpace::Keep(const SparseMatrix& A, const double* start, const double* x)
{
  if (!Holds(A))
    Restart(A);
  double* d = step_.data();
  double* q = residual_.data();
  ForEach(n_, [&](int i) { d[i] = x[i] - start[i]; });
  A.Multiply(d, q);
  // The squared norm, d^T A d or |A d|^2: a change without a positive,
  // finite one is not kept.
  const double square = Dot(norm_ == Norm::Energy ? d : q, q, n_);
  if (!(square > 0.0) || !std::isfinite(square))
    return;
  const double scale = 1.0 / std::sqrt(square);
  const int slot = next_;
  ForEach(n_, [&](int i) {
    const std::size_t at = static_cast<std::size_t>(i) * capacity_ + slot;
    q[i] *= scale;
    changes_[at] = scale * d[i];
    if (norm_ == Norm::Residual)
      images_[at] = q[i];
  });
  next_ = (next_ + 1) % capacity_;
  size_ = std::min(size_ + 1, capacity_);
  double h[kMaxCapacity];
  Project(norm_ == Norm::Energy ? changes_ : images_, q, h);
  for (int k = 0; k < size_; ++k)
    gram_[slot * capacity_ + k] = gram_[k * capacity_ + slot] = h[k];
}

}  // namespace fluvane
