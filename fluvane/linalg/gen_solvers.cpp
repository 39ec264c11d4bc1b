/*
 * Solves A x = b by iteration, with four preconditioned Krylov methods, restarted GMRES and two
 * stationary sweeps. The Krylov solvers with two tolerances share Frame, which forms the first
 * residual, decides whether to iterate at all, and after an update of x and r measures
 * convergence. In every solver x is both starting guess and solution, while count and tol carry
 * limits in and achieved values out, so a caller must set them again before the next call. Result
 * 0 means solved, 1 limit reached, 2 a vanished rho and 3 a vanished omega; the stationary sweeps
 * return 0 even at their limit, so there tol must be read.
 */
#include "fluvane/linalg/gen_solvers.h"

#include <cmath>
#include <sstream>

#include "fluvane/base/alloc.h"
#include "fluvane/base/error.h"
#include "fluvane/linalg/preconditioner.h"
#include "fluvane/linalg/sparsematrix.h"

namespace fluvane {

namespace {

// No solver here gives this memory back; the tests call AllocInit before solving and AllocReset
// afterwards.
double* Work(int n)
{
  return static_cast<double*>(Alloc(sizeof(double) * static_cast<std::size_t>(n)));
}

double Dot(const double* a, const double* b, int n)
{
  double s = 0.0;
  for (int i = 0; i < n; ++i)
    s += a[i] * b[i];
  return s;
}

double Norm(const double* a, int n)
{
  return std::sqrt(Dot(a, a, n));
}

void Copy(const double* a, double* b, int n)
{
  for (int i = 0; i < n; ++i)
    b[i] = a[i];
}

// r := b - A x
void Residual(const SparseMatrix& A, const double* x, const double* b, double* r, int n)
{
  // r must hold b first, because the product is then subtracted from it in place.
  Copy(b, r, n);
  A.MultiplySubtractFrom(x, r);
}

// Convergence measures shared by the Krylov methods.
class Frame {
 public:
  // The scale is the sum of the weights, or the norm of b without weights: b = (5, 5, 5, 5) gives
  // 10. The limits are copied, so later writes to the caller's tol and tol2 do not move them.
  Frame(int n, const double* b, const double* weights, double tol, double tol2, bool keepZeroScale)
      : n_(n), weights_(weights), tol_(tol), tol2_(tol2)
  {
    if (weights) {
      for (int i = 0; i < n; ++i)
        scale_ += weights[i];
    } else {
      scale_ = Norm(b, n);
    }
    if (scale_ == 0.0 && !keepZeroScale)
      scale_ = 1.0;
  }
  double Scale() const { return scale_; }
  double Tolerance() const { return tol_; }

  // r := b - A x. Returns the result when the start already ends the solve (a
  // zero residual, or no iteration allowed), else -1.
  int Start(const SparseMatrix& A, const double* x, const double* b, double* r, int& count, double& tol,
            double& tol2) const
  {
    Residual(A, x, b, r, n_);
    const double r0 = Norm(r, n_);
    // This bound is absolute, not relative to the scale, and is tested before count, so a start
    // that already solves the system returns 0 even when no iteration is allowed.
    if (r0 < 1e-14) {
      tol = tol2 = 0.0;
      count = 0;
      return 0;
    }
    if (count < 1) {
      tol = r0 / scale_;
      return 1;
    }
    return -1;
  }
  // Early stop inside the loop: the measure is the scaled residual norm.
  int Stop(int result, const double* r, double& tol) const
  {
    // Recomputed from r because res_ may hold the weighted correction instead. Unlike Finish, this
    // leaves tol2 as the caller passed it.
    tol = Norm(r, n_) / scale_;
    return result;
  }
  // A vanishing rho: a breakdown (result) unless the residual itself has
  // vanished, which the correction measure of a weighted solve may not see.
  int Breakdown(int result, const double* r, double& tol) const
  {
    const int end = Norm(r, n_) < 1e-14 ? 0 : result;
    Stop(end, r, tol);
    return end;
  }

