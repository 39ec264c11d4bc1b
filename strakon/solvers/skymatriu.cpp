/*
 * Builds, fills and multiplies a symmetric matrix whose columns are stored from the diagonal up to
 * the highest declared coupling. Couplings come first, AllocMatrix turns them into a fixed layout,
 * and values, prescribed degrees and products follow; SetZero empties the values and marks but
 * keeps the layout. Callers use their own degree numbers, which Inside turns into profile columns
 * and Outside turns back. The sign of height_ carries the mark of a prescribed degree, so lengths
 * are read through Size.
 */
#include "strakon/solvers/skymatriu.h"

#include <algorithm>
#include <cmath>

#include <new>

#include "strakon/base/messages.h"
#include "strakon/solvers/positiondump.h"

namespace strakon {

SkyMatriu::SkyMatriu(int32_t n, Ordering ordering)
    : n_(n),
      pattern_(ordering == Ordering::ProfileReducing ? std::make_unique<CouplingPattern>(n) : nullptr),
      height_(static_cast<std::size_t>(std::max(n, 0)), 0)
{}

void SkyMatriu::ConnectNodes(int32_t a, int32_t b, int32_t m)
{
  ConnectNodeDegrees(*this, a, b, m);
}

void SkyMatriu::ConnectDegrees(int32_t i, int32_t j)
{
  if (pattern_) {
    // The pattern counts degrees from 0, this class from 1.
    pattern_->Connect(i - 1, j - 1);
    return;
  }
  const int32_t lo = std::min(i, j);
  const int32_t hi = std::max(i, j);
  // The height counts the diagonal: degrees 2 and 5 need 5 - 2 + 1 = 4 values in column 5. The
  // maximum makes repeated or shorter couplings harmless.
  height_[hi - 1] = std::max(height_[hi - 1], hi - lo + 1);
}

// The reverse Cuthill-McKee order is taken only when it shrinks the profile.
void SkyMatriu::OrderProfile()
{
  const CouplingPattern::Ordering order = pattern_->ReverseCuthillMcKee();
  givenProfile_ = order.givenProfile;
  if (order.profile < order.givenProfile) {
    position_.resize(static_cast<std::size_t>(n_));
    degree_.resize(static_cast<std::size_t>(n_));
    for (int32_t v = 0; v < n_; ++v) {
      // The two maps are inverse and 1-based: order.position[0] = 3 gives position_[0] = 4 and
      // degree_[3] = 1.
      position_[v] = order.position[v] + 1;
      degree_[order.position[v]] = v + 1;
    }
  }
  // Must use the same test as above, so that the heights belong to the order that the maps
  // describe.
  std::vector<int32_t> heights =
      pattern_->Heights(order.profile < order.givenProfile ? order.position : std::vector<int32_t>());
  height_.swap(heights);
  pattern_.reset();
}

void SkyMatriu::ToProfile(const double* v, int32_t m, std::vector<double>& w) const
{
  const std::size_t width = static_cast<std::size_t>(m);
  w.resize(static_cast<std::size_t>(n_) * width);
  for (int32_t d = 1; d <= n_; ++d)
    std::copy(v + (d - 1) * width, v + d * width, w.begin() + (Inside(d) - 1) * width);
}

void SkyMatriu::FromProfile(const std::vector<double>& w, int32_t m, double* v) const
{
  const std::size_t width = static_cast<std::size_t>(m);
  for (int32_t d = 1; d <= n_; ++d)
    std::copy(w.begin() + (Inside(d) - 1) * width, w.begin() + Inside(d) * width, v + (d - 1) * width);
}

void SkyMatriu::AllocMatrix()
{
  if (pattern_)
    OrderProfile();
  // A degree coupled to nothing still gets its diagonal, so that a missing
  // stiffness shows as a failed pivot.
  for (int32_t& h : height_)
    h = std::max(h, 1);
  // Column j begins at start_[j - 1]: heights 1, 2, 4 give starts 0, 1, 3 and the total 7.
  start_.assign(static_cast<std::size_t>(n_) + 1, 0);
  for (int32_t j = 1; j <= n_; ++j)
    start_[j] = start_[j - 1] + Size(j);
  // The old array goes first, so that a repeated call need not hold two at once.
  values_.clear();
  values_.shrink_to_fit();
  try {
    values_.assign(static_cast<std::size_t>(start_[n_]), 0.0);
  } catch (const std::bad_alloc&) {
    FatalMessage("Not space available on heap");
  }
  // reachEnd[r] = the largest j whose top row j - |h_j| + 1 is at most r.
  reachEnd_.assign(static_cast<std::size_t>(n_), 0);
  for (int32_t j = 1; j <= n_; ++j) {
    const int32_t top = std::max(1, j - Size(j) + 1);
    reachEnd_[top - 1] = std::max(reachEnd_[top - 1], j);
  }
  // A column starting above row r may also cross it, so the maximum is carried down. It is only a
  // bound: shorter columns can lie in between, hence the height test in ForAssembledRow.
  for (int32_t r = 1; r <= n_; ++r)
    reachEnd_[r - 1] = std::max({reachEnd_[r - 1], r, r > 1 ? reachEnd_[r - 2] : 0});
}

double* SkyMatriu::Stored(int32_t i, int32_t j)
{
  return j - i < Size(j) ? Column(j) + (j - i) : nullptr;
}

double& SkyMatriu::GivePosition(int32_t i, int32_t j)
{
  const int32_t lo = std::min(Inside(i), Inside(j));
  const int32_t hi = std::max(Inside(i), Inside(j));
  // Callers may have written to the shared values through an earlier reference, so both are
  // restored on each call. Writes to a marked or absent position are lost this way.
  one_ = 1.0;
  zero_ = 0.0;
  if (Marked(hi))
    return lo == hi ? one_ : zero_;
  if (Marked(lo))
    return zero_;
  double* v = Stored(lo, hi);
  return v ? *v : zero_;
}

void SkyMatriu::SetZero()
{
  // Dropping the sign removes the marks while the lengths, and so start_, stay valid.
  for (int32_t& h : height_)
    h = std::abs(h);
  std::fill(values_.begin(), values_.end(), 0.0);
  factorised_ = 0;
  keptSlot_.clear();
  keptStart_.clear();
  keptColumn_.clear();
  keptValue_.clear();
}

void SkyMatriu::AddSubMatriu(int32_t row0, int32_t col0, const Matriu& m, int32_t r1, int32_t c1, int32_t r2,
                             int32_t c2)
{
  ForUpperBlock(row0, col0, m, r1, c1, r2, c2, [this](int32_t i, int32_t j, double v) { GivePosition(i, j) += v; });
}

void SkyMatriu::EnterPrescribedValue(int32_t d, double value, ReaVec& b)
{
  const int32_t r = Inside(d);
  // Moves the known terms to the right-hand side. Marked degrees are skipped because their entries
  // of b hold prescribed values.
  if (std::fabs(value) > 1e-15)
    ForAssembledRow(r, [&](int32_t i, double k) {
      if (!Marked(i))
        b[Outside(i) - 1] -= value * k;
    });
  // Once factorised the set of marks is fixed; a further load case may only change the values.
  if (!factorised_)
    height_[r - 1] = -Size(r);
  // Comes last, since the loop also meets the diagonal of a degree not yet marked and changes b[d
  // - 1].
  b[d - 1] = value;
}

void SkyMatriu::FixDegree(int32_t d)
{
  const int32_t r = Inside(d);
  if (!factorised_)
    height_[r - 1] = -Size(r);
}

void SkyMatriu::MultiplyVector(ReaVec& y, const ReaVec& x)
{
  MultiplyBlock(y.Data(), x.Data(), 1);
}

// One pass over the profile for all m vectors; every vector sums its terms
// in the order of a single product.
void SkyMatriu::MultiplyBlock(double* yGiven, const double* xGiven, int32_t m)
{
  const std::size_t width = static_cast<std::size_t>(m);
  std::vector<double> x;
  ToProfile(xGiven, m, x);
  std::vector<double> y(x.size(), 0.0);
  std::vector<double> s(width);
  for (int32_t j = 1; j <= n_; ++j) {
    if (Marked(j))
      continue;
    const double* col = Column(j);
    const double* xj = x.data() + (j - 1) * width;
    for (std::size_t v = 0; v < width; ++v)
      s[v] = col[0] * xj[v];
    // Each stored K(k, j) serves twice: for row j through s and, by symmetry, for row k directly.
    for (int32_t d = 1; d < Size(j); ++d) {
      const int32_t k = j - d;
      if (Marked(k))
        continue;
      const double c = col[d];
      const double* xk = x.data() + (k - 1) * width;
      double* yk = y.data() + (k - 1) * width;
      for (std::size_t v = 0; v < width; ++v) {
        s[v] += c * xk[v];
        yk[v] += c * xj[v];
      }
    }
    double* yj = y.data() + (j - 1) * width;
    for (std::size_t v = 0; v < width; ++v)
      yj[v] += s[v];
  }
  FromProfile(y, m, yGiven);
}

void SkyMatriu::AddToDiagonal(int32_t d, double value)
{
  if (!factorised_)
    GivePosition(d, d) += value;
}

double SkyMatriu::RowTimesVector(int32_t r, const ReaVec& x)
{
  double s = 0.0;
  ForAssembledRow(Inside(r), [&](int32_t j, double k) { s += k * x[Outside(j) - 1]; });
  return s;
}

void SkyMatriu::Print(std::ostream& os)
{
  PrintPositions(*this, os);
}

void SkyMatriu::WriteInfo(std::FILE* info)
{
  int64_t total = 0;
  for (int32_t j = 1; j <= n_; ++j)
    total += Size(j);
  char average[64];
  std::snprintf(average, sizeof average, "Average column size= %lli\n",
                static_cast<long long>(n_ > 0 ? total / n_ : 0));
  WriteInfoBlock(info, "Sky matrix storage with Cholesky\n", n_, average, total,
                 static_cast<double>(total) * 8.0 / 1048576.0);
}

}  // namespace strakon
