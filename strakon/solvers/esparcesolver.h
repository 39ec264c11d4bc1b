#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "strakon/solvers/linearsolver.h"
#include "strakon/solvers/sparserows.h"

namespace strakon {

// Linear solver on dynamic sparse rows with diagonally scaled conjugate
// gradients. The rows and columns that prescribed values take out of the
// working matrix go to a second store, which serves the reactions and the
// right-hand sides of later load cases.
class EsparceSolver final : public LinearSolver {
 public:
  explicit EsparceSolver(int32_t n);
  EsparceSolver(int32_t n, double tolerance, double accepted, int32_t limit);

  int32_t GiveSize() const override { return n_; }
  void ConnectNodes(int32_t, int32_t, int32_t) override {}
  void ConnectDegrees(int32_t, int32_t) override {}
  void AllocMatrix() override {}
  // Once the working matrix is compressed every position hands out the shared zero.
  double& GivePosition(int32_t i, int32_t j) override;
  void SetZero() override;
  void AddSubMatriu(int32_t row0, int32_t col0, const Matriu& m, int32_t r1, int32_t c1, int32_t r2,
                    int32_t c2) override;
  void EnterInitialSolution(const double* x) override;
  int Solve(ReaVec& b, std::FILE* info) override;
  void EnterPrescribedValue(int32_t d, double value, ReaVec& b) override;
  void FixDegree(int32_t) override {}
  [[noreturn]] void EigenSolve(LinearSolver* mass, const ReaVec& lumped, ReaVec& frequencies, ReaVec* modes, int32_t p,
                               std::FILE* info) override;
  void MultiplyVector(ReaVec& y, const ReaVec& x) override;
  void AddToDiagonal(int32_t d, double value) override;
  double RowTimesVector(int32_t r, const ReaVec& x) override;
  void Print(std::ostream& os) override;
  [[noreturn]] void CopyFromYouToMat(Matriu& m) override;
  [[noreturn]] void WriteForVistrel(std::ostream& mesh, std::ostream& result) override;
  void WriteInfo(std::FILE* info) override;

  SparseRows& Working() { return *working_; }
  SparseRows& Removed() { return *removed_; }

 private:
  // |b - K x| / |b| (|b| taken as 1 when b is zero) for the working matrix's
  // solution x; overwrites its product vector.
  double RelativeResidual(const ReaVec& b);

  int32_t n_;
  double tolerance_ = 1e-5;
  double accepted_ = 0.1;
  int32_t limit_ = 20000;
  std::unique_ptr<SparseRows> working_;
  std::unique_ptr<SparseRows> removed_;
  // Degrees whose rows and columns were moved to the removed store.
  std::vector<char> prescribed_;
  double zero_ = 0.0;
};

}  // namespace strakon