  // x += alpha p + omega q (q may be null) and r := s - delta t (r -= delta t
  // when s is null); one pass that also gathers the correction measures and
  // the residual norm.
  void Update(double* x, double alpha, const double* p, double omega, const double* q, double* r, const double* s,
              double delta, const double* t)
  {
    // All measures are gathered in the loop that changes x and r, which saves separate passes over
    // the vectors for the norms.
    double maxDx = 0.0, maxX = 0.0, weighted = 0.0, rr = 0.0;
    for (int i = 0; i < n_; ++i) {
      const double dx = q ? alpha * p[i] + omega * q[i] : alpha * p[i];
      x[i] += dx;
      const double ri = (s ? s[i] : r[i]) - delta * t[i];
      r[i] = ri;
      rr += ri * ri;
      if (std::fabs(dx) > maxDx)
        maxDx = std::fabs(dx);
      if (std::fabs(x[i]) > maxX)
        maxX = std::fabs(x[i]);
      if (weights_)
        weighted += weights_[i] * dx * dx;
    }
    // With weights the measure is the size of the step in x, so rr goes unused and a large last
    // step counts as not converged even if it landed on the solution.
    res_ = (weights_ ? std::sqrt(weighted) : std::sqrt(rr)) / scale_;
    // Largest change against largest entry of x: a change of 0.001 with entries up to 2 gives
    // about 0.0005. A positive tol_ keeps the divisor above zero while x is still all zero.
    ratio_ = maxDx / (maxX + tol_);
  }
  // A measure of exactly zero is accepted without the ratio test. One exact step from x = 0 has a
  // ratio near 1, which would otherwise fail tol2.
  bool Converged() const { return res_ == 0.0 || (res_ <= tol_ && ratio_ <= tol2_); }
  int Finish(int result, int i, int& count, double& tol, double& tol2) const
  {
    tol = res_;
    tol2 = ratio_;
    // count changes only on success; after result 1 it still holds the caller's limit.
    if (result == 0)
      count = i;
    return result;
  }

