/*
 * Records assembled stiffness in a dense matrix, and separately which pairs of degrees were
 * connected, so that a test can inspect both. Contributions accumulate until the values are
 * zeroed. Nothing is factorised or solved, and several interface calls do nothing.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>

#include "strakon/base/matriu.h"
#include "strakon/base/reavec.h"
#include "strakon/solvers/linearsolver.h"

namespace strakon {

// A full n x n matrix behind the solver interface, for tests of assembly:
// it keeps exactly what reaches it, upper triangle only.
class DenseTestSolver final : public LinearSolver {
 public:
  explicit DenseTestSolver(int32_t n) : k_(n, n), connected_(n, n)
  {
    k_ = 0.0;
    connected_ = 0.0;
  }

  const Matriu& Values() const { return k_; }
  const Matriu& Connections() const { return connected_; }

  int32_t GiveSize() const override { return k_.Rows(); }
  void ConnectNodes(int32_t, int32_t, int32_t) override {}
  // The pair is ordered first, so (5, 2) and (2, 5) both mark row 2, column 5, and repeating a
  // pair changes nothing.
  void ConnectDegrees(int32_t i, int32_t j) override { connected_(std::min(i, j), std::max(i, j)) = 1.0; }
  void AllocMatrix() override {}
  // Unlike ConnectDegrees, the indices are used as given, so a caller that wants the upper
  // triangle must pass i <= j.
  double& GivePosition(int32_t i, int32_t j) override { return k_(i, j); }
  // The recorded connections survive this; only the values are cleared.
  void SetZero() override { k_ = 0.0; }
  void AddSubMatriu(int32_t row0, int32_t col0, const Matriu& m, int32_t r1, int32_t c1, int32_t r2,
                    int32_t c2) override
  {
    ForUpperBlock(row0, col0, m, r1, c1, r2, c2, [&](int32_t i, int32_t j, double v) { k_(i, j) += v; });
  }
  // Returns -1 without touching the vector, so no result can be read from it.
  int Solve(ReaVec&, std::FILE*) override { return -1; }
  // Degrees count from 1 and the vector from 0: d = 3 writes b[2]. The matrix stays as assembled.
  void EnterPrescribedValue(int32_t d, double value, ReaVec& b) override { b[d - 1] = value; }
  void FixDegree(int32_t) override {}
  void EigenSolve(LinearSolver*, const ReaVec&, ReaVec&, ReaVec*, int32_t, std::FILE*) override {}
  void MultiplyVector(ReaVec&, const ReaVec&) override {}
  void AddToDiagonal(int32_t d, double value) override { k_(d, d) += value; }
  double RowTimesVector(int32_t, const ReaVec&) override { return 0.0; }
  void Print(std::ostream&) override {}
  void CopyFromYouToMat(Matriu& m) override { m = k_; }
  void WriteForVistrel(std::ostream&, std::ostream&) override {}
  void WriteInfo(std::FILE*) override {}

 private:
  Matriu k_;
  Matriu connected_;
};

}  // namespace strakon
