/*
 * Finds the lowest natural modes of a skyline stiffness matrix with a lumped or a full mass. Small
 * systems take the dense path: the free degrees are gathered into packed matrices, those without
 * mass are condensed out, Jacobi rotations solve the rest, and the lowest modes are expanded back
 * to all degrees. Larger systems go to the subspace iteration, which sees the matrix through a
 * thin adapter. Inside and Outside convert between the given numbering of the caller and the
 * profile numbering of the storage.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "strakon/base/messages.h"
#include "strakon/base/progress.h"
#include "strakon/solvers/skymatriu.h"
#include "strakon/solvers/subspace.h"

namespace strakon {

void SkyMatriu::EigenSolve(LinearSolver* mass, const ReaVec& lumped, ReaVec& frequencies, ReaVec* modes, int32_t p,
                           std::FILE* info)
{
  // FreeStiffness reads a factorised matrix as U^T D U, a layout that Cholesky factors do not
  // have.
  RequireNoCholeskyFactors();
  if (n_ > DenseEigenLimit) {
    EigenSubspace(mass, lumped, frequencies, modes, p, info);
    return;
  }
  // The dense method finds every mode at once, the degrees without mass
  // condensed out.
  EigenJacobi(mass, lumped, modes, frequencies, JacobiTolerance, JacobiSweeps, p, info);
  // Frequencies are angular, hence the division by 2 pi; the report ends at the first one that is
  // not above zero.
  for (int32_t m = 0; m < p && frequencies[m] > 0.0; ++m)
    ReportMode(m + 1, frequencies[m] / (2.0 * M_PI));
}

// Lists the profile columns from index 1, free ones first and then the fixed ones, each part in
// the given numbering. With four degrees in the given order and degree 2 held, perm holds 1, 3, 4,
// 2 and nfree is 3.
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
  // perm covers all n_ degrees, so every component of the mode is written; entry is asked for free
  // degrees only, and fixed ones get zero.
  for (int32_t a = 1; a <= n_; ++a)
    mode[Outside(perm[a]) - 1] = a <= nfree ? entry(a) : 0.0;
}

void SkyMatriu::FreeStiffness(const std::vector<int32_t>& perm, const std::vector<int32_t>& reduced,
                              PackedMatrix& a) const
{
  const int32_t nfree = a.Order();
  // Before factorisation the columns hold the stiffness itself, with col[d] in row u - d. Rows
  // whose reduced number is 0 are fixed and drop out.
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
    // In a factorised column the first entry is the pivot of D; the unit diagonal of U is not
    // stored and is set here.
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

namespace {

// Static condensation of the free degrees without mass (Guyan, 1965; exact
// where the mass is zero): with the free degrees split into those with mass
// (m) and those without (z), K* = K_mm - K_mz Y with Y = K_zz^-1 K_zm, and
// a mode's massless part follows from its massed part, phi_z = -Y phi_m.
// Without massless degrees K* is K_mm itself.
class MasslessCondensation {
 public:
  MasslessCondensation(PackedMatrix& A, PackedMatrix& B)
  {
    // A degree counts as massed by its diagonal alone, and no mass term of a massless degree
    // enters the condensed matrices.
    for (int32_t a = 1; a <= A.Order(); ++a)
      (B(a, a) > 0.0 ? massed_ : massless_).push_back(a);
    // Without any mass there is no vibration problem left to solve.
    if (massed_.empty())
      FatalMessage(NoMassMessage);
    // Needs the split above for its sizes and has to run before the loop below, which reads its
    // result through Y.
    FactorMasslessStiffness(A);
    const auto c = static_cast<int32_t>(massed_.size());
    Stiffness = std::make_unique<PackedMatrix>(c);
    Mass = std::make_unique<PackedMatrix>(c);
    for (int32_t i = 1; i <= c; ++i)
      for (int32_t j = i; j <= c; ++j) {
        // With K = [[3, -1], [-1, 2]] and mass on the first degree only, Y is -0.5, the coupled
        // part is 0.5 and K* is 2.5.
        double coupled = 0.0;
        for (std::size_t k = 0; k < massless_.size(); ++k)
          coupled += A(massless_[k], massed_[i - 1]) * Y(k, j);
        (*Stiffness)(i, j) = A(massed_[i - 1], massed_[j - 1]) - coupled;
        (*Mass)(i, j) = B(massed_[i - 1], massed_[j - 1]);
      }
  }

  int32_t MassDegrees() const { return static_cast<int32_t>(massed_.size()); }

  // The mode over the free degrees (1-based) from column `column` of X.
  std::vector<double> Expand(const SquareMatrix& X, int32_t column, int32_t nfree) const
  {
    // Slot 0 stays unused, so the vector can be indexed with the 1-based free numbers kept in
    // massed_ and massless_.
    std::vector<double> v(static_cast<std::size_t>(nfree) + 1, 0.0);
    for (std::size_t i = 0; i < massed_.size(); ++i)
      v[static_cast<std::size_t>(massed_[i])] = X(static_cast<int32_t>(i) + 1, column);
    for (std::size_t k = 0; k < massless_.size(); ++k) {
      double s = 0.0;
      for (std::size_t i = 0; i < massed_.size(); ++i)
        s += Y(k, static_cast<int32_t>(i) + 1) * X(static_cast<int32_t>(i) + 1, column);
      v[static_cast<std::size_t>(massless_[k])] = -s;
    }
    return v;
  }

  std::unique_ptr<PackedMatrix> Stiffness, Mass;

 private:
  // y_ is stored by rows, one per massless degree; k counts from 0 and j from 1, as the callers
  // do.
  double Y(std::size_t k, int32_t j) const { return y_[k * massed_.size() + static_cast<std::size_t>(j - 1)]; }

  // Y = K_zz^-1 K_zm by the Cholesky factors of K_zz, which a massless
  // degree without stiffness of its own (a mechanism) leaves without.
  void FactorMasslessStiffness(PackedMatrix& A)
  {
    const std::size_t z = massless_.size(), c = massed_.size();
    std::vector<double> L(z * z, 0.0);
    // Builds the lower factor column by column; each column uses only the finished columns to its
    // left.
    for (std::size_t j = 0; j < z; ++j) {
      double d = A(massless_[j], massless_[j]);
      for (std::size_t k = 0; k < j; ++k)
        d -= L[j * z + k] * L[j * z + k];
      // The pivot is measured against its own original diagonal, so the test does not depend on
      // the units of the stiffness. The negated form also rejects a zero diagonal, as 0 > 0 is
      // false, and NaN.
      if (!(d > CholeskyPivotTolerance * A(massless_[j], massless_[j])))
        FatalMessage(MasslessMechanismMessage);
      L[j * z + j] = std::sqrt(d);
      for (std::size_t i = j + 1; i < z; ++i) {
        double s = A(massless_[i], massless_[j]);
        for (std::size_t k = 0; k < j; ++k)
          s -= L[i * z + k] * L[j * z + k];
        L[i * z + j] = s / L[j * z + j];
      }
    }
    y_.assign(z * c, 0.0);
    // Each column of K_zm is solved in place: forward with L, then backward with its transpose,
    // which is read from the same array with the indices swapped.
    for (std::size_t col = 0; col < c; ++col) {
      for (std::size_t i = 0; i < z; ++i) {
        double s = A(massless_[i], massed_[col]);
        for (std::size_t k = 0; k < i; ++k)
          s -= L[i * z + k] * y_[k * c + col];
        y_[i * c + col] = s / L[i * z + i];
      }
      // The decrement sits in the condition because the index is unsigned: the loop still handles
      // i = 0 and ends without wrapping around.
      for (std::size_t i = z; i-- > 0;) {
        double s = y_[i * c + col];
        for (std::size_t k = i + 1; k < z; ++k)
          s -= L[k * z + i] * y_[k * c + col];
        y_[i * c + col] = s / L[i * z + i];
      }
    }
  }

  static constexpr double CholeskyPivotTolerance = 1e-12;
  static constexpr char MasslessMechanismMessage[] =
      "error: a degree of freedom without mass has no stiffness to hold it (a mechanism): check the boundary "
      "conditions and the hinges";
  std::vector<int32_t> massed_, massless_;
  std::vector<double> y_;
};

}  // namespace

void SkyMatriu::EigenJacobi(LinearSolver* mass, const ReaVec& lumped, ReaVec* modes, ReaVec& frequencies, double tol,
                            int32_t maxSweeps, int32_t p, std::FILE* info)
{
  std::vector<int32_t> perm;
  int32_t nfree = 0;
  BuildFreeOrder(perm, nfree);
  // Too few free degrees is an error, whereas too few degrees with mass is accepted and only
  // lowers found further down.
  if (nfree < p)
    FatalMessage("The number of degrees of freedom not constraint is lower that the number of Eigenvalues required");
  // The inverse of perm: the free number of a profile column, or 0 for a fixed one, which the
  // assembly loops use as their filter.
  std::vector<int32_t> reduced(static_cast<std::size_t>(n_) + 1, 0);
  for (int32_t a = 1; a <= nfree; ++a)
    reduced[perm[a]] = a;
  PackedMatrix A(nfree);
  PackedMatrix B(nfree);
  FreeStiffness(perm, reduced, A);
  for (int32_t b = 1; b <= nfree; ++b) {
    const int32_t u = perm[b];
    if (!mass) {
      // The lumped masses come in the given numbering and fill just the diagonal.
      B(b, b) = lumped[Outside(u) - 1];
      continue;
    }
    // The mass is read only where the stiffness column has stored positions, so it must not couple
    // degrees outside that profile.
    for (int32_t d = 0; d < Size(u); ++d)
      if (reduced[u - d] > 0)
        B(reduced[u - d], b) = mass->GivePosition(Outside(u - d), Outside(u));
  }
  MasslessCondensation condensed(A, B);
  const int32_t order = condensed.MassDegrees();
  // The condensed problem has one mode per degree with mass, which may be fewer than requested.
  const int32_t found = std::min(p, order);
  SquareMatrix X(order);
  std::vector<double> e;
  std::vector<double> previous;
  GeneralisedJacobi(*condensed.Stiffness, *condensed.Mass, X, e, previous, tol, maxSweeps,
                    "Check the input data, some element in the mass matrix is zero", info);
  // Eigenvalues are swapped but the columns of X stay in place, so column remembers where each
  // mode lies.
  std::vector<int32_t> column(static_cast<std::size_t>(order) + 1);
  for (int32_t a = 1; a <= order; ++a)
    column[a] = a;
  // A selection sort that stops after the wanted modes: for e = 9, 4, 1 and found = 1 it ends with
  // e[1] = 1 and column[1] = 3.
  for (int32_t i = 1; i <= found; ++i)
    for (int32_t k = i + 1; k <= order; ++k)
      if (e[k] < e[i]) {
        std::swap(e[k], e[i]);
        std::swap(column[k], column[i]);
      }
  for (int32_t m = 1; m <= found; ++m) {
    // The eigenvalue is the square of the angular frequency; e counts from 1, frequencies from 0.
    frequencies[m - 1] = std::sqrt(e[m]);
    // The mode grows in two steps: Expand adds the massless free degrees, then ScatterMode the
    // fixed ones and the given numbering.
    const std::vector<double> mode = condensed.Expand(X, column[m], nfree);
    ScatterMode(modes[m - 1], perm, nfree, [&](int32_t a) { return mode[static_cast<std::size_t>(a)]; });
  }
  // With p = 5 and three degrees with mass, the last two requested entries are left to this call.
  SetModesLeftOut(frequencies, found, p);
}

// The skyline seen by the subspace iteration.
class SkylineStiffness final : public SubspaceStiffness {
 public:
  explicit SkylineStiffness(SkyMatriu& k) : k_(k) {}
  int32_t Equations() const override { return k_.GiveSize(); }
  // d is in the given numbering while heights belong to profile columns, hence the conversion; a
  // height of zero or less marks a fixed degree.
  bool Free(int32_t d) const override { return k_.Height(k_.ProfileColumn(d)) > 0; }
  double StoredDiagonal(int32_t d) const override { return k_.StoredDiagonal(d); }
  bool Factorised() const override { return k_.Factorised() != 0; }
  int Factorise(std::FILE* info) override { return k_.FactorLDLt(info); }
  void SolveBlock(double* x, int32_t m) const override { k_.SolveBlock(x, m); }

 private:
  // Borrowed, not owned: the matrix must outlive the adapter, which EigenSubspace keeps only for
  // the length of its call.
  SkyMatriu& k_;
};

void SkyMatriu::EigenSubspace(LinearSolver* mass, const ReaVec& lumped, ReaVec& frequencies, ReaVec* modes, int32_t p,
                              std::FILE* info)
{
  SkylineStiffness k(*this);
  // The qualification is needed, since the plain name would find this member function instead of
  // the free one.
  strakon::EigenSubspace(k, mass, lumped, frequencies, modes, p, info);
}

double SkyMatriu::StoredDiagonal(int32_t d) const
{
  // The diagonal comes first in each column; after factorisation this entry is the pivot, not the
  // original stiffness.
  return Column(Inside(d))[0];
}

void SkyMatriu::SolveBlock(double* x, int32_t m) const
{
  // The sweeps run in the profile numbering, so the m vectors are copied into a work block and the
  // results copied back over x.
  std::vector<double> block;
  ToProfile(x, m, block);
  Sweeps(block.data(), m, nullptr);
  FromProfile(block, m, x);
}

}  // namespace strakon
