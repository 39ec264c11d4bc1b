#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "ground/base/threads.h"
#include "ground/linalg/orderedsystem.h"
#include "ground/linalg/preconditioner.h"
#include "ground/linalg/solveresult.h"
#include "ground/linalg/sparsematrix.h"

// BiCG, BiCGSTAB and CGS on A x = b with preconditioner M, from the x given,
// written once for the iterative solvers of fluvane and strakon. What the two
// differ in (the start, the stopping tests, the result codes, what count and
// tol return, where the work vectors come from) belongs to the convergence
// frame, a template parameter so that its calls inline:
//   Allocate(n, w)     points the work vectors w[K] at n doubles each
//   Start(A, x, b, r)  r := b - A x; the SolveEnd: the result when the start
//                      ends the solve, else none
//   Limit()            the iterations allowed
//   Measure()          an accumulator whose Add(k, dx, x_k, r_k) sees every
//                      entry of an update: the correction, the new x and r;
//                      with Merge(other), which takes in the accumulator of
//                      the entries after its own, the update runs by blocks
//   Converged(i, m)    after the update of step i: the SolveEnd
//   HalfStep(i, norm)  BiCGSTAB's ||s|| at step i: the SolveEnd (x then takes
//                      alpha p^ only when it ends the solve)
//   Breakdown(i, r)    rho = 0 at step i: the result
//   ZeroOmega(i, r)    BiCGSTAB's omega = 0 at step i, not converged: the result
//   Finish()           the limit passed: the result
namespace fluvane::krylov {

// Vector work by fixed blocks (ground/base/threads.h): the same sums for
// any number of threads.
inline double DotSpan(const double* a, const double* b, int begin, int end)
{
  double s = 0.0;
  for (int i = begin; i < end; ++i)
    s += a[i] * b[i];
  return s;
}

inline double Dot(const double* a, const double* b, int n)
{
  return SumBlocks(n, [&](int begin, int end) { return DotSpan(a, b, begin, end); });
}

// rho = a . b (as Dot sums it), then next(rho, begin, end) for the blocks
// of [0, n) unless rho = 0, in one start of the team; returns rho.
template <class F>
double DotThen(const double* a, const double* b, int n, F next)
{
  return SumThenForBlocks(
      n, [&](int begin, int end) { return DotSpan(a, b, begin, end); },
      [&](double rho, int begin, int end) {
        if (rho != 0.0)
          next(rho, begin, end);
      });
}

// t.s and t.t in one pass over t, each summed as Dot sums it.
inline std::array<double, 2> DotAndSquare(const double* t, const double* s, int n)
{
  return SumBlocksPair(n, [&](int begin, int end, double* sums) {
    double ts = 0.0, tt = 0.0;
    for (int i = begin; i < end; ++i) {
      ts += t[i] * s[i];
      tt += t[i] * t[i];
    }
    sums[0] = ts;
    sums[1] = tt;
  });
}

inline void Copy(const double* a, double* b, int n)
{
  CopyBlocks(a, b, n);
}

// f(k) for every k < n.
template <class F>
void ForEach(int n, F f)
{
  ForBlocks(n, [&](int begin, int end) {
    for (int k = begin; k < end; ++k)
      f(k);
  });
}

// Work vectors w from the frame, r = w[0] := b - A x and its shadow
// rt = w[1] := r. The frame's result when the start ends the solve.
template <class Frame, std::size_t K>
SolveEnd Begin(const SparseMatrix& A, const double* x, const double* b, Frame& frame, double* (&w)[K])
{
  const int n = A.Dimension();
  frame.Allocate(n, w);
  const SolveEnd result = frame.Start(A, x, b, w[0]);
  if (!result)
    Copy(w[0], w[1], n);
  return result;
}

// q := A p and qt := A^T pt; returns pt . q (as Dot gives it). One pass
// when A keeps its transpose's values.
inline double MultiplyBoth(const SparseMatrix& A, const double* p, double* q, const double* pt, double* qt)
{
  if (const auto* ordered = dynamic_cast<const OrderedMatrix*>(&A))
    return ordered->MultiplyBoth(p, q, pt, qt);
  A.Multiply(p, q);
  A.TransMultiply(pt, qt);
  return Dot(pt, q, A.Dimension());
}

template <class Measures>
concept Mergeable = requires(Measures m, const Measures& o)
{
  m.Merge(o);
};

// One update of step i: entry(k) sets r[k] (and any other recurrence vector)
// and returns the correction of x[k]; the frame measures every entry. The
// frame's result when the step ends the solve.
template <class Frame, class Entry>
SolveEnd Update(Frame& frame, int i, int n, double* x, const double* r, Entry entry)
{
  using Measures = decltype(frame.Measure());
  // The measure is kept local, so that its sums stay in registers: the
  // vectors' stores could alias it where it is kept.
  auto span = [&](Measures& kept, int begin, int end) {
    Measures measure = kept;
    for (int k = begin; k < end; ++k) {
      const double dx = entry(k);
      x[k] += dx;
      measure.Add(k, dx, x[k], r[k]);
    }
    kept = measure;
  };
  auto measure = frame.Measure();
  if constexpr (Mergeable<Measures>) {
    const int blocks = BlockCount(n);
    // The caller's store, handed to the team by address.
    thread_local std::vector<Measures> store;
    store.assign(static_cast<std::size_t>(blocks), frame.Measure());
    Measures* partial = store.data();
    ForBlocks(n, [&](int begin, int end) { span(partial[begin / kBlockLength], begin, end); });
    for (int b = 0; b < blocks; ++b)
      measure.Merge(partial[b]);
  } else {
    span(measure, 0, n);
  }
  return frame.Converged(i, measure);
}

// BiCG's shadow sequence (r~, z~, p~, q~) equals its primal one (r, z, p, q)
// when A = A^T, M^-T = M^-1 and r~ = r at the start (Fletcher 1976): the
// iteration is then preconditioned CG. A prescribed unknown's unit row
// breaks the symmetry of A but not this equality as long as the residual
// vanishes there: z, p and q then vanish there too, and what the shadow
// gains on those rows never reaches the others' values nor a scalar
// product. True when that holds for A, M and the starting residual r.
inline bool ShadowIsPrimal(const SparseMatrix& A, const Preconditioner& M, const double* r)
{
  const auto* ordered = dynamic_cast<const OrderedMatrix*>(&A);
  return ordered && M.SymmetricWithMatrix() && ordered->SymmetricApartFromUnitRows() && ordered->VanishesOnUnitRows(r);
}

// y := A x; returns x . y (as Dot gives it). One pass on the ordered copy.
inline double MultiplyDot(const SparseMatrix& A, const double* x, double* y)
{
  if (const auto* ordered = dynamic_cast<const OrderedMatrix*>(&A))
    return ordered->MultiplyDot(x, y);
  A.Multiply(x, y);
  return Dot(x, y, A.Dimension());
}

// |r|^2 below which a residual has vanished: the frames' breakdown test
// takes such a step as converged.
inline constexpr double kVanishedSquared = 1e-28;

// Preconditioned conjugate gradients from the residual r = b - A x already
// formed, with work vectors z, p, q. BiCG with its shadow taken as its
// primal sequence (ShadowIsPrimal) is this iteration, with BiCG's test of
// rho = 0 (breakdown); CG has no such test.
template <class Frame>
SolveResult CGSteps(const SparseMatrix& A, double* x, const Preconditioner& M, Frame& frame, double* r, double* z,
                    double* p, double* q, bool breakdown)
{
  const int n = A.Dimension();
  const int limit = frame.Limit();
  double rhoPrevious = 0.0;
  for (int i = 1; i <= limit; ++i) {
    M.Solve(r, z);
    // p := z + beta p, beta = rho / rho_previous (p := z at the first step,
    // and where rho = 0).
    const double rho = DotThen(z, r, n, [&](double rhoNow, int begin, int end) {
      if (i == 1) {
        std::copy(z + begin, z + end, p + begin);
        return;
      }
      const double beta = rhoNow / rhoPrevious;
      for (int k = begin; k < end; ++k)
        p[k] = z[k] + beta * p[k];
    });
    // rho = 0: BiCG stops; CG stops only where r itself has vanished (a
    // preconditioner that solves exactly, as ILU(0) of a tridiagonal or M of
    // a diagonal matrix, leaves r = 0 after one step), else p := z.
    if (rho == 0.0) {
      if (breakdown || Dot(r, r, n) < kVanishedSquared)
        return frame.Breakdown(i, r);
      Copy(z, p, n);
    }
    const double alpha = rho / MultiplyDot(A, p, q);
    const SolveEnd result = Update(frame, i, n, x, r, [&](int k) {
      r[k] -= alpha * q[k];
      return alpha * p[k];
    });
    if (result)
      return *result;
    rhoPrevious = rho;
  }
  return frame.Finish();
}

template <class Frame>
SolveResult BiCG(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, Frame& frame)
{
  double* w[8];
  if (const SolveEnd result = Begin(A, x, b, frame, w))
    return *result;
  // One sequence: one product and one preconditioner solve a step, not two.
  if (ShadowIsPrimal(A, M, w[0]))
    return CGSteps(A, x, M, frame, w[0], w[2], w[4], w[6], true);
  double *r = w[0], *rt = w[1], *z = w[2], *zt = w[3], *p = w[4], *pt = w[5], *q = w[6], *qt = w[7];
  const int n = A.Dimension();
  const int limit = frame.Limit();
  double rhoPrevious = 0.0;
  for (int i = 1; i <= limit; ++i) {
    M.SolveBoth(r, z, rt, zt);
    // p := z + beta p and pt := zt + beta pt, beta = rho / rho_previous
    // (p := z, pt := zt at the first step).
    const double rho = DotThen(z, rt, n, [&](double rhoNow, int begin, int end) {
      if (i == 1) {
        std::copy(z + begin, z + end, p + begin);
        std::copy(zt + begin, zt + end, pt + begin);
        return;
      }
      const double beta = rhoNow / rhoPrevious;
      for (int k = begin; k < end; ++k) {
        p[k] = z[k] + beta * p[k];
        pt[k] = zt[k] + beta * pt[k];
      }
    });
    if (rho == 0.0)
      return frame.Breakdown(i, r);
    const double alpha = rho / MultiplyBoth(A, p, q, pt, qt);
    const SolveEnd result = Update(frame, i, n, x, r, [&](int k) {
      r[k] -= alpha * q[k];
      rt[k] -= alpha * qt[k];
      return alpha * p[k];
    });
    if (result)
      return *result;
    rhoPrevious = rho;
  }
  return frame.Finish();
}

template <class Frame>
SolveResult BiCGSTAB(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, Frame& frame)
{
  double* w[8];
  if (const SolveEnd result = Begin(A, x, b, frame, w))
    return *result;
  double *r = w[0], *rt = w[1], *p = w[2], *ph = w[3], *v = w[4], *s = w[5], *sh = w[6], *t = w[7];
  const int n = A.Dimension();
  const int limit = frame.Limit();
  double rhoPrevious = 0.0, alpha = 0.0, omega = 0.0;
  for (int i = 1; i <= limit; ++i) {
    // p := r + beta (p - omega v), beta = (rho / rho_previous) (alpha /
    // omega) (p := r at the first step).
    const double rho = DotThen(rt, r, n, [&](double rhoNow, int begin, int end) {
      if (i == 1) {
        std::copy(r + begin, r + end, p + begin);
        return;
      }
      const double beta = (rhoNow / rhoPrevious) * (alpha / omega);
      for (int k = begin; k < end; ++k)
        p[k] = r[k] + beta * (p[k] - omega * v[k]);
    });
    if (rho == 0.0)
      return frame.Breakdown(i, r);
    M.Solve(p, ph);
    A.Multiply(ph, v);
    alpha = rho / Dot(rt, v, n);
    const double ss = SumBlocks(n, [&](int begin, int end) {
      double sum = 0.0;
      for (int k = begin; k < end; ++k) {
        s[k] = r[k] - alpha * v[k];
        sum += s[k] * s[k];
      }
      return sum;
    });
    if (const SolveEnd result = frame.HalfStep(i, std::sqrt(ss))) {
      ForEach(n, [&](int k) { x[k] += alpha * ph[k]; });
      return *result;
    }
    M.Solve(s, sh);
    A.Multiply(sh, t);
    const auto [ts, tt] = DotAndSquare(t, s, n);
    omega = ts / tt;
    const SolveEnd result = Update(frame, i, n, x, r, [&](int k) {
      r[k] = s[k] - omega * t[k];
      return alpha * ph[k] + omega * sh[k];
    });
    if (result)
      return *result;
    if (omega == 0.0)
      return frame.ZeroOmega(i, r);
    rhoPrevious = rho;
  }
  return frame.Finish();
}

template <class Frame>
SolveResult CGS(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, Frame& frame)
{
  double* w[10];
  if (const SolveEnd result = Begin(A, x, b, frame, w))
    return *result;
  double *r = w[0], *rt = w[1], *u = w[2], *p = w[3], *q = w[4], *ph = w[5], *vh = w[6], *uh = w[7], *qh = w[8],
         *uq = w[9];
  const int n = A.Dimension();
  const int limit = frame.Limit();
  double rhoPrevious = 0.0;
  for (int i = 1; i <= limit; ++i) {
    const double rho = Dot(rt, r, n);
    if (rho == 0.0)
      return frame.Breakdown(i, r);
    if (i == 1) {
      Copy(r, u, n);
      Copy(u, p, n);
    } else {
      const double beta = rho / rhoPrevious;
      ForEach(n, [&](int k) {
        u[k] = r[k] + beta * q[k];
        p[k] = u[k] + beta * (q[k] + beta * p[k]);
      });
    }
    M.Solve(p, ph);
    A.Multiply(ph, vh);
    const double alpha = rho / Dot(rt, vh, n);
    ForEach(n, [&](int k) {
      q[k] = u[k] - alpha * vh[k];
      uq[k] = u[k] + q[k];
    });
    M.Solve(uq, uh);
    A.Multiply(uh, qh);
    const SolveEnd result = Update(frame, i, n, x, r, [&](int k) {
      r[k] -= alpha * qh[k];
      return alpha * uh[k];
    });
    if (result)
      return *result;
    rhoPrevious = rho;
  }
  return frame.Finish();
}

}  // namespace fluvane::krylov
