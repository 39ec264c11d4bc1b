/*
 * Solves A x = b by iteration, with count and the tolerances serving as both input and result. CG,
 * BiCG, BiCGSTAB and CGS hand their steps to the krylov functions together with a Frame, which
 * measures the start, judges convergence and writes the outcome back through the caller's
 * references. GMRES runs its own restart loop here, building an orthonormal basis and reducing H
 * to a triangle with Givens rotations as the columns arrive. Gauss-Seidel and Jacobi share one
 * loop that sweeps and then recomputes the residual.
 */
#include "ground/linalg/gen_solvers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>

#include "ground/base/alloc.h"
#include "ground/base/error.h"
#include "ground/linalg/krylov.h"
#include "ground/linalg/preconditioner.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

namespace {

using krylov::Copy;
using krylov::Dot;

double* Work(int n)
{
  return static_cast<double*>(Alloc(sizeof(double) * static_cast<std::size_t>(n)));
}

double Norm(const double* a, int n)
{
  return std::sqrt(Dot(a, a, n));
}

// r := b - A x
void Residual(const SparseMatrix& A, const double* x, const double* b, double* r, int n)
{
  // The copy must come first, since the product is subtracted from what r already holds.
  Copy(b, r, n);
  A.MultiplySubtractFrom(x, r);
}

// Frame consults the method for two differences in bookkeeping: how a zero scale is treated, and
// whether a breakdown records its step in count.
enum class Method { CG, BiCG, BiCGSTAB, CGS };

// Convergence frame of the Krylov methods: the residual norm over ||b|| (with
// weights, the weighted correction over the sum of the weights) within tol
// and the largest correction over the largest x within tol2; count returns
// the steps and the tolerances the measures reached. Work vectors come from
// the memory pool, which the caller rewinds.
class Frame {
 public:
  // Running sums and maxima over the entries of one step. Add takes one entry, and Merge joins two
  // partial results, adding the sums and keeping the larger maxima, so a step may be measured in
  // pieces.
  struct Measures {
    const double* weights;
    double maxDx = 0.0, maxX = 0.0, weighted = 0.0, rr = 0.0;
    // With weights the measure is the weighted correction, without them
    // the residual: only the one the test reads is summed.
    void Add(int k, double dx, double xk, double rk)
    {
      if (std::fabs(dx) > maxDx)
        maxDx = std::fabs(dx);
      if (std::fabs(xk) > maxX)
        maxX = std::fabs(xk);
      if (weights)
        weighted += weights[k] * dx * dx;
      else
        rr += rk * rk;
    }
    void Merge(const Measures& other)
    {
      rr += other.rr;
      weighted += other.weighted;
      maxDx = std::max(maxDx, other.maxDx);
      maxX = std::max(maxX, other.maxX);
    }
  };

  Frame(Method method, int n, const double* b, const double* weights, int& count, double& tol, double& tol2)
      : method_(method),
        n_(n),
        weights_(weights),
        limit_(count),
        tolerance_(tol),
        tolerance2_(tol2),
        count_(count),
        tol_(tol),
        tol2_(tol2)
  {
    // The limit and tolerances were copied above because count, tol and tol2 are overwritten with
    // results later. With four weights of 0.25 the scale is 1, and a correction of 4 in each entry
    // measures sqrt(4 * 0.25 * 16) / 1 = 4.
    if (weights) {
      for (int i = 0; i < n; ++i)
        scale_ += weights[i];
    } else {
      scale_ = Norm(b, n);
    }
    // CG keeps a zero measure of a zero b.
    if (scale_ == 0.0 && method != Method::CG)
      scale_ = 1.0;
  }

