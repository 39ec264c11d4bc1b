#pragma once

#include <cstdint>

#include "strakon/base/heap.h"
#include "strakon/base/matriu.h"

namespace strakon {

// View standing for the transpose of a stored matrix S without copying it.
class MatriuTransp {
 public:
  MatriuTransp() = default;
  MatriuTransp(const MatriuTransp& other) = delete;
  MatriuTransp(MatriuTransp&& other) noexcept;
  MatriuTransp& operator=(const MatriuTransp& other) = delete;
  MatriuTransp& operator=(MatriuTransp&& other) noexcept;
  ~MatriuTransp();

  // Shape of the view (the transposed shape of the stored matrix).
  int32_t Rows() const { return ncols_; }
  int32_t Cols() const { return nrows_; }
  int32_t Size() const { return size_; }
  int Owner() const { return owner_; }
  const double* Data() const { return data_; }
  double operator()(int32_t i, int32_t j) const { return data_[(j - 1) * ncols_ + (i - 1)]; }

  MatriuT Evaluate() const;
  MatriuT Transpose();
  MatriuTransp& Inverse();

  // View-producing operations; a temporary owning operand lends its buffer.
  MatriuTransp operator+(const MatriuTransp& w) &&;
  MatriuTransp operator+(const MatriuTransp& w) const&;
  MatriuTransp operator-(const MatriuTransp& w) &&;
  MatriuTransp operator-(const MatriuTransp& w) const&;
  MatriuTransp operator+(double s) &&;
  MatriuTransp operator+(double s) const&;
  MatriuTransp operator-(double s) &&;
  MatriuTransp operator-(double s) const&;
  MatriuTransp operator*(double s) &&;
  MatriuTransp operator*(double s) const&;
  MatriuTransp operator/(double s) &&;
  MatriuTransp operator/(double s) const&;
  MatriuTransp& operator-();

  MatriuT operator-(const Matriu& a) const;
  MatriuT operator-(MatriuT&& t) const;
  MatriuT operator*(const Matriu& b) const;
  MatriuTransp operator*(const MatriuTransp& w) const;

 private:
  friend class Matriu;

  MatriuTransp OwnedCopy() const;
  void Own(HeapArray<double> buffer);
  template <typename Op>
  MatriuTransp ApplyInPlace(Op op) &&;

  int32_t nrows_ = 0;
  int32_t ncols_ = 0;
  int32_t size_ = 0;
  int32_t owner_ = 0;
  // The stored matrix's elements, or owned_ when the view owns a copy.
  double* data_ = nullptr;
  HeapArray<double> owned_;
};

}  // namespace strakon
