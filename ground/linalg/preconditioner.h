#pragma once

#include <limits>
#include <vector>

#include "ground/base/threads.h"

namespace fluvane {

class SparseMatrix;

// Approximate inverse M^-1 of a sparse matrix for the iterative solvers.
class Preconditioner {
 public:
  virtual ~Preconditioner() = default;
  // z = M^-1 r and z = M^-T r, n values each; r is not changed.
  virtual void Solve(const double* r, double* z) const = 0;
  virtual void TransSolve(const double* r, double* z) const = 0;
  // z = M^-1 r and zt = M^-T rt together (BiCG's pair).
  virtual void SolveBoth(const double* r, double* z, const double* rt, double* zt) const
  {
    Solve(r, z);
    TransSolve(rt, zt);
  }
  // Recompute from a matrix of the same pattern.
  virtual void New_Matrix(const SparseMatrix& matrix) = 0;
  // True when, built from a matrix that is symmetric apart from unit rows
  // (rows whose off-diagonal values are 0), M^-T r = M^-1 r for every r that
  // vanishes on the unit rows, up to rounding: the identity, the diagonal
  // and the no-fill LU, whose factors of a symmetric matrix are L and D L^T
  // and whose unit rows stay apart from the rest.
  virtual bool SymmetricWithMatrix() const { return false; }
  int Dimension() const { return n_; }

 protected:
  explicit Preconditioner(int n) : n_(n) {}
  int n_;
};

class IdentityPreconditioner : public Preconditioner {
 public:
  explicit IdentityPreconditioner(const SparseMatrix& matrix);
  void Solve(const double* r, double* z) const override;
  void TransSolve(const double* r, double* z) const override { Solve(r, z); }
  bool SymmetricWithMatrix() const override { return true; }
  void New_Matrix(const SparseMatrix&) override {}
};

class DiagPreconditioner : public Preconditioner {
 public:
  explicit DiagPreconditioner(const SparseMatrix& matrix);
  void Solve(const double* r, double* z) const override;
  void TransSolve(const double* r, double* z) const override { Solve(r, z); }
  bool SymmetricWithMatrix() const override { return true; }
  void New_Matrix(const SparseMatrix& matrix) override;

 private:
  void Compute(const SparseMatrix& matrix);
  std::vector<double> inverseDiagonal_;
};

// No-fill incomplete Cholesky M = U^T U on the upper pattern of the matrix.
class ICPreconditioner : public Preconditioner {
 public:
  explicit ICPreconditioner(const SparseMatrix& matrix);
  void Solve(const double* r, double* z) const override;
  void TransSolve(const double* r, double* z) const override { Solve(r, z); }
  void New_Matrix(const SparseMatrix& matrix) override;

  // Factor U by rows, diagonal first in each row.
  const std::vector<double>& Values() const { return values_; }
  const std::vector<int>& RowStarts() const { return rowStarts_; }
  const std::vector<int>& Columns() const { return columns_; }

 private:
  static int CountUpper(const SparseMatrix& matrix);
  void CopyAndFactor(const SparseMatrix& matrix);
  std::vector<double> values_;
  std::vector<int> rowStarts_;
  std::vector<int> columns_;
  int entries_;
};

// Row ranges of the triangular sweeps: the first `parts` ranges, then the
// others; the ranges of one group depend on no row of another range of the
// group (EquationOrder). Empty: all rows in one range.
struct SweepRanges {
  std::vector<int> starts;
  int parts = 1;

  int Ranges() const { return static_cast<int>(starts.size()) - 1; }
};

// No-fill incomplete LU: L strictly lower with unit diagonal, U upper.
// On a structurally symmetric pattern the transposed factors are kept as
// well, so that both solves (and the pair of BiCG in one pass) read rows.
class ILUPreconditioner : public Preconditioner {
 public:
  explicit ILUPreconditioner(const SparseMatrix& matrix, SweepRanges ranges = {});
  void Solve(const double* r, double* z) const override;
  void TransSolve(const double* r, double* z) const override;
  void SolveBoth(const double* r, double* z, const double* rt, double* zt) const override;
  void New_Matrix(const SparseMatrix& matrix) override;
  bool SymmetricWithMatrix() const override { return true; }

  struct Part {
    std::vector<double> values;
    std::vector<int> rowStarts;
    std::vector<int> columns;
    int entries = 0;
    // The matrix's values before the factorisation.
    std::vector<double> source;
  };
  const Part& Lower() const { return lower_; }
  const Part& Upper() const { return upper_; }

 private:
  void Count(const SparseMatrix& matrix, int& lower, int& upper) const;
  void CopyAndFactor(const SparseMatrix& matrix);
  // Row starts of both parts; true when they differ from the ones held.
  bool CountRows(const SparseMatrix& matrix);
  // Copies the rows into the sources, each sorted by column; a column that
  // differs from the one held sets pattern, a value that differs sets values.
  void CopyRows(const SparseMatrix& matrix, int begin, int end, char& pattern, char& values);
  // Row i's values to the slots sortedAt_ names; false when its columns are
  // not the ones held there: the row is then copied afresh, which rewrites
  // the slots of the row this pass may have written.
  bool CopyRowInPlace(const SparseMatrix& matrix, int i, char& values);
  // Row i copied and sorted afresh, its slots noted in sortedAt_.
  void CopyRowSorted(const SparseMatrix& matrix, int i, char& values);
  void FactorRows(int begin, int end);
  void FindMirrors();
  // The tasks of Sweeps that each of its tasks waits for.
  void FindSweepNeeds();
  void Transpose(int begin, int end);
  // The arrays the sweeps read: L, U, U^T's and L^T's values, 1 / U's diagonal.
  struct SweepArrays {
    const double* lv;
    const int* lc;
    const int* ls;
    const double* uv;
    const int* uc;
    const int* us;
    const double* ut;
    const double* lt;
    const double* dInverse;
  };
  SweepArrays Arrays() const;
  // rows(begin, end) over the ranges in the order of a forward sweep.
  template <class Rows>
  void Forward(Rows rows) const;
  // A forward sweep, then a backward one: down(begin, end) and up(begin,
  // end) over the ranges, in one start of the team.
  template <class Down, class Up>
  void Sweeps(Down down, Up up) const;

  Part lower_;
  Part upper_;
  SweepRanges ranges_;
  bool parallel_;
  TaskNeeds sweepNeeds_;
  bool factored_ = false;
  // 1 / u_ii: the sweeps multiply, because each row waits for the one
  // before it, and a division's latency is several times a product's.
  std::vector<double> inverseDiagonal_;
  // For every stored position of the matrix last copied, its slot in the
  // sorted rows: q >= 0 is U's slot q, q < 0 is L's slot -1 - q; kUnsorted
  // where not yet known. A refresh then copies without sorting.
  static constexpr int kUnsorted = std::numeric_limits<int>::min();
  std::vector<int> sortedAt_;
  // Structurally symmetric pattern: the position of every entry's mirror in
  // the other part (upper diagonal entries: -1), U^T's strictly lower values
  // on L's positions and L^T's values on U's positions.
  bool transposable_ = false;
  std::vector<int> lowerMirror_;
  std::vector<int> upperMirror_;
  std::vector<double> upperTransposed_;
  std::vector<double> lowerTransposed_;
};

}  // namespace fluvane
