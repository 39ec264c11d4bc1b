/*
 * Factorises a symmetric skyline matrix in place and solves with the factors, and offers two
 * diagnostics for singular matrices. A solve first makes the LDLt factors if there are none: it
 * sets the rows of marked degrees aside, eliminates row by row, then runs forward, diagonal and
 * backward sweeps on the right-hand side. The Cholesky route shares the storage and the state
 * factorised_, but its factors cannot be used for solving. Column(j)[d] is the entry d rows above
 * the diagonal of column j, so index 0 is the diagonal.
 */
#include <algorithm>
#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/solvers/skymatriu.h"

namespace strakon {

namespace {

// Four dot products of column segments with one vector, each summed in its
// own order t = 1, 2, ...: a[t] holds the t-th term of segment q.
inline void Dot4(const double* const a[4], const int32_t len[4], const double* w, double out[4])
{
  // Up to the shortest length one load of w[t] serves all four sums; the tails follow one by one.
  // With lengths 3, 5, 4 and 7 the shared loop runs to t = 3. Each sum adds its terms in the same
  // order as Dot.
  const int32_t common = std::min(std::min(len[0], len[1]), std::min(len[2], len[3]));
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  const double* a0 = a[0];
  const double* a1 = a[1];
  const double* a2 = a[2];
  const double* a3 = a[3];
  for (int32_t t = 1; t <= common; ++t) {
    const double wt = w[t];
    s0 += a0[t] * wt;
    s1 += a1[t] * wt;
    s2 += a2[t] * wt;
    s3 += a3[t] * wt;
  }
  double s[4] = {s0, s1, s2, s3};
  for (int q = 0; q < 4; ++q) {
    for (int32_t t = common + 1; t <= len[q]; ++t)
      s[q] += a[q][t] * w[t];
    out[q] = s[q];
  }
}

inline double Dot(const double* a, int32_t len, const double* w)
{
  double s = 0.0;
  for (int32_t t = 1; t <= len; ++t)
    s += a[t] * w[t];
  return s;
}

}  // namespace

// Overwrites b with the solution and returns 0, or returns the degree whose pivot failed, leaving
// b untouched. Later calls reuse the factors and only substitute.
int SkyMatriu::Solve(ReaVec& b, std::FILE* info)
{
  RequireNoCholeskyFactors();
  if (!factorised_) {
    const int failed = FactorLDLt(info);
    if (failed)
      return failed;
  }
  return SubstituteLDLt(b, info);
}

void SkyMatriu::RequireNoCholeskyFactors() const
{
  if (factorised_ == CholeskyFactors)
    FatalMessage("error: the skyline matrix holds Cholesky factors, which it cannot solve with; fill it again\n");
}

int SkyMatriu::FactorLDLt(std::FILE* info)
{
  RequireNoCholeskyFactors();
  if (factorised_)
    return 0;
  // The pivot tolerance is 1e-15 times the mean diagonal, a marked degree counting as 1. Diagonals
  // 4, marked and 7 give 12 / 3 * 1e-15 = 4e-15.
  double s = 0.0;
  for (int32_t j = 1; j <= n_; ++j)
    s += Marked(j) ? 1.0 : Column(j)[0];
  KeepPrescribedRows();
  const int failed = FactorColumns(1e-15 / n_ * s, info);
  if (failed)
    return Outside(failed);
  if (info) {
    std::fprintf(info, "LDLt factorization finished\n");
    std::fflush(info);
  }
  factorised_ = LdltFactors;
  return 0;
}

// Column by column, each column's rows from the top down: U(r, j) needs the
// finished column r and the rows of column j above r.
int SkyMatriu::FactorCholesky(std::FILE* info)
{
  RequireNoCholeskyFactors();
  if (factorised_)
    return 0;
  double s = 0.0;
  for (int32_t j = 1; j <= n_; ++j)
    s += Column(j)[0];
  const double tol = 1e-15 / n_ * s;
  for (int32_t j = 1; j <= n_; ++j) {
    if (j % 1000 == 0 && info) {
      std::fprintf(info, "Solving degree %i of %i\n", j, n_);
      std::fflush(info);
    }
    if (Marked(j))
      continue;
    double* col = Column(j);
    const int32_t top = j - Size(j) + 1;
    double d = col[0];
    for (int32_t r = top; r < j; ++r) {
      if (Marked(r))
        continue;
      const double* colR = Column(r);
      double u = col[j - r];
      // Both columns must reach row k for a product to exist, so the sum starts at the lower of
      // the two tops.
      for (int32_t k = std::max(top, r - Size(r) + 1); k < r; ++k)
        if (!Marked(k))
          u -= col[j - k] * colR[r - k];
      // The diagonal of a finished column holds the reciprocal root, so this multiplication is the
      // division by U(r, r). For the matrix 4, 2; 2, 5: column 1 stores 0.5, u = 2 * 0.5 = 1, d =
      // 5 - 1 = 4, and column 2 stores 0.5 too.
      u *= colR[0];
      col[j - r] = u;
      d -= u * u;
    }
    // Written as a negation so that a NaN pivot also fails.
    if (!(d >= tol))
      return Outside(j);
    col[0] = 1.0 / std::sqrt(d);
  }
  if (info) {
    std::fprintf(info, "Cholesky factorization finished\n");
    std::fflush(info);
  }
  factorised_ = CholeskyFactors;
  return 0;
}

void SkyMatriu::KeepPrescribedRows()
{
  keptSlot_.assign(static_cast<std::size_t>(n_), -1);
  int32_t marked = 0;
  for (int32_t j = 1; j <= n_; ++j)
    if (Marked(j))
      keptSlot_[j - 1] = marked++;
  if (marked == 0) {
    keptSlot_.clear();
    return;
  }
  // Two passes over the profile: count the positions of every kept row, then
  // move them and leave zeros, so the factorisation sees the marked rows and
  // columns as absent.
  keptStart_.assign(static_cast<std::size_t>(marked) + 1, 0);
  // Hands over each stored position by the marked row it belongs to. A position between two marked
  // degrees is visited twice, once for each row; d > 0 keeps a diagonal from being taken twice.
  auto visit = [this](auto take) {
    for (int32_t j = 1; j <= n_; ++j) {
      double* col = Column(j);
      const bool mj = Marked(j);
      for (int32_t d = 0; d < Size(j); ++d) {
        const int32_t k = j - d;
        if (mj)
          take(j, k, col[d]);
        if (d > 0 && Marked(k))
          take(k, j, col[d]);
      }
    }
  };
  // Counts go one slot further on, so the running sum turns them into start offsets: rows with 3
  // and 2 positions give 0, 3, 2 and then 0, 3, 5.
  visit([this](int32_t r, int32_t, double&) { ++keptStart_[keptSlot_[r - 1] + 1]; });
  for (int32_t s = 0; s < marked; ++s)
    keptStart_[s + 1] += keptStart_[s];
  keptColumn_.resize(static_cast<std::size_t>(keptStart_[marked]));
  keptValue_.resize(keptColumn_.size());
  std::vector<int64_t> next(keptStart_.begin(), keptStart_.end() - 1);
  visit([&](int32_t r, int32_t c, double& v) {
    const int64_t k = next[keptSlot_[r - 1]]++;
    keptColumn_[k] = c;
    keptValue_[k] = v;
  });
  // Zeroing needs its own pass: done while copying, it would give the second row of a position
  // shared by two marked degrees a zero.
  visit([](int32_t, int32_t, double& v) { v = 0.0; });
}

// Row by row: once D_j is known, row j of every later column whose profile
// reaches it is finished. The columns reaching row j are kept in an active
// list fed by a bucket of columns per top row, so no row scans all columns.
int SkyMatriu::FactorColumns(double tol, std::FILE* info)
{
  std::vector<int32_t> firstByTop(static_cast<std::size_t>(n_) + 2, 0);
  // A column of size 3 at i = 5 has top row 3 and is counted at index 4, so that after the summing
  // bucket r spans firstByTop[r] to firstByTop[r + 1]. Columns holding just a diagonal have no row
  // to update and stay out.
  for (int32_t i = 1; i <= n_; ++i)
    if (!Marked(i) && Size(i) > 1)
      ++firstByTop[i - Size(i) + 2];
  for (int32_t r = 1; r <= n_ + 1; ++r)
    firstByTop[r] += firstByTop[r - 1];
  std::vector<int32_t> byTop(static_cast<std::size_t>(firstByTop[n_ + 1]));
  {
    std::vector<int32_t> next(firstByTop.begin(), firstByTop.end() - 1);
    for (int32_t i = 1; i <= n_; ++i)
      if (!Marked(i) && Size(i) > 1)
        byTop[next[i - Size(i) + 1]++] = i;
  }
  int32_t maxHeight = 1;
  for (int32_t i = 1; i <= n_; ++i)
    maxHeight = std::max(maxHeight, Size(i));
  std::vector<int32_t> active;
  std::vector<int32_t> where(static_cast<std::size_t>(n_) + 1, -1);
  std::vector<double> w(static_cast<std::size_t>(maxHeight) + 1, 0.0);
  std::vector<double> pivot(static_cast<std::size_t>(n_) + 1, 0.0);

  for (int32_t j = 1; j <= n_; ++j) {
    for (int32_t k = firstByTop[j]; k < firstByTop[j + 1]; ++k) {
      where[byTop[k]] = static_cast<int32_t>(active.size());
      active.push_back(byTop[k]);
    }
    // Column j has reached its own diagonal and leaves the list. The last entry takes its place,
    // which avoids shifting; where must follow that move.
    if (where[j] >= 0) {
      const int32_t last = active.back();
      active[where[j]] = last;
      where[last] = where[j];
      active.pop_back();
      where[j] = -1;
    }
    // Skipped only after the list is updated, because columns starting at a marked row are still
    // needed for later rows.
    if (Marked(j))
      continue;
    // w[t] = U(j-t, j) D(j-t); marked rows hold zeros.
    double* col = Column(j);
    const int32_t lj = Size(j) - 1;
    for (int32_t t = 1; t <= lj; ++t)
      w[t] = col[t] * pivot[j - t];
    // The entries above the diagonal were finished by the earlier rows, so only the pivot remains:
    // K(j, j) less the sum of U squared times D.
    const double dj = col[0] - Dot(col, lj, w.data());
    col[0] = dj;
    pivot[j] = dj;
    if ((j - 1) % 500 == 0 && info) {
      std::fprintf(info, "Solving degree %i of %i\n", j - 1, n_);
      std::fflush(info);
    }
    if (!(dj >= tol))
      return j;
    UpdateActiveColumns(j, w.data(), lj, active.data(), static_cast<int32_t>(active.size()));
  }
  return 0;
}

// Finishes U(j, i) for each active column i, and needs the pivot of j already stored. The segment
// starts at the target itself, so index t is row j - t of column i. With j = 5, lj = 3, i = 7 and
// Size(i) = 4, the length is min(3, 4 - 1 - 2) = 1: only row 4 is common.
void SkyMatriu::UpdateActiveColumns(int32_t j, const double* w, int32_t lj, const int32_t* active, int32_t count)
{
  const double dj = Column(j)[0];
  int32_t a = 0;
  for (; a + 4 <= count; a += 4) {
    const double* seg[4];
    int32_t len[4];
    double* target[4];
    for (int q = 0; q < 4; ++q) {
      const int32_t i = active[a + q];
      double* col = Column(i);
      target[q] = col + (i - j);
      seg[q] = target[q];
      len[q] = std::min(lj, Size(i) - 1 - (i - j));
    }
    double s[4];
    Dot4(seg, len, w, s);
    for (int q = 0; q < 4; ++q)
      *target[q] = (*target[q] - s[q]) / dj;
  }
  for (; a < count; ++a) {
    const int32_t i = active[a];
    double* u = Column(i) + (i - j);
    *u = (*u - Dot(u, std::min(lj, Size(i) - 1 - (i - j)), w)) / dj;
  }
}

int SkyMatriu::SubstituteLDLt(ReaVec& b, std::FILE* info)
{
  if (factorised_ != LdltFactors)
    return 1;
  std::vector<double> x;
  ToProfile(b.Data(), 1, x);
  Sweeps(x.data(), 1, info);
  FromProfile(x, 1, b.Data());
  return 0;
}

// Solves for m right-hand sides at once, stored degree by degree: with m = 2, degree 3 has its
// values at indices 4 and 5. Values of marked degrees are left as they came.
void SkyMatriu::Sweeps(double* b, int32_t m, std::FILE* info) const
{
  if (info) {
    std::fprintf(info, "Beginning 1st substitution in LDLt system\n");
    std::fflush(info);
  }
  std::vector<double> sum(static_cast<std::size_t>(m));
  for (int32_t i = 1; i <= n_; ++i) {
    if (Marked(i))
      continue;
    const double* col = Column(i);
    std::fill(sum.begin(), sum.end(), 0.0);
    for (int32_t t = 1; t < Size(i); ++t) {
      const double u = col[t];
      const double* row = b + static_cast<std::size_t>(i - 1 - t) * m;
      for (int32_t v = 0; v < m; ++v)
        sum[v] += u * row[v];
    }
    double* bi = b + static_cast<std::size_t>(i - 1) * m;
    for (int32_t v = 0; v < m; ++v)
      bi[v] -= sum[v];
  }
  for (int32_t i = 1; i <= n_; ++i) {
    if (Marked(i))
      continue;
    const double d = Column(i)[0];
    double* bi = b + static_cast<std::size_t>(i - 1) * m;
    for (int32_t v = 0; v < m; ++v)
      bi[v] /= d;
  }
  if (info) {
    std::fprintf(info, "Beginning 2nd substitution in LDLt system\n");
    std::fflush(info);
  }
  // Runs from the last degree up, since a value must be final before its multiples are taken from
  // the rows above it.
  for (int32_t j = n_; j >= 2; --j) {
    if (Marked(j))
      continue;
    const double* col = Column(j);
    const double* bj = b + static_cast<std::size_t>(j - 1) * m;
    for (int32_t t = 1; t < Size(j); ++t) {
      const double u = col[t];
      double* row = b + static_cast<std::size_t>(j - 1 - t) * m;
      for (int32_t v = 0; v < m; ++v)
        row[v] -= u * bj[v];
    }
  }
}

namespace {

// Proportionality of two rows column by column, as a running ratio.
class RatioTest {
 public:
  // The first column with a nonzero a sets the ratio and later ones must match it; a zero must
  // face a zero. Rows 2, 0, 4 and 1, 0, 2 pass with ratio 0.5.
  bool Accept(double a, double x)
  {
    if (std::fabs(a) <= 1e-15)
      return std::fabs(x) <= 1e-15;
    const double r = x / a;
    if (!found_) {
      found_ = true;
      ratio_ = r;
      return true;
    }
    return std::fabs(r - ratio_) <= 1e-15;
  }

 private:
  bool found_ = false;
  double ratio_ = 0.0;
};

}  // namespace

void SkyMatriu::CheckDependentDegrees(int32_t d)
{
  for (int32_t e = 1; e <= n_; ++e) {
    if (e == d)
      continue;
    RatioTest test;
    int32_t c = 1;
    while (c <= n_ && test.Accept(GivePosition(d, c), GivePosition(e, c)))
      ++c;
    // Passing the last column means no column broke the proportionality.
    if (c > n_) {
      WarningStream() << "error: Degree of freedom " << d << " and " << e << " are dependent\n";
      TheMessages().FlushWarning();
    }
  }
}

// Returns the lowest degree whose whole row is zero within 1e-15, or 0 if there is none, which is
// unambiguous as degrees start at 1.
int32_t SkyMatriu::FindZeroRow()
{
  for (int32_t i = 1; i <= n_; ++i) {
    int32_t c = 1;
    while (c <= n_ && std::fabs(GivePosition(i, c)) <= 1e-15)
      ++c;
    if (c > n_)
      return i;
  }
  return 0;
}

}  // namespace strakon
