#include <algorithm>
#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/solvers/skymatriu.h"
#include "strakon/solvers/vectorkernels.h"

namespace strakon {

namespace {

constexpr int32_t DenseLimit = 100;
constexpr double JacobiTolerance = 1e-12;
constexpr int32_t JacobiSweeps = 12;
constexpr double SubspaceTolerance = 1e-6;
constexpr int32_t SubspacePasses = 25;

int32_t SubspaceSize(int32_t p)
{
  return std::min(2 * p, p + 8);
}

template <class... Values>
void Progress(std::FILE* info, const char* format, Values... values)
{
  if (!info)
    return;
  std::fprintf(info, format, values...);
  std::fflush(info);
}

// Iteration vectors R_1..R_q of nfree values, stored one after the other.
class Basis {
 public:
  Basis(int32_t q, int32_t nfree) : q_(q), nfree_(nfree), values_(static_cast<std::size_t>(q) * nfree, 0.0) {}
  double* operator()(int32_t j) { return values_.data() + static_cast<std::size_t>(j - 1) * nfree_; }
  std::vector<double>& Values() { return values_; }

  // Unit vectors R_2..R_q at the largest mass-to-stiffness ratios W (taken
  // out as they are used), searched over ranges that shrink by the stride
  // nfree / firstQ; R_q also gets a pseudo-random sequence.
  void Start(std::vector<double>& W, int32_t firstQ)
  {
    const int32_t nd = nfree_ / firstQ;
    int32_t l = nfree_ - nd;
    for (int32_t j = 2; j <= q_; ++j) {
      double best = 0.0;
      int32_t winner = 0;
      for (int32_t a = 1; a <= l; ++a)
        if (W[a] >= best) {
          best = W[a];
          winner = a;
        }
      for (int32_t a = std::max(l, 1); a <= nfree_; ++a)
        if (W[a] > best) {
          best = W[a];
          winner = a;
        }
      if (winner > 0) {
        W[winner] = 0.0;
        (*this)(j)[winner - 1] = 1.0;
      }
      l -= nd;
    }
    double x = 0.5;
    for (int32_t a = 1; a <= nfree_; ++a) {
      const double t = std::pow(x + 3.141592654, 5);
      x = t - std::floor(t);
      (*this)(q_)[a - 1] += x;
    }
  }

  // R <- R VEC, degree by degree.
  void Rotate(const SquareMatrix& VEC)
  {
    std::vector<double> row(static_cast<std::size_t>(q_) + 1);
    for (int32_t a = 0; a < nfree_; ++a) {
      for (int32_t c = 1; c <= q_; ++c)
        row[c] = (*this)(c)[a];
      for (int32_t i = 1; i <= q_; ++i) {
        double s = 0.0;
        for (int32_t c = 1; c <= q_; ++c)
          s += row[c] * VEC(c, i);
        (*this)(i)[a] = s;
      }
    }
  }

 private:
  int32_t q_;
  int32_t nfree_;
  std::vector<double> values_;
};

// Ascending eigenvalues, moving the columns of VEC with them.
void OrderEigenpairs(std::vector<double>& eigen, SquareMatrix& VEC)
{
  const int32_t q = VEC.Order();
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (int32_t i = 1; i < q; ++i)
      if (eigen[i + 1] < eigen[i]) {
        std::swap(eigen[i], eigen[i + 1]);
        for (int32_t r = 1; r <= q; ++r)
          std::swap(VEC(r, i), VEC(r, i + 1));
        exchanged = true;
      }
  }
}

// Error bounds of the first p eigenvalues within the tolerance.
bool BoundsConverged(const SquareMatrix& VEC, const std::vector<double>& eigen, int32_t p)
{
  for (int32_t l = 1; l <= p; ++l) {
    double v = 0.0;
    for (int32_t c = 1; c <= VEC.Order(); ++c)
      v += VEC(l, c) * VEC(l, c);
    const double g = eigen[l] * eigen[l];
    if (!(std::sqrt(std::max(v - g, 1e-24 * g) / g) <= SubspaceTolerance))
      return false;
  }
  return true;
}

}  // namespace

