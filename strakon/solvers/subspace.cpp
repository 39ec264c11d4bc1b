#include "strakon/solvers/subspace.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ground/base/threads.h"
#include "strakon/base/messages.h"
#include "strakon/base/progress.h"
#include "strakon/solvers/eigenjacobi.h"
#include "strakon/solvers/vectorkernels.h"

namespace strakon {

namespace {

constexpr double SubspaceTolerance = 1e-6;
constexpr int32_t SubspacePasses = 25;
// Projections of at least this many vector entries run a task per row.
constexpr int64_t ParallelProjection = 50000;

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
    fluvane::ForBlocks(nfree_, [&](int begin, int end) {
      std::vector<double> row(static_cast<std::size_t>(q_) + 1);
      for (int32_t a = begin; a < end; ++a) {
        for (int32_t c = 1; c <= q_; ++c)
          row[c] = (*this)(c)[a];
        for (int32_t i = 1; i <= q_; ++i) {
          double s = 0.0;
          for (int32_t c = 1; c <= q_; ++c)
            s += row[c] * VEC(c, i);
          (*this)(i)[a] = s;
        }
      }
    });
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

// Error bound of eigenvalue l within the tolerance.
bool BoundConverged(const SquareMatrix& VEC, const std::vector<double>& eigen, int32_t l)
{
  double v = 0.0;
  for (int32_t c = 1; c <= VEC.Order(); ++c)
    v += VEC(l, c) * VEC(l, c);
  const double g = eigen[l] * eigen[l];
  return std::sqrt(std::max(v - g, 1e-24 * g) / g) <= SubspaceTolerance;
}

// Error bounds of the first p eigenvalues within the tolerance; each mode
// whose bound is met for the first time is reported as found.
bool BoundsConverged(const SquareMatrix& VEC, const std::vector<double>& eigen, int32_t p, std::vector<bool>& found)
{
  bool all = true;
  for (int32_t l = 1; l <= p; ++l) {
    if (!BoundConverged(VEC, eigen, l)) {
      all = false;
    } else if (!found[static_cast<std::size_t>(l)]) {
      found[static_cast<std::size_t>(l)] = true;
      ReportMode(l, std::sqrt(eigen[l]) / (2.0 * M_PI));
    }
  }
  return all;
}

// P(j, i) = R_i . T_j for j <= i, one row j a task; every dot product is
// summed in its own fixed order.
void Project(PackedMatrix& P, Basis& R, const double* T, int32_t q, int32_t nfree)
{
  fluvane::ForTasks(q, static_cast<int64_t>(q) * nfree >= ParallelProjection, [&](int j0) {
    const int32_t j = j0 + 1;
    for (int32_t i = j; i <= q; ++i)
      P(j, i) = Dot(R(i), T + static_cast<std::size_t>(j - 1) * nfree, nfree);
  });
}

// Reduced vectors: entry a (1-based) belongs to degree perm[a], the free
// degrees first in increasing order, then the prescribed ones.
struct FreeDegrees {
  int32_t n = 0;
  int32_t nfree = 0;
  std::vector<int32_t> perm;

  explicit FreeDegrees(const SubspaceStiffness& k) : n(k.Equations()), perm(static_cast<std::size_t>(n) + 1, 0)
  {
    for (int32_t d = 1; d <= n; ++d)
      if (k.Free(d))
        perm[++nfree] = d;
    for (int32_t d = 1, a = nfree; d <= n; ++d)
      if (!k.Free(d))
        perm[++a] = d;
  }

  // The q reduced vectors x_j, held one after the other, into a block of
  // full vectors held degree by degree (zero at the prescribed degrees).
  // Both run degree by degree in blocks on the threads.
  void ToFull(const double* x, int32_t q, std::vector<double>& full) const
  {
    full.resize(static_cast<std::size_t>(n) * q);
    fluvane::ForBlocks(n, [&](int begin, int end) {
      for (int32_t a = begin + 1; a <= end; ++a) {
        double* row = full.data() + static_cast<std::size_t>(perm[a] - 1) * q;
        for (int32_t j = 0; j < q; ++j)
          row[j] = a <= nfree ? x[static_cast<std::size_t>(j) * nfree + a - 1] : 0.0;
      }
    });
  }
  void FromFull(const std::vector<double>& full, int32_t q, double* x) const
  {
    fluvane::ForBlocks(nfree, [&](int begin, int end) {
      for (int32_t a = begin + 1; a <= end; ++a) {
        const double* row = full.data() + static_cast<std::size_t>(perm[a] - 1) * q;
        for (int32_t j = 0; j < q; ++j)
          x[static_cast<std::size_t>(j) * nfree + a - 1] = row[j];
      }
    });
  }