 private:
  int n_;
  const double* weights_;
  double tol_;
  double tol2_;
  // Must start at zero, since the constructor adds the weights onto it.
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
  // Packed size: 5 columns get 16 values, 15 for the upper triangle and one more. That is too few
  // for a lasting subdiagonal entry per column; GMRES needs such an entry only until its column
  // has been rotated. The cast comes first so that the product is not formed in int.
  values_.assign(static_cast<std::size_t>(columns) * (columns + 1) / 2 + 1, 0.0);
}

// Conjugate gradients, which rely on A and M being symmetric positive definite. The residual is
// carried along by recurrence from q = A p, so a pass costs one matrix product and one
// preconditioner solve.
int SolveCG(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, int& count, double& tol,
            double& tol2, const double* weights)
{
  const int n = A.Dimension();
  double* r = Work(n);
  double* z = Work(n);
  double* p = Work(n);
  double* q = Work(n);
  Frame frame(n, b, weights, tol, tol2, true);
  if (const int result = frame.Start(A, x, b, r, count, tol, tol2); result >= 0)
    return result;
  double rhoPrev = 0.0;
  for (int i = 1; i <= count; ++i) {
    M.Solve(r, z);
    const double rho = Dot(r, z, n);
    // The first pass has no earlier direction or rho to build beta from, so the preconditioned
    // residual itself becomes the direction.
    if (i == 1) {
      Copy(z, p, n);
    } else {
      const double beta = rho / rhoPrev;
      for (int k = 0; k < n; ++k)
        p[k] = z[k] + beta * p[k];
    }
    A.Multiply(p, q);
    const double alpha = rho / Dot(p, q, n);
    frame.Update(x, alpha, p, 0.0, nullptr, r, nullptr, alpha, q);
    if (frame.Converged())
      return frame.Finish(0, i, count, tol, tol2);
    rhoPrev = rho;
  }
  return frame.Finish(1, count, count, tol, tol2);
}

// Runs a second, shadow recurrence (rt, zt, pt, qt) on the transposed system beside the real one,
// which replaces the symmetry CG needs. This is why M must offer TransSolve and A TransMultiply.
int SolveBiCG(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, int& count, double& tol,
              double& tol2, const double* weights)
{
  const int n = A.Dimension();
  double* r = Work(n);
  double* rt = Work(n);
  double* z = Work(n);
  double* zt = Work(n);
  double* p = Work(n);
  double* pt = Work(n);
  double* q = Work(n);
  double* qt = Work(n);
  Frame frame(n, b, weights, tol, tol2, false);
  if (const int result = frame.Start(A, x, b, r, count, tol, tol2); result >= 0)
    return result;
  Copy(r, rt, n);
  double rhoPrev = 0.0;
  for (int i = 1; i <= count; ++i) {
    M.Solve(r, z);
    M.TransSolve(rt, zt);
    const double rho = Dot(z, rt, n);
    // With rho zero, alpha would be zero and the next beta would divide by it, so the solve ends
    // here.
    if (rho == 0.0) {
      count = i;
      return frame.Breakdown(2, r, tol);
    }
    if (i == 1) {
      Copy(z, p, n);
      Copy(zt, pt, n);
    } else {
      const double beta = rho / rhoPrev;
      for (int k = 0; k < n; ++k) {
        p[k] = z[k] + beta * p[k];
        pt[k] = zt[k] + beta * pt[k];
      }
    }
    A.Multiply(p, q);
    A.TransMultiply(pt, qt);
    const double alpha = rho / Dot(pt, q, n);
    frame.Update(x, alpha, p, 0.0, nullptr, r, nullptr, alpha, q);
    // Update handles only x and r, so the shadow residual is advanced here, with the same alpha.
    for (int k = 0; k < n; ++k)
      rt[k] -= alpha * qt[k];
    if (frame.Converged())
      return frame.Finish(0, i, count, tol, tol2);
    rhoPrev = rho;
  }
  return frame.Finish(1, count, count, tol, tol2);
}

// Each pass takes two half steps: alpha along ph, then omega along sh, chosen to minimise the norm
// of s - omega t. No transposed products are needed.
int SolveBiCGSTAB(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, int& count, double& tol,
                  double& tol2, const double* weights)
{
  const int n = A.Dimension();
  double* r = Work(n);
  double* rt = Work(n);
  double* p = Work(n);
  double* ph = Work(n);
  double* v = Work(n);
  double* s = Work(n);
  double* sh = Work(n);
  double* t = Work(n);
  Frame frame(n, b, weights, tol, tol2, false);
  if (const int result = frame.Start(A, x, b, r, count, tol, tol2); result >= 0)
    return result;
  Copy(r, rt, n);
  // Kept outside the loop because the next beta needs the alpha and omega of the pass before, as
  // the direction update needs its v.
  double rhoPrev = 0.0, alpha = 0.0, omega = 0.0;
  for (int i = 1; i <= count; ++i) {
    const double rho = Dot(rt, r, n);
    if (rho == 0.0)
      return frame.Breakdown(2, r, tol);
    if (i == 1) {
      Copy(r, p, n);
    } else {
      const double beta = (rho / rhoPrev) * (alpha / omega);
      for (int k = 0; k < n; ++k)
        p[k] = r[k] + beta * (p[k] - omega * v[k]);
    }
    M.Solve(p, ph);
    A.Multiply(ph, v);
    alpha = rho / Dot(rt, v, n);
    double ss = 0.0;
    for (int k = 0; k < n; ++k) {
      s[k] = r[k] - alpha * v[k];
      ss += s[k] * s[k];
    }
    const double sNorm = std::sqrt(ss) / frame.Scale();
    // s is the residual after the first half step. If it is already small, only that half is added
    // to x, since t would be near zero too and omega close to 0/0. This test uses the residual
    // even in a weighted solve, and leaves count and tol2 untouched.
    if (sNorm < frame.Tolerance()) {
      for (int k = 0; k < n; ++k)
        x[k] += alpha * ph[k];
      tol = sNorm;
      return 0;
    }
    M.Solve(s, sh);
    A.Multiply(sh, t);
    omega = Dot(t, s, n) / Dot(t, t, n);
    // x still lacks both half steps, so they are added together, and r follows from s rather than
    // from the old r.
    frame.Update(x, alpha, ph, omega, sh, r, s, omega, t);
    if (frame.Converged())
      return frame.Finish(0, i, count, tol, tol2);
    // The next beta would divide by omega. Convergence is tested first, so a solved system is not
    // reported as a breakdown.
    if (omega == 0.0)
      return frame.Stop(3, r, tol);
    rhoPrev = rho;
  }
  return frame.Finish(1, count, count, tol, tol2);
}

// Applies the BiCG step twice through two products with A, avoiding the transpose; rt stays fixed
// at the first residual.
int SolveCGS(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, int& count, double& tol,
             double& tol2, const double* weights)
{
  const int n = A.Dimension();
  double* r = Work(n);
  double* rt = Work(n);
  double* u = Work(n);
  double* p = Work(n);
  double* q = Work(n);
  double* ph = Work(n);
  double* vh = Work(n);
  double* uh = Work(n);
  double* qh = Work(n);
  double* uq = Work(n);
  Frame frame(n, b, weights, tol, tol2, false);
  if (const int result = frame.Start(A, x, b, r, count, tol, tol2); result >= 0)
    return result;
  Copy(r, rt, n);
  double rhoPrev = 0.0;
  for (int i = 1; i <= count; ++i) {
    const double rho = Dot(rt, r, n);
    if (rho == 0.0)
      return frame.Breakdown(2, r, tol);
    if (i == 1) {
      Copy(r, u, n);
      Copy(u, p, n);
    } else {
      const double beta = rho / rhoPrev;
      // u must be formed before p, which uses the new u together with the q and p of the pass
      // before.
      for (int k = 0; k < n; ++k) {
        u[k] = r[k] + beta * q[k];
        p[k] = u[k] + beta * (q[k] + beta * p[k]);
      }
    }
    M.Solve(p, ph);
    A.Multiply(ph, vh);
    const double alpha = rho / Dot(rt, vh, n);
    for (int k = 0; k < n; ++k) {
      // The step in x follows the preconditioned sum u + q, so both are combined here to need only
      // one further solve and product.
      q[k] = u[k] - alpha * vh[k];
      uq[k] = u[k] + q[k];
    }
    M.Solve(uq, uh);
    A.Multiply(uh, qh);
    frame.Update(x, alpha, uh, 0.0, nullptr, r, nullptr, alpha, qh);
    if (frame.Converged())
      return frame.Finish(0, i, count, tol, tol2);
    rhoPrev = rho;
  }
  return frame.Finish(1, count, count, tol, tol2);
}

// Finds c and s so that GivensApply turns (dx, dy) into (±length, 0). Dividing the smaller by the
// larger keeps |t| at most 1, so its square cannot overflow. For (3, 4), t = 0.75, s = 1 / 1.25 =
// 0.8 and c = 0.6. A zero dy gives the identity, which also covers dx = 0.
void GivensMake(double dx, double dy, double& c, double& s)
{
  if (dy == 0.0) {
    c = 1.0;
    s = 0.0;
  } else if (std::fabs(dx) >= std::fabs(dy)) {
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
  // Held in a temporary because the new dy still needs the old dx.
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
  // Runs from the last row up, since row i needs the y values after it. Working in y leaves s
  // unchanged.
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
int Sweeps(const SparseMatrix& A, double* x, const double* b, double* r, double scale, int& count, double& tol,
           Sweep sweep)
{
  const int n = A.Dimension();
  double res = 0.0;
  // One sweep beyond count, so a limit of 0 still sweeps once and a converged count may exceed the
  // limit by one.
  for (int i = 1; i <= count + 1; ++i) {
    sweep();
    Residual(A, x, b, r, n);
    res = Norm(r, n) / scale;
    if (res <= tol) {
      tol = res;
      count = i;
      return 0;
    }
  }
  tol = res;
  return 0;
}

}  // namespace

// Left-preconditioned GMRES with restarts after m steps. Residual and scale are both taken after
// M, so tol measures the preconditioned residual. j counts steps over all cycles, i the column
// within the current one.
int SolveGMRES(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, hmatrix& H, int m,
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
  // One vector more than m, because step i writes v[i + 1].
  double** v = static_cast<double**>(Alloc(sizeof(double*) * static_cast<std::size_t>(m + 1)));
  for (int k = 0; k <= m; ++k)
    v[k] = Work(n);

  M.Solve(b, w);
  double scale = Norm(w, n);
  if (scale == 0.0)
    scale = 1.0;
  PreconditionedResidual(A, M, x, b, w, r, n);
  double beta = Norm(r, n);
  if (beta < 1e-14) {
    tol = 0.0;
    count = 0;
    return 0;
  }
  int j = 1;
  if (count < 1) {
    tol = beta;
    return 1;
  }
  for (;;) {
    for (int k = 0; k < n; ++k)
      v[0][k] = r[k] / beta;
    for (int k = 0; k <= m; ++k)
      s[k] = 0.0;
    // The small least-squares problem starts with beta in its first entry, as v[0] is the residual
    // divided by beta.
    s[0] = beta;
    int i = 0;
    for (; i < m && j <= count; ++i, ++j) {
      A.Multiply(v[i], r);
      M.Solve(r, w);
      // w is reduced by each basis vector before the next product is taken, which loses less
      // orthogonality than computing all products from the first w.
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
      // The new column must first pass through the earlier rotations, in their order, before its
      // own rotation can clear the subdiagonal entry.
      for (int k = 0; k < i; ++k)
        GivensApply(H(k, i), H(k + 1, i), cs[k], sn[k]);
      GivensMake(H(i, i), H(i + 1, i), cs[i], sn[i]);
      GivensApply(H(i, i), H(i + 1, i), cs[i], sn[i]);
      // After this |s[i + 1]| is the residual norm of the best x in the current space, so
      // convergence is tested without forming x.
      GivensApply(s[i], s[i + 1], cs[i], sn[i]);
      const double ratio = std::fabs(s[i + 1]) / scale;
      if (ratio < tol) {
        GMRESUpdate(x, i, H, s, y, v, n);
        tol = ratio;
        count = j;
        return 0;
      }
    }
    // The cycle ended at m or at the limit; i is already one past the last finished column. The
    // partial result goes into x, and a freshly computed residual starts the next cycle.
    GMRESUpdate(x, i - 1, H, s, y, v, n);
    PreconditionedResidual(A, M, x, b, w, r, n);
    beta = Norm(r, n);
    const double ratio = beta / scale;
    if (ratio < tol) {
      tol = ratio;
      count = j;
      return 0;
    }
    if (j > count) {
      tol = ratio;
      return 1;
    }
  }
}

// One sweep is a forward pass followed by a backward pass. A negative count leaves x alone and
// only reports the norm of b in tol; the preconditioner is ignored.
int SolveGaussSeidel(const SparseMatrix& A, double* x, const double* b, const Preconditioner&, int& count, double& tol)
{
  const int n = A.Dimension();
  const double scale = Norm(b, n);
  if (count < 0) {
    tol = scale;
    return 0;
  }
  return Sweeps(A, x, b, Work(n), scale, count, tol, [&] {
    A.GaussSeidelForward(x, b);
    A.GaussSeidelBackward(x, b);
  });
}

int SolveJacobi(const SparseMatrix& A, double* x, const double* b, const Preconditioner&, int& count, double& tol)
{
  const int n = A.Dimension();
  double* d = Work(n);
  double* t = Work(n);
  const double* values = A.StoredValues();
  for (int k = 0; k < n; ++k) {
    const int p = A.DiagonalPosition(k);
    d[k] = p < 0 ? 0.0 : values[p];
  }
  // t serves twice: the sweep fills it with the off-diagonal product, then Sweeps overwrites it
  // with the residual. The product is complete before x changes, so each new entry depends on old
  // values only.
  return Sweeps(A, x, b, t, Norm(b, n), count, tol, [&] {
    A.OffDiagonalMultiply(x, t);
    for (int k = 0; k < n; ++k)
      x[k] = (b[k] - t[k]) / d[k];
  });
}

}  // namespace fluvane
