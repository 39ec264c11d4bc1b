#pragma once

#include <cstdint>

namespace fluvane {

class ReaVec;

// Small dense row-major matrix with 1-based element access. An empty matrix
// has all fields zero; a move leaves the source empty.
class Matrix {
 public:
  Matrix() = default;
  Matrix(int rows, int columns);
  Matrix(const Matrix& other);
  Matrix(Matrix&& other) noexcept;
  ~Matrix();

  Matrix& operator=(const Matrix& other);
  Matrix& operator=(Matrix&& other) noexcept;
  Matrix& operator=(double x);

  double& operator()(int r, int c) { return values_[(r - 1) * columns_ + (c - 1)]; }
  double operator()(int r, int c) const { return values_[(r - 1) * columns_ + (c - 1)]; }

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  int Size() const { return size_; }
  bool IsEmpty() const { return values_ == nullptr; }
  double* Data() { return values_; }
  const double* Data() const { return values_; }

  void Resize(int rows, int columns);
  Matrix operator-() const;
  Matrix& operator+=(const Matrix& b);
  void AddScaled(const Matrix& b, double x);
  Matrix& operator*=(double x);
  Matrix& operator/=(double x);
  double SquaredNorm() const;
  void Symmetrize();
  Matrix operator*(const Matrix& b) const;
  ReaVec operator*(const ReaVec& v) const;

  // this = or += x (A B), x (A^T B), x (A B^T); this already sized.
  void SetProduct(const Matrix& a, const Matrix& b, double x);
  void AddProduct(const Matrix& a, const Matrix& b, double x);
  void SetTransProduct(const Matrix& a, const Matrix& b, double x);
  void AddTransProduct(const Matrix& a, const Matrix& b, double x);
  void SetProductTrans(const Matrix& a, const Matrix& b, double x);
  void AddProductTrans(const Matrix& a, const Matrix& b, double x);

  Matrix Transpose() const;
  void SetRow(const ReaVec& v, int r);
  Matrix Inverse() const;
  // this := inverse of source (this already sized); with fatal = 0 a
  // singular or ill-shaped matrix leaves this empty instead of stopping.
  void Invert(const Matrix& source, int fatal);
  double Determinant() const;

  // 3 x 3 local axes from a normal: columns (t1, t2, n) or (n, t1, t2).
  void LocalAxesNormalZ(const ReaVec& n);
  void LocalAxesNormalX(const ReaVec& n);

 private:
  void Allocate(int size);
  void Free();
  // Closed-form inverse for n = 1..4; false when singular.
  static bool InvertSmall(const double* a, double* inv, int n);
  // Gauss-Jordan in place without pivoting; false when singular.
  static bool InvertLarge(double* a, int n);
  void LocalAxes(const ReaVec& n, bool normalFirst);
  template <bool Add, int Form>
  void Product(const Matrix& a, const Matrix& b, double x);

  std::int32_t rows_ = 0;
  std::int32_t columns_ = 0;
  std::int32_t size_ = 0;
  double* values_ = nullptr;
};

}  // namespace fluvane