  // x_j = K^-1 x_j; block is work space.
  void Solve(const SubspaceStiffness& k, double* x, int32_t q, std::vector<double>& block) const
  {
    ToFull(x, q, block);
    k.SolveBlock(block.data(), q);
    FromFull(block, q, x);
  }

  // result = M x (the lumped masses without a mass matrix).
  void MassTimes(double* result, LinearSolver* mass, const ReaVec& lumped, const double* x, int32_t q,
                 std::vector<double>& full, std::vector<double>& product) const
  {
    const std::size_t width = static_cast<std::size_t>(q);
    ToFull(x, q, full);
    product.resize(full.size());
    if (mass) {
      mass->MultiplyBlock(product.data(), full.data(), q);
    } else {
      for (int32_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < width; ++j)
          product[i * width + j] = lumped[i] > 0.0 ? full[i * width + j] * lumped[i] : 0.0;
    }
    FromFull(product, q, result);
  }

  // A mode from a reduced vector, zero at the prescribed degrees.
  void Scatter(ReaVec& mode, const double* x) const
  {
    for (int32_t a = 1; a <= n; ++a)
      mode[perm[a] - 1] = a <= nfree ? x[a - 1] : 0.0;
  }
};

}  // namespace

void EigenSubspace(SubspaceStiffness& k, LinearSolver* mass, const ReaVec& lumped, ReaVec& frequencies, ReaVec* modes,
                   int32_t p, std::FILE* info)
{
  const int32_t requested = p;
  int32_t q = SubspaceSize(p);
  const int32_t firstQ = q;
  const FreeDegrees free(k);
  const std::vector<int32_t>& perm = free.perm;
  const int32_t nfree = free.nfree;

  std::vector<double> masses(static_cast<std::size_t>(nfree) + 1, 0.0);
  std::vector<double> W(static_cast<std::size_t>(nfree) + 1, 0.0);
  int32_t massDegrees = 0;
  for (int32_t a = 1; a <= nfree; ++a) {
    const int32_t u = perm[a];
    const double mu = mass ? mass->GivePosition(u, u) : lumped[u - 1];
    if (mu > 0.0) {
      masses[a] = mu;
      W[a] = mu / k.StoredDiagonal(u);
      ++massDegrees;
    }
  }
  if (q > massDegrees) {
    while (p > 0 && SubspaceSize(p) > massDegrees)
      --p;
    if (massDegrees == 0)
      FatalMessage(NoMassMessage);
    if (p == 0)
      FatalMessage("The number of Mass degrees of freedom is very low");
    Progress(info, "\n  The amount of Eigenvalues that can be calculated are= %i ....", p);
    q = SubspaceSize(p);
  }
  Basis R(q, nfree);
  std::copy(masses.begin() + 1, masses.end(), R(1));
  R.Start(W, firstQ);
  if (!k.Factorised() && k.Factorise(info) != 0)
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
  std::vector<bool> found(static_cast<std::size_t>(p) + 1, false);
  for (int32_t pass = 1;; ++pass) {
    Progress(info, "  Iteration Number= %i ....\n", pass);
    // K^-1 of all vectors at once; AR pairs the old vectors with the new.
    T = R.Values();
    free.Solve(k, T.data(), q, block);
    Project(AR, R, T.data(), q, nfree);
    R.Values().swap(T);
    // M of all vectors at once; BR pairs them with their products.
    free.MassTimes(T.data(), mass, lumped, R.Values().data(), q, block, product);
    Project(BR, R, T.data(), q, nfree);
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
    if (pass > 1 && BoundsConverged(VEC, eigen, p, found)) {
      Progress(info, "\n  Convergence reached for RTOL= %lf \n", SubspaceTolerance);
      finalPass = true;
    } else if (pass >= SubspacePasses) {
      Progress(info, "%s", "\n *** No convergence in maximum number of iterations **** \n");
      finalPass = true;
    }
  }

  for (int32_t m = 1; m <= p; ++m) {
    frequencies[m - 1] = std::sqrt(eigen[m]);
    free.Scatter(modes[m - 1], R(m));
    if (!found[static_cast<std::size_t>(m)])
      ReportMode(m, frequencies[m - 1] / (2.0 * M_PI));
  }
  SetModesLeftOut(frequencies, p, requested);
}

void SetModesLeftOut(ReaVec& frequencies, int32_t found, int32_t requested)
{
  if (found >= requested)
    return;
  for (int32_t m = found + 1; m <= requested; ++m)
    frequencies[m - 1] = 0.0;
  WarningStream() << "Only " << found << " of " << requested
                  << " eigenvalues could be calculated; the frequencies of the others are set to 0\n";
  TheMessages().FlushWarning();
}

}  // namespace strakon