  template <std::size_t K>
  void Allocate(int n, double* (&w)[K]) const
  {
    for (double*& v : w)
      v = Work(n);
  }
  // A zero residual solves at once; a limit below one returns it measured.
  SolveEnd Start(const SparseMatrix& A, const double* x, const double* b, double* r)
  {
    // r holds b - A x on return, so the iteration can start from it. An empty result means that
    // iterating should go on.
    Residual(A, x, b, r, n_);
    const double r0 = Norm(r, n_);
    // This bound is absolute, not relative to the scale, and it is tested before the limit, so an
    // exact starting guess converges even with a limit of 0.
    if (r0 < 1e-14) {
      tol_ = tol2_ = 0.0;
      count_ = 0;
      return SolveResult::Converged;
    }
    if (limit_ < 1) {
      tol_ = r0 / scale_;
      return SolveResult::LimitPassed;
    }
    return std::nullopt;
  }
  int Limit() const { return limit_; }
  Measures Measure() const { return Measures{weights_}; }
  SolveEnd Converged(int i, const Measures& m)
  {
    // Both measures are kept in members even when the test fails, so that Finish can report the
    // last step if the limit runs out.
    res_ = (weights_ ? std::sqrt(m.weighted) : std::sqrt(m.rr)) / scale_;
    // Adding a positive tolerance keeps the divisor from vanishing while x is still zero.
    ratio_ = m.maxDx / (m.maxX + tolerance_);
    // A measure of exactly zero is enough whatever the correction ratio. With maxDx = maxX = 1 and
    // a tolerance of 1e-10 the ratio is about 0.9999999999, far above a tol2 of 1e-8, yet the step
    // converges if the residual is zero.
    if (!(res_ == 0.0 || (res_ <= tolerance_ && ratio_ <= tolerance2_)))
      return std::nullopt;
    count_ = i;
    return Finish(SolveResult::Converged);
  }
  // Measured as the residual whatever the weights; count takes the step.
  SolveEnd HalfStep(int i, double norm)
  {
    const double measure = norm / scale_;
    if (!(measure < tolerance_))
      return std::nullopt;
    // Unlike Finish, this exit leaves tol2 at the caller's input value, since no correction ratio
    // belongs to a half step.
    tol_ = measure;
    count_ = i;
    return SolveResult::Converged;
  }
  // A breakdown unless the residual itself has vanished, which the correction
  // measure of a weighted solve may not see. CG and BiCG count the step.
  SolveResult Breakdown(int i, const double* r)
  {
    if (method_ == Method::BiCG || method_ == Method::CG)
      count_ = i;
    // The vanishing test uses the squared norm of r and no scale, whereas the tol that Stop
    // reports is scaled.
    return Stop(Dot(r, r, n_) < krylov::kVanishedSquared ? SolveResult::Converged : SolveResult::Breakdown, r);
  }
  // The step number is ignored, so count keeps the limit that was passed in.
  SolveResult ZeroOmega(int, const double* r) { return Stop(SolveResult::ZeroOmega, r); }
  // The default result suits a loop that has used up its steps; count then still equals the limit.
  // Converged sets count before coming here.
  SolveResult Finish(SolveResult result = SolveResult::LimitPassed)
  {
    tol_ = res_;
    tol2_ = ratio_;
    return result;
  }

 private:
  // An early stop: tol takes the scaled residual norm.
  SolveResult Stop(SolveResult result, const double* r)
  {
    tol_ = Norm(r, n_) / scale_;
    return result;
  }

  Method method_;
  int n_;
  const double* weights_;
  int limit_;
  double tolerance_;
  double tolerance2_;
  // These references alias the caller's arguments, which must outlive the frame.
  int& count_;
  double& tol_;
  double& tol2_;
  double scale_ = 0.0;
  double res_ = 0.0;
  double ratio_ = 0.0;
};

}  // namespace

hmatrix::hmatrix(int columns) : columns_(columns)
{
  if (columns <= 0) {
    std::ostringstream text;
    text << "Can't create a hmatrix of " << columns << " columns";
    FatalError(text.str());
  }
  // The subdiagonal of column i shares its slot with H(0, i + 1), so the last column needs one
  // value beyond the triangle. For 3 columns the triangle fills slots 0 to 5 and H(3, 2) lands in
  // slot 6, which makes 7 values.
  values_.assign(static_cast<std::size_t>(columns) * (columns + 1) / 2 + 1, 0.0);
}

SolveResult SolveCG(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, int& count, double& tol,
                    double& tol2, const double* weights)
{
  const int n = A.Dimension();
  Frame frame(Method::CG, n, b, weights, count, tol, tol2);
  double* w[4];
  frame.Allocate(n, w);
  double *r = w[0], *z = w[1], *p = w[2], *q = w[3];
  // An engaged result ends the solve whatever its value, LimitPassed included. Otherwise r already
  // holds the starting residual that CGSteps continues from.
  if (const SolveEnd result = frame.Start(A, x, b, r))
    return *result;
  return krylov::CGSteps(A, x, M, frame, r, z, p, q, false);
}

SolveResult SolveBiCG(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, int& count,
                      double& tol, double& tol2, const double* weights)
{
  Frame frame(Method::BiCG, A.Dimension(), b, weights, count, tol, tol2);
  return krylov::BiCG(A, x, b, M, frame);
}

