#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ground/linalg/sparsematrix.h"
#include "ground/linalg/sparsematrixstruct.h"
#include "strakon/solvers/linearsolver.h"
#include "strakon/solvers/sparserows.h"

namespace strakon {

// Linear solver on a symmetric compressed sparse matrix over a pattern
// declared in advance, solved by conjugate gradients with the identity
// preconditioner. Prescribed rows and columns move to a row store that serves
// the reactions and the right-hand sides of later load cases.
class SparseSolver final : public LinearSolver {
 public:
  explicit SparseSolver(int32_t n);
  SparseSolver(int32_t n, double tolerance, double accepted, int32_t limit);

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

  SparseRows& Removed() { return removed_; }

 private:
  // Inserts column c into the sorted pattern row r unless present.
  void AddPattern(int32_t r, int32_t c);
  // Stored upper position of (r, c), r <= c, 0-based; fatal when absent.
  double& UpperValue(int32_t r, int32_t c);

  int32_t n_;
  double tolerance_ = 1e-5;
  double accepted_ = 0.1;
  int32_t limit_ = 10000;
  std::vector<std::vector<int32_t>> rows_;
  std::unique_ptr<fluvane::SparseMatrixStruct> pattern_;
  std::unique_ptr<fluvane::SymmetricSparseMatrix> matrix_;
  SparseRows removed_;
  int32_t solved_ = 0;
  // Degrees whose rows and columns were moved to the row store.
  std::vector<char> prescribed_;
};

}  // namespace strakon
