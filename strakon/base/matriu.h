/*
 * Keeps a row-major array of doubles on the heap together with the algebra, norms, file transfer
 * and small dense solvers that work on it. Operators that build a new matrix return a MatriuT,
 * which the rvalue constructor and assignment of Matriu take over, while Transposed gives a
 * MatriuTransp that sums and products accept as an operand. Both result types are only
 * forward-declared ahead of the class, so the headers that define them come last, once Matriu is
 * complete.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>

#include "strakon/base/heap.h"
#include "strakon/base/reavec.h"
#include "strakon/base/reavec3.h"

namespace strakon {

class MatriuT;
class MatriuTransp;

// Dense matrix of doubles stored row by row, elements addressed from 1.
class Matriu {
 public:
  Matriu() = default;
  Matriu(int32_t r, int32_t c);
  Matriu(const Matriu& other);
  Matriu(Matriu&& other) noexcept;
  Matriu(MatriuT&& other) noexcept;
  explicit Matriu(const ReaVec3& v);
  explicit Matriu(const ReaVec& v);
  ~Matriu();

  Matriu& operator=(const Matriu& other);
  Matriu& operator=(Matriu&& other) noexcept;
  Matriu& operator=(MatriuT&& other) noexcept;
  Matriu& operator=(double s);

  // Offset (i - 1) * ncols_ + (j - 1): in a 2 x 3 matrix, element (2, 1) is data_[3]. Indices are
  // not compared with the dimensions here, so the caller keeps them in range.
  double& operator()(int32_t i, int32_t j) { return data_[(i - 1) * ncols_ + (j - 1)]; }
  const double& operator()(int32_t i, int32_t j) const { return data_[(i - 1) * ncols_ + (j - 1)]; }
  int32_t Rows() const { return nrows_; }
  int32_t Cols() const { return ncols_; }
  int32_t Size() const { return size_; }
  double* Data() { return data_.get(); }
  const double* Data() const { return data_.get(); }

  void Resize(int32_t r, int32_t c);
  static MatriuT Identity(int32_t n);

  MatriuT operator+(const Matriu& b) const;
  MatriuT operator+(const MatriuTransp& v) const;
  MatriuT operator+(double s) const;
  MatriuT operator-(const Matriu& b) const;
  MatriuT operator-(MatriuT&& t) const;
  MatriuT operator-(double s) const;
  MatriuT operator-() const;
  MatriuT operator*(double s) const;
  MatriuT operator/(double s) const;

  Matriu& operator+=(const Matriu& b);
  Matriu& operator+=(const MatriuTransp& v);
  Matriu& operator-=(const Matriu& b);
  Matriu& operator-=(const MatriuTransp& v);
  Matriu& operator+=(double s);
  Matriu& operator-=(double s);
  Matriu& operator*=(double s);
  Matriu& operator/=(double s);
  void scorn(double t);

  MatriuT operator*(const Matriu& b) const;
  MatriuT operator*(const MatriuTransp& w) const;
  // A 4 x 4 matrix times a 3-vector is taken as a homogeneous transform: the vector gets an
  // implied fourth component of 1 and the last row is left out.
  ReaVec3 operator*(const ReaVec3& v) const;
  ReaVecT operator*(const ReaVec& v) const;

  MatriuTransp Transposed() const;
  Matriu TransposeCopy() const;
  // Both bounds are inclusive, so rows 2 to 3 of column 2 make a 2 x 1 result.
  MatriuT subMatriu(int32_t r1, int32_t r2, int32_t c1, int32_t c2) const;
  // Grows this matrix when the block reaches past its edges, filling the uncovered elements with
  // zero.
  void EnterSubMatriu(int32_t row, int32_t col, const Matriu& b);
  ReaVec3 Column(int32_t j) const;
  static MatriuT ConcatHorizontal(const Matriu& a, const Matriu& b);
  static MatriuT ConcatVertical(const Matriu& a, const Matriu& b);

  int operator==(const Matriu& b) const;
  static int IsEqual(const Matriu& a, const Matriu& b, double t);
  int IsZero() const;
  double trace() const;
  // Takes signed sums, not sums of magnitudes, and never goes below 0: rows summing to -3 and -3
  // give 0. colNorm does the same by columns.
  double rowNorm() const;
  double colNorm() const;
  double sumSquare() const;
  double sumAbsVal() const;
  double maxAbsVal() const;

  std::ostream& Print(std::ostream& os) const;
  int32_t WriteBinary(std::FILE* f) const;
  [[noreturn]] void ReadBinary(std::FILE* f);
  void WriteAscii(std::FILE* f) const;
  void ReadAscii(std::FILE* f);

  // Dense solvers of small systems.
  MatriuT Inverse() const;
  double Determinant() const;
  int Solve(ReaVec3& b, ReaVec3& x);
  int Solve(ReaVec& b, ReaVec& x);
  MatriuT CroutDecomposition() const;

 protected:
  friend class ReaVec;
  friend class ReaVec3;
  friend class MatriuTransp;

  void Adopt(Matriu& other) noexcept;
  void Allocate(int32_t r, int32_t c);
  void CheckNotEmpty(const char* what) const;
  template <typename Op>
  MatriuT Apply(Op op) const;
  template <typename Op>
  Matriu& Update(Op op);

  int32_t nrows_ = 0;
  int32_t ncols_ = 0;
  int32_t size_ = 0;
  HeapArray<double> data_;
};

MatriuT operator*(double s, const Matriu& a);

inline std::ostream& operator<<(std::ostream& os, const Matriu& m)
{
  return m.Print(os);
}

// Solves with the factors of Matriu::CroutDecomposition, overwriting b;
// 1 when a diagonal element of L is below 1e-30 in magnitude.
int SolveCrout(const Matriu& lu, ReaVec& b);

}  // namespace strakon

// The results of Matriu's operations.
#include "strakon/base/matriut.h"       // IWYU pragma: export
#include "strakon/base/matriutransp.h"  // IWYU pragma: export