SolveResult SolveBiCGSTAB(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, int& count,
                          double& tol, double& tol2, const double* weights)
{
  Frame frame(Method::BiCGSTAB, A.Dimension(), b, weights, count, tol, tol2);
  return krylov::BiCGSTAB(A, x, b, M, frame);
}

SolveResult SolveCGS(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, int& count,
                     double& tol, double& tol2, const double* weights)
{
  Frame frame(Method::CGS, A.Dimension(), b, weights, count, tol, tol2);
  return krylov::CGS(A, x, b, M, frame);
}

void GivensMake(double dx, double dy, double& c, double& s)
{
  if (dy == 0.0) {
    c = 1.0;
    // Nothing needs rotating, and dx keeps its sign.
    s = 0.0;
  } else if (std::fabs(dx) >= std::fabs(dy)) {
    // Dividing by the larger magnitude keeps |t| at most 1, so its square cannot overflow. For (4,
    // 3), t = 0.75, c = 1 / 1.25 = 0.8 and s = 0.6.
    const double t = dy / dx;
    c = 1.0 / std::sqrt(1.0 + t * t);
    s = t * c;
  } else {
    const double t = dx / dy;
    s = 1.0 / std::sqrt(1.0 + t * t);
    c = t * s;
  }
}

void GivensApply(double& dx, double& dy, double c, double s)
{
  // The new dx waits in a local because the next line still needs the old one. With c = 0.6 and s
  // = 0.8 the pair (3, 4) becomes (5, 0).
  const double x = c * dx + s * dy;
  dy = -s * dx + c * dy;
  dx = x;
}

namespace {

// x += sum y_i v_i with y from back substitution on H(0..k, 0..k).
void GMRESUpdate(double* x, int k, hmatrix& H, const double* s, double* y, double* const* v, int n)
{
  for (int i = 0; i <= k; ++i)
    y[i] = s[i];
  // By now the rotations have made H upper triangular, so the unknowns come out from the last to
  // the first and the subdiagonal slots are not read.
  for (int i = k; i >= 0; --i) {
    for (int l = i + 1; l <= k; ++l)
      y[i] -= H(i, l) * y[l];
    y[i] /= H(i, i);
  }
  for (int i = 0; i <= k; ++i) {
    const double yi = y[i];
    const double* vi = v[i];
    for (int j = 0; j < n; ++j)
      x[j] += yi * vi[j];
  }
}

// r := M^-1 (b - A x), with w as scratch.
void PreconditionedResidual(const SparseMatrix& A, const Preconditioner& M, const double* x, const double* b, double* w,
                            double* r, int n)
{
  Residual(A, x, b, w, n);
  M.Solve(w, r);
}

// Stationary iteration: sweeps until the residual scaled by scale passes tol,
// count + 1 sweeps at most; r is scratch.
template <class Sweep>
SolveResult Sweeps(const SparseMatrix& A, double* x, const double* b, double* r, double scale, int& count, double& tol,
                   Sweep sweep)
{
  const int n = A.Dimension();
  double res = 0.0;
  // count changes just before the return inside the loop, so the bound stays fixed while sweeping.
  // If the sweeps run out, count keeps its input value and tol takes the last measure.
  for (int i = 1; i <= count + 1; ++i) {
    sweep();
    Residual(A, x, b, r, n);
    res = Norm(r, n) / scale;
    if (res <= tol) {
      tol = res;
      count = i;
      return SolveResult::Converged;
    }
  }
  tol = res;
  return SolveResult::Converged;
}

}  // namespace

