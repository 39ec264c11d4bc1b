#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>

#include "strakon/base/matriu.h"
#include "strakon/base/reavec.h"

namespace strakon {

// Global symmetric system matrix together with its solution method.
// Degrees are numbered 1..n; only positions with row <= column are stored.
class LinearSolver {
 public:
  LinearSolver() = default;
  LinearSolver(const LinearSolver&) = delete;
  LinearSolver& operator=(const LinearSolver&) = delete;
  virtual ~LinearSolver() = default;

  virtual int32_t GiveSize() const = 0;
  // Declares every pair of degrees of two nodes in node-blocked numbering.
  virtual void ConnectNodes(int32_t a, int32_t b, int32_t m) = 0;
  virtual void ConnectDegrees(int32_t i, int32_t j) = 0;
  virtual void AllocMatrix() = 0;
  virtual double& GivePosition(int32_t i, int32_t j) = 0;
  virtual void SetZero() = 0;
  // Adds m(r1..r2, c1..c2) with m(r1, c1) at (row0, col0), upper triangle only.
  virtual void AddSubMatriu(int32_t row0, int32_t col0, const Matriu& m, int32_t r1, int32_t c1, int32_t r2,
                            int32_t c2) = 0;
  virtual void AddMatriu(int32_t row0, int32_t col0, const Matriu& m);
  // The block m(1..2, 1..2) and the block m(3..5, 3..5).
  virtual void AddMatriu2(int32_t row0, int32_t col0, const Matriu& m);
  virtual void AddMatriu3(int32_t row0, int32_t col0, const Matriu& m);
  virtual void EnterInitialSolution(const double* x);
  // Solves K u = b in place: 0 solved; d > 0 failed pivot at degree d;
  // -1 iterative failure; -k not converged after k iterations.
  virtual int Solve(ReaVec& b, std::FILE* info) = 0;
  virtual void EnterPrescribedValue(int32_t d, double value, ReaVec& b) = 0;
  virtual void FixDegree(int32_t d) = 0;
  // Lowest p natural modes: circular frequencies and mass-normalised modes.
  virtual void EigenSolve(LinearSolver* mass, const ReaVec& lumped, ReaVec& frequencies, ReaVec* modes, int32_t p,
                          std::FILE* info) = 0;
  // y = K x.
  virtual void MultiplyVector(ReaVec& y, const ReaVec& x) = 0;
  // Y = K X for m vectors held degree by degree (entry v of degree i at
  // x[(i-1) m + v]); by default one vector after the other.
  virtual void MultiplyBlock(double* y, const double* x, int32_t m);
  virtual void AddToDiagonal(int32_t d, double value) = 0;
  // Assembled row r of K times x (support reactions).
  virtual double RowTimesVector(int32_t r, const ReaVec& x) = 0;
  virtual void Print(std::ostream& os) = 0;
  virtual void CopyFromYouToMat(Matriu& m) = 0;
  virtual void WriteForVistrel(std::ostream& mesh, std::ostream& result) = 0;
  virtual void WriteInfo(std::FILE* info) = 0;
};

// Calls add(row, column, value) for every entry of m(r1..r2, c1..c2) placed
// with m(r1, c1) at (row0, col0) that lands on or above the diagonal.
template <class Add>
void ForUpperBlock(int32_t row0, int32_t col0, const Matriu& m, int32_t r1, int32_t c1, int32_t r2, int32_t c2, Add add)
{
  for (int32_t a = 0; a <= r2 - r1; ++a) {
    const int32_t row = row0 + a;
    for (int32_t b = std::max(0, row - col0); b <= c2 - c1; ++b)
      add(row, col0 + b, m(r1 + a, c1 + b));
  }
}

// Declares through s.ConnectDegrees every pair of degrees of nodes a and b
// in node-blocked numbering with m degrees per node (degree k of node p is
// (p-1) m + k).
void ConnectNodeDegrees(LinearSolver& s, int32_t a, int32_t b, int32_t m);

// Writes the statistics block shared by every solver's WriteInfo.
void WriteInfoBlock(std::FILE* info, const char* storage, int32_t n, const char* extraLine, int64_t positions,
                    double megabytes);

// Reports an iterative solve that stopped at its iteration limit before
// reaching its tolerance, with the relative residual |b - K u| / |b| it
// reached, in the information file (when given) and on standard error.
void WarnIterationLimit(std::FILE* info, int32_t iterations, double tolerance, double residual);

// Notes in the information file (when given) an iterative solve that met a
// direction p with p.K p <= 0: K is not positive definite, and the solve
// gives no solution.
void NoteIndefinite(std::FILE* info);

}  // namespace strakon
