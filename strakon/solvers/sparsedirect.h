#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

#include "strakon/solvers/linearsolver.h"
#include "strakon/solvers/profileorder.h"
#include "strakon/solvers/supernodal.h"

namespace strakon {

// From this many equations the skyline's method runs on sparse storage,
// whose factors grow far slower than the profile.
inline constexpr int32_t SparseDirectEquations = 5000;

// The skyline solver's method, LDLt with prescribed degrees decoupled under
// a unit pivot, on sparse storage: K keeps its declared pattern (upper
// triangle by columns, given numbering) and stays assembled, and the
// factors are a supernodal factorisation in a nested-dissection order of
// the nodes. Degrees, vectors, reactions, failed-pivot numbers and modes
// are in the given numbering.
class SparseDirectSolver final : public LinearSolver {
 public:
  // A matrix that is only assembled, constrained and multiplied (mass and
  // damping) skips the factor analysis; solving with it ends the run.
  enum class Use { Solve, MultiplyOnly };

  explicit SparseDirectSolver(int32_t n, Use use = Use::Solve);

  int32_t GiveSize() const override { return n_; }
  void ConnectNodes(int32_t a, int32_t b, int32_t m) override;
  void ConnectDegrees(int32_t i, int32_t j) override;
  void AllocMatrix() override;
  double& GivePosition(int32_t i, int32_t j) override;
  void SetZero() override;
  void AddSubMatriu(int32_t row0, int32_t col0, const Matriu& m, int32_t r1, int32_t c1, int32_t r2,
                    int32_t c2) override;
  int Solve(ReaVec& b, std::FILE* info) override;
  void EnterPrescribedValue(int32_t d, double value, ReaVec& b) override;
  void FixDegree(int32_t d) override;
  void EigenSolve(LinearSolver* mass, const ReaVec& lumped, ReaVec& frequencies, ReaVec* modes, int32_t p,
                  std::FILE* info) override;
  void MultiplyVector(ReaVec& y, const ReaVec& x) override;
  void MultiplyBlock(double* y, const double* x, int32_t m) override;
  void AddToDiagonal(int32_t d, double value) override;
  double RowTimesVector(int32_t r, const ReaVec& x) override;
  void Print(std::ostream& os) override;
  void CopyFromYouToMat(Matriu& m) override;
  void WriteForVistrel(std::ostream& mesh, std::ostream& result) override;
  void WriteInfo(std::FILE* info) override;

  // 0 on success (at once when already factorised), else the degree whose
  // pivot failed.
  int FactorLDLt(std::FILE* info);
  bool Factorised() const { return factorised_; }
  bool Marked(int32_t d) const { return marked_[d - 1] != 0; }
  // K(d, d) as assembled, or its pivot once factorised.
  double StoredDiagonal(int32_t d) const;
  // x = K^-1 x for m vectors held degree by degree.
  void SolveBlock(double* x, int32_t m) const { factor_.Solve(x, m); }
  const SupernodalLdlt& Factors() const { return factor_; }
  // Stored values of the assembled matrix.
  int64_t MatrixPositions() const { return static_cast<int64_t>(values_.size()); }

 private:
  // Position of (i, j), i <= j, 0-based, in the stored pattern, or -1.
  int64_t Find(int32_t i, int32_t j) const;
  // f(other degree, value) over row d (0-based) of K as assembled, marks
  // ignored, diagonal included.
  template <class F>
  void ForRow(int32_t d, F f) const;

  int32_t n_;
  Use use_;
  std::unique_ptr<CouplingPattern> pattern_;
  // Upper triangle by columns: rows row_[start_[d] ..] of column d, sorted.
  std::vector<int64_t> start_;
  std::vector<int32_t> row_;
  std::vector<double> values_;
  // The positions of row r in the columns after r.
  std::vector<int64_t> rowStart_;
  std::vector<int64_t> rowEntry_;
  std::vector<int32_t> rowColumn_;
  std::vector<char> marked_;
  SupernodalLdlt factor_;
  bool factorised_ = false;
  double one_ = 1.0;
  double zero_ = 0.0;
};

template <class F>
void SparseDirectSolver::ForRow(int32_t d, F f) const
{
  for (int64_t e = start_[d]; e < start_[d + 1]; ++e)
    f(row_[e], values_[e]);
  for (int64_t e = rowStart_[d]; e < rowStart_[d + 1]; ++e)
    f(rowColumn_[e], values_[rowEntry_[e]]);
}

}  // namespace strakon