void SkyMatriu::EigenSolve(LinearSolver* mass, const ReaVec& lumped, ReaVec& frequencies, ReaVec* modes, int32_t p,
                           std::FILE* info)
{
  RequireNoCholeskyFactors();
  if (n_ > DenseLimit)
    EigenSubspace(mass, lumped, frequencies, modes, p, info);
  else
    EigenJacobi(mass, lumped, modes, frequencies, JacobiTolerance, JacobiSweeps, p, info);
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

void SkyMatriu::SolveSubset(double* x, int32_t q, const std::vector<int32_t>& perm, int32_t nfree,
                            std::vector<double>& block) const
{
  block.assign(static_cast<std::size_t>(n_) * q, 0.0);
  for (int32_t j = 0; j < q; ++j)
    for (int32_t a = 1; a <= nfree; ++a)
      block[static_cast<std::size_t>(perm[a] - 1) * q + j] = x[static_cast<std::size_t>(j) * nfree + a - 1];
  Sweeps(block.data(), q, nullptr);
  for (int32_t j = 0; j < q; ++j)
    for (int32_t a = 1; a <= nfree; ++a)
      x[static_cast<std::size_t>(j) * nfree + a - 1] = block[static_cast<std::size_t>(perm[a] - 1) * q + j];
}

void SkyMatriu::MassTimesSubset(double* result, LinearSolver* mass, const ReaVec& lumped, const double* x, int32_t q,
                                int32_t nfree, const std::vector<int32_t>& perm, std::vector<double>& full,
                                std::vector<double>& product) const
{
  const std::size_t width = static_cast<std::size_t>(q);
  full.assign(static_cast<std::size_t>(n_) * width, 0.0);
  product.resize(full.size());
  for (int32_t j = 0; j < q; ++j)
    for (int32_t a = 1; a <= nfree; ++a)
      full[(Outside(perm[a]) - 1) * width + j] = x[static_cast<std::size_t>(j) * nfree + a - 1];
  if (mass) {
    mass->MultiplyBlock(product.data(), full.data(), q);
  } else {
    for (int32_t i = 0; i < n_; ++i)
      for (std::size_t j = 0; j < width; ++j)
        product[i * width + j] = lumped[i] > 0.0 ? full[i * width + j] * lumped[i] : 0.0;
  }
  for (int32_t j = 0; j < q; ++j)
    for (int32_t a = 1; a <= nfree; ++a)
      result[static_cast<std::size_t>(j) * nfree + a - 1] = product[(Outside(perm[a]) - 1) * width + j];
}

void SkyMatriu::EigenSubspace(LinearSolver* mass, const ReaVec& lumped, ReaVec& frequencies, ReaVec* modes, int32_t p,
                              std::FILE* info)
{
  const int32_t requested = p;
  int32_t q = SubspaceSize(p);
  const int32_t firstQ = q;
  std::vector<int32_t> perm;
  int32_t nfree = 0;
  BuildFreeOrder(perm, nfree);

  std::vector<double> masses(static_cast<std::size_t>(nfree) + 1, 0.0);
  std::vector<double> W(static_cast<std::size_t>(nfree) + 1, 0.0);
  int32_t massDegrees = 0;
  for (int32_t a = 1; a <= nfree; ++a) {
    const int32_t u = perm[a];
    const double mu = mass ? mass->GivePosition(Outside(u), Outside(u)) : lumped[Outside(u) - 1];
    if (mu > 0.0) {
      masses[a] = mu;
      W[a] = mu / Column(u)[0];
      ++massDegrees;
    }
  }
  if (q > massDegrees) {
    while (p > 0 && SubspaceSize(p) > massDegrees)
      --p;
    if (p == 0)
      FatalMessage("The number of Mass degrees of freedom is very low");
    Progress(info, "\n  The amount of Eigenvalues that can be calculated are= %i ....", p);
    q = SubspaceSize(p);
  }
  Basis R(q, nfree);
  std::copy(masses.begin() + 1, masses.end(), R(1));
  R.Start(W, firstQ);
  if (!factorised_ && FactorLDLt(info) != 0)
    FatalMessage("Error when solving the eigenproblem, check the boundary conditions\n");

  PackedMatrix AR(q);
  PackedMatrix BR(q);
  SquareMatrix VEC(q);
  std::vector<double> eigen;
  std::vector<double> previous;
  std::vector<double> T(R.Values().size());
  std::vector<double> block;
  std::vector<double> product;
  bool finalPass = false;
  for (int32_t pass = 1;; ++pass) {
    Progress(info, "  Iteration Number= %i ....\n", pass);
    // K^-1 of all vectors at once; AR pairs the old vectors with the new.
    T = R.Values();
    SolveSubset(T.data(), q, perm, nfree, block);
    for (int32_t j = 1; j <= q; ++j)
      for (int32_t i = j; i <= q; ++i)
        AR(j, i) = Dot(R(i), T.data() + static_cast<std::size_t>(j - 1) * nfree, nfree);
    R.Values().swap(T);
    // M of all vectors at once; BR pairs them with their products.
    MassTimesSubset(T.data(), mass, lumped, R.Values().data(), q, nfree, perm, block, product);
    for (int32_t j = 1; j <= q; ++j)
      for (int32_t i = j; i <= q; ++i)
        BR(j, i) = Dot(R(i), T.data() + static_cast<std::size_t>(j - 1) * nfree, nfree);
    if (!finalPass)
      R.Values().swap(T);
    GeneralisedJacobi(AR, BR, VEC, eigen, previous, JacobiTolerance, JacobiSweeps,
                      "Matrices not positive definite, check the boundary conditions", nullptr);
    OrderEigenpairs(eigen, VEC);
    R.Rotate(VEC);
    if (finalPass)
      break;
    // The bounds hold for M-orthonormal previous vectors; the start vectors
    // are not, so the first pass is never accepted.
    if (pass > 1 && BoundsConverged(VEC, eigen, p)) {
      Progress(info, "\n  Convergence reached for RTOL= %lf \n", SubspaceTolerance);
      finalPass = true;
    } else if (pass >= SubspacePasses) {
      Progress(info, "%s", "\n *** No convergence in maximum number of iterations **** \n");
      finalPass = true;
    }
  }

  for (int32_t m = 1; m <= p; ++m) {
    frequencies[m - 1] = std::sqrt(eigen[m]);
    ScatterMode(modes[m - 1], perm, nfree, [&](int32_t a) { return R(m)[a - 1]; });
  }
  if (p < requested) {
    for (int32_t m = p + 1; m <= requested; ++m)
      frequencies[m - 1] = 0.0;
    WarningStream() << "Only " << p << " of " << requested
                    << " eigenvalues could be calculated; the frequencies of the others are set to 0\n";
    TheMessages().FlushWarning();
  }
}

}  // namespace strakon
