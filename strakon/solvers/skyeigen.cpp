#include <algorithm>
#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/base/progress.h"
#include "strakon/solvers/skymatriu.h"
#include "strakon/solvers/subspace.h"

namespace strakon {

void SkyMatriu::EigenSolve(LinearSolver* mass, const ReaVec& lumped, ReaVec& frequencies, ReaVec* modes, int32_t p,
                           std::FILE* info)
{
  RequireNoCholeskyFactors();
  if (n_ > DenseEigenLimit) {
    EigenSubspace(mass, lumped, frequencies, modes, p, info);
    return;
  }
  // The dense method finds every mode at once.
  EigenJacobi(mass, lumped, modes, frequencies, JacobiTolerance, JacobiSweeps, p, info);
  for (int32_t m = 0; m < p; ++m)
    ReportMode(m + 1, frequencies[m] / (2.0 * M_PI));
}

void SkyMatriu::BuildFreeOrder(std::vector<int32_t>& perm, int32_t& nfree) const
{
  perm.assign(static_cast<std::size_t>(n_) + 1, 0);
  int32_t a = 0;
  for (int32_t d = 1; d <= n_; ++d)
    if (height_[Inside(d) - 1] > 0)
      perm[++a] = Inside(d);
  nfree = a;
  for (int32_t d = 1; d <= n_; ++d)
    if (height_[Inside(d) - 1] <= 0)
      perm[++a] = Inside(d);
}

template <class Entry>
void SkyMatriu::ScatterMode(ReaVec& mode, const std::vector<int32_t>& perm, int32_t nfree, Entry entry) const
{
  for (int32_t a = 1; a <= n_; ++a)
    mode[Outside(perm[a]) - 1] = a <= nfree ? entry(a) : 0.0;
}

void SkyMatriu::FreeStiffness(const std::vector<int32_t>& perm, const std::vector<int32_t>& reduced,
                              PackedMatrix& a) const
{
  const int32_t nfree = a.Order();
  if (!factorised_) {
    for (int32_t b = 1; b <= nfree; ++b) {
      const int32_t u = perm[b];
      const double* col = Column(u);
      for (int32_t d = 0; d < Size(u); ++d)
        if (reduced[u - d] > 0)
          a(reduced[u - d], b) = col[d];
    }
    return;
  }
  // K = U^T D U over the free degrees; the factors of the marked rows are zero.
  SquareMatrix u(nfree);
  std::vector<double> pivot(static_cast<std::size_t>(nfree) + 1);
  for (int32_t b = 1; b <= nfree; ++b) {
    const int32_t c = perm[b];
    const double* col = Column(c);
    pivot[b] = col[0];
    u(b, b) = 1.0;
    for (int32_t d = 1; d < Size(c); ++d)
      if (reduced[c - d] > 0)
        u(reduced[c - d], b) = col[d];
  }
  for (int32_t r = 1; r <= nfree; ++r)
    for (int32_t c = r; c <= nfree; ++c) {
      double s = 0.0;
      for (int32_t k = 1; k <= r; ++k)
        s += u(k, r) * pivot[k] * u(k, c);
      a(r, c) = s;
    }
}

void SkyMatriu::EigenJacobi(LinearSolver* mass, const ReaVec& lumped, ReaVec* modes, ReaVec& frequencies, double tol,
                            int32_t maxSweeps, int32_t p, std::FILE* info)
{
  std::vector<int32_t> perm;
  int32_t nfree = 0;
  BuildFreeOrder(perm, nfree);
  if (nfree < p)
    FatalMessage("The number of degrees of freedom not constraint is lower that the number of Eigenvalues required");
  std::vector<int32_t> reduced(static_cast<std::size_t>(n_) + 1, 0);
  for (int32_t a = 1; a <= nfree; ++a)
    reduced[perm[a]] = a;
  PackedMatrix A(nfree);
  PackedMatrix B(nfree);
  FreeStiffness(perm, reduced, A);
  for (int32_t b = 1; b <= nfree; ++b) {
    const int32_t u = perm[b];
    if (!mass) {
      B(b, b) = lumped[Outside(u) - 1];
      continue;
    }
    for (int32_t d = 0; d < Size(u); ++d)
      if (reduced[u - d] > 0)
        B(reduced[u - d], b) = mass->GivePosition(Outside(u - d), Outside(u));
  }
  SquareMatrix X(nfree);
  std::vector<double> e;
  std::vector<double> previous;
  GeneralisedJacobi(A, B, X, e, previous, tol, maxSweeps,
                    "Check the input data, some element in the mass matrix is zero", info);
  std::vector<int32_t> column(static_cast<std::size_t>(nfree) + 1);
  for (int32_t a = 1; a <= nfree; ++a)
    column[a] = a;
  for (int32_t i = 1; i <= p; ++i)
    for (int32_t k = i + 1; k <= nfree; ++k)
      if (e[k] < e[i]) {
        std::swap(e[k], e[i]);
        std::swap(column[k], column[i]);
      }
  for (int32_t m = 1; m <= p; ++m) {
    frequencies[m - 1] = std::sqrt(e[m]);
    ScatterMode(modes[m - 1], perm, nfree, [&](int32_t a) { return X(a, column[m]); });
  }
}

// The skyline seen by the subspace iteration.
class SkylineStiffness final : public SubspaceStiffness {
 public:
  explicit SkylineStiffness(SkyMatriu& k) : k_(k) {}
  int32_t Equations() const override { return k_.GiveSize(); }
  bool Free(int32_t d) const override { return k_.Height(k_.ProfileColumn(d)) > 0; }
  double StoredDiagonal(int32_t d) const override { return k_.StoredDiagonal(d); }
  bool Factorised() const override { return k_.Factorised() != 0; }
  int Factorise(std::FILE* info) override { return k_.FactorLDLt(info); }
  void SolveBlock(double* x, int32_t m) const override { k_.SolveBlock(x, m); }

 private:
  SkyMatriu& k_;
};

void SkyMatriu::EigenSubspace(LinearSolver* mass, const ReaVec& lumped, ReaVec& frequencies, ReaVec* modes, int32_t p,
                              std::FILE* info)
{
  SkylineStiffness k(*this);
  strakon::EigenSubspace(k, mass, lumped, frequencies, modes, p, info);
}

double SkyMatriu::StoredDiagonal(int32_t d) const
{
  return Column(Inside(d))[0];
}

void SkyMatriu::SolveBlock(double* x, int32_t m) const
{
  std::vector<double> block;
  ToProfile(x, m, block);
  Sweeps(block.data(), m, nullptr);
  FromProfile(block, m, x);
}

}  // namespace strakon
