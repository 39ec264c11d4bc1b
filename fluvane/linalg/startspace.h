#pragma once

#include <vector>

namespace fluvane {

class SparseMatrix;

// Starts for a sequence of solves of A x = b whose solutions change little
// from one to the next, as a flow's pressure and velocity from one time step
// to the next. The changes that the last solves made to their starts span a
// space in which the next change mostly lies; the start x given moves to
//   x0 = x + D c,
// D the kept changes and c their best combination in one of two norms:
// - Energy: the least error in A's energy norm, D^T A D c = D^T (b - A x)
//   (Fischer 1998), for a symmetric A that keeps its values; the space
//   starts anew when they change.
// - Residual: the least residual, (A D)^T (A D) c = (A D)^T (b - A x), for
//   any A. The images A D are kept from the matrices of their own solves;
//   once A has changed they are estimates, and a start whose residual is not
//   below the given start's is not taken.
// The space keeps the last `capacity` changes, each scaled to unit norm; a
// direction that the others hold to round-off is left out of the solve for
// c. Every sum runs by fixed blocks: the starts do not depend on the number
// of threads. The iterative solve from x0 meets the same tolerance as from x.
class StartSpace {
 public:
  enum class Norm { Energy, Residual };
  static constexpr int kMaxCapacity = 64;

  // capacity: 1 to kMaxCapacity.
  StartSpace(Norm norm, int capacity);

  // x := x0 for the system A x = b.
  void Improve(const SparseMatrix& A, const double* b, double* x);
  // A solve of A x = b moved the given start to x: the change joins the space.
  void Keep(const SparseMatrix& A, const double* start, const double* x);

  int Size() const { return size_; }

 private:
  bool Holds(const SparseMatrix& A) const;
  void Restart(const SparseMatrix& A);
  // g_k := the column k of rows (D or A D) times v, k < size_.
  void Project(const std::vector<double>& rows, const double* v, double* g) const;
  // c: the coefficients of the kept changes for the residual r.
  void Combination(const double* r, double* c) const;

  Norm norm_;
  int capacity_;
  int size_ = 0;
  // The slot the next change takes: the oldest once the space is full.
  int next_ = 0;
  int n_ = 0;
  // The changes D and (Residual) their images A D, row by row: entry i of
  // slot k at i * capacity_ + k. gram_: their inner products by slot,
  // capacity_ x capacity_.
  std::vector<double> changes_, images_, gram_;
  // Work vectors of n_ (trial_: Residual only).
  std::vector<double> residual_, step_, trial_;
  // A's pattern, and (Energy) its values, when the space started.
  const int* rowPointers_ = nullptr;
  const int* columns_ = nullptr;
  int stored_ = 0;
  std::vector<double> values_;
};

}  // namespace fluvane