SolveResult SolveGMRES(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, hmatrix& H, int m,
                       int& count, double& tol)
{
  const int n = A.Dimension();
  if (n < m)
    FatalError("Invalid m dimension in GMRES.");
  double* r = Work(n);
  double* w = Work(n);
  double* s = Work(m + 1);
  double* cs = Work(m + 1);
  double* sn = Work(m + 1);
  double* y = Work(n > m + 1 ? n : m + 1);
  double** v = static_cast<double**>(Alloc(sizeof(double*) * static_cast<std::size_t>(m + 1)));
  for (int k = 0; k <= m; ++k)
    v[k] = Work(n);

  // Convergence is judged on the preconditioned residual, so the scale is the norm of M^-1 b
  // rather than of b.
  M.Solve(b, w);
  double scale = Norm(w, n);
  if (scale == 0.0)
    scale = 1.0;
  PreconditionedResidual(A, M, x, b, w, r, n);
  double beta = Norm(r, n);
  if (beta < 1e-14) {
    tol = 0.0;
    count = 0;
    return SolveResult::Converged;
  }
  // j numbers the steps across restarts, while i below counts the columns of the current cycle.
  int j = 1;
  if (count < 1) {
    tol = beta;
    return SolveResult::LimitPassed;
  }
  for (;;) {
    for (int k = 0; k < n; ++k)
      v[0][k] = r[k] / beta;
    // The least-squares right-hand side starts as beta times the first unit vector, because the
    // first basis vector is the normalised residual.
    for (int k = 0; k <= m; ++k)
      s[k] = 0.0;
    s[0] = beta;
    int i = 0;
    for (; i < m && j <= count; ++i, ++j) {
      A.Multiply(v[i], r);
      M.Solve(r, w);
      // Each projection is taken from the w that the previous ones have already reduced, which
      // holds orthogonality better than projecting the original vector. Writing H(0, i) reuses the
      // slot of H(i, i - 1), whose rotation is finished by then.
      for (int k = 0; k <= i; ++k) {
        const double h = Dot(w, v[k], n);
        H(k, i) = h;
        const double* vk = v[k];
        for (int l = 0; l < n; ++l)
          w[l] -= h * vk[l];
      }
      const double h = Norm(w, n);
      H(i + 1, i) = h;
      for (int l = 0; l < n; ++l)
        v[i + 1][l] = w[l] / h;
      // The new column must first pass through the earlier rotations in their original order; only
      // then can a new rotation clear its subdiagonal entry.
      for (int k = 0; k < i; ++k)
        GivensApply(H(k, i), H(k + 1, i), cs[k], sn[k]);
      GivensMake(H(i, i), H(i + 1, i), cs[i], sn[i]);
      GivensApply(H(i, i), H(i + 1, i), cs[i], sn[i]);
      GivensApply(s[i], s[i + 1], cs[i], sn[i]);
      // After the rotation |s[i + 1]| is the norm of the preconditioned residual for the best x in
      // the current basis, so convergence can be tested without forming x.
      const double ratio = std::fabs(s[i + 1]) / scale;
      if (ratio < tol) {
        GMRESUpdate(x, i, H, s, y, v, n);
        tol = ratio;
        count = j;
        return SolveResult::Converged;
      }
    }
    // The loop has advanced i past the last finished column, hence i - 1. The residual is then
    // recomputed from x itself and starts the next cycle.
    GMRESUpdate(x, i - 1, H, s, y, v, n);
    PreconditionedResidual(A, M, x, b, w, r, n);
    beta = Norm(r, n);
    const double ratio = beta / scale;
    if (ratio < tol) {
      tol = ratio;
      count = j;
      return SolveResult::Converged;
    }
    if (j > count) {
      tol = ratio;
      return SolveResult::LimitPassed;
    }
  }
}

SolveResult SolveGaussSeidel(const SparseMatrix& A, double* x, const double* b, const Preconditioner&, int& count,
                             double& tol)
{
  const int n = A.Dimension();
  const double scale = Norm(b, n);
  if (count < 0) {
    tol = scale;
    return SolveResult::Converged;
  }
  // A forward sweep followed by a backward one counts as a single sweep.
  return Sweeps(A, x, b, Work(n), scale, count, tol, [&] {
    A.GaussSeidelForward(x, b);
    A.GaussSeidelBackward(x, b);
  });
}

SolveResult SolveJacobi(const SparseMatrix& A, double* x, const double* b, const Preconditioner&, int& count,
                        double& tol)
{
  const int n = A.Dimension();
  double* d = Work(n);
  double* t = Work(n);
  const double* values = A.StoredValues();
  for (int k = 0; k < n; ++k) {
    const int p = A.DiagonalPosition(k);
    d[k] = p < 0 ? 0.0 : values[p];
  }
  return Sweeps(A, x, b, t, Norm(b, n), count, tol, [&] {
    // The product is formed from the old x before any entry changes, which is what separates
    // Jacobi from Gauss-Seidel. t can also serve Sweeps as its residual vector, because the two
    // uses follow one another.
    A.OffDiagonalMultiply(x, t);
    for (int k = 0; k < n; ++k)
      x[k] = (b[k] - t[k]) / d[k];
  });
}

}  // namespace fluvane
