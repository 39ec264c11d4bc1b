#pragma once

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace strakon {

// Symmetric matrix of order n stored as its packed upper triangle, row after
// row; elements addressed from 1 in either order.
class PackedMatrix {
 public:
  explicit PackedMatrix(int32_t n) : n_(n), values_(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0) {}

  double& operator()(int32_t j, int32_t k)
  {
    if (j > k)
      std::swap(j, k);
    return values_[static_cast<std::size_t>((j - 1) * n_ - (j - 1) * j / 2 + k - 1)];
  }
  int32_t Order() const { return n_; }

 private:
  int32_t n_;
  std::vector<double> values_;
};

// Square matrix of order n, row-major, elements addressed from 1.
class SquareMatrix {
 public:
  explicit SquareMatrix(int32_t n) : n_(n), values_(static_cast<std::size_t>(n) * n, 0.0) {}

  double& operator()(int32_t r, int32_t c) { return values_[static_cast<std::size_t>(r - 1) * n_ + (c - 1)]; }
  double operator()(int32_t r, int32_t c) const { return values_[static_cast<std::size_t>(r - 1) * n_ + (c - 1)]; }
  int32_t Order() const { return n_; }

 private:
  int32_t n_;
  std::vector<double> values_;
};

// Tolerance and sweep limit of every generalised Jacobi solution.
inline constexpr double JacobiTolerance = 1e-12;
inline constexpr int32_t JacobiSweeps = 12;

// Generalised Jacobi method for A x = e B x on symmetric positive definite A
// and B of one order N. On return A and B are (nearly) diagonal, e[i] =
// A(i,i)/B(i,i) for i = 1..N (e[0] unused), previous the estimates of the
// sweep before, and column i of X the eigenvector of e[i] with unit
// generalised mass. startText is the fatal text for a non-positive diagonal
// on entry; progress, when given, receives the sweep lines.
void GeneralisedJacobi(PackedMatrix& A, PackedMatrix& B, SquareMatrix& X, std::vector<double>& e,
                       std::vector<double>& previous, double tol, int32_t maxSweeps, const char* startText,
                       std::FILE* progress);

}  // namespace strakon
