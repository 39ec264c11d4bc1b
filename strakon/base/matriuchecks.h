#pragma once

#include <algorithm>
#include <cstdint>

#include "strakon/base/heap.h"
#include "strakon/base/messages.h"

// Operand tests and the product kernel shared by Matriu and MatriuTransp.
namespace strakon::matriuchecks {

struct Shape {
  int32_t rows;
  int32_t cols;
};

// The two operand tests of the binary operations.
struct OperandTest {
  const char* bothEmpty;
  const char* dimensions;
};

constexpr OperandTest AddTest{"Can't add zero sized matrices", "Can't add two Matriu with diferent sizes\n"};
constexpr OperandTest SubtractTest{"Can't subtract zero sized matrices",
                                   "Can't subtract two Matriu with diferent sizes\n"};

// The product forms A·B, V·B, A·W and V·W, tagged A to D in their messages.
enum class Product { A, B, C, D };

inline OperandTest MultiplyTest(Product form)
{
  static constexpr const char* Texts[] = {
      "Incompatible dimensions for multiply -A-\n", "Incompatible dimensions for multiply -B-\n",
      "Incompatible dimensions for multiply -C-\n", "Incompatible dimensions for multiply -D-\n"};
  return {"Can't multiply zero sized matrices", Texts[static_cast<int>(form)]};
}

// out (r x c) = a (r x n) · b (n x c), all stored row by row.
inline void MultiplyStored(const double* a, const double* b, int32_t r, int32_t n, int32_t c, double* out)
{
  std::fill(out, out + int64_t(r) * c, 0.0);
  for (int32_t i = 0; i < r; i++) {
    double* oi = out + int64_t(i) * c;
    for (int32_t k = 0; k < n; k++) {
      const double aik = a[int64_t(i) * n + k];
      const double* bk = b + int64_t(k) * c;
      for (int32_t j = 0; j < c; j++)
        oi[j] += aik * bk[j];
    }
  }
}

[[noreturn]] inline void DimensionError(const char* first, Shape a, Shape b)
{
  FatalMessage(first, "\tMatriu 1 : nrows=", a.rows, ", ncols=", a.cols, "\n", "\tMatriu 2 : nrows=", b.rows,
               ", ncols=", b.cols);
}

inline void CheckSameShape(const OperandTest& t, Shape a, int32_t sizeA, Shape b, int32_t sizeB)
{
  if (sizeA == 0 && sizeB == 0)
    FatalMessage(t.bothEmpty);
  if (a.rows != b.rows || a.cols != b.cols)
    DimensionError(t.dimensions, a, b);
}

inline void CheckProduct(Product form, Shape a, int32_t sizeA, Shape b, int32_t sizeB)
{
  OperandTest t = MultiplyTest(form);
  if (sizeA == 0 && sizeB == 0)
    FatalMessage(t.bothEmpty);
  if (a.cols != b.rows)
    DimensionError(t.dimensions, a, b);
}

inline int32_t ElementCount(int32_t r, int32_t c)
{
  return HeapCount(int64_t(r) * c);
}

// Largest of the sums at(l, 1) + ... + at(l, length) over lines l = 1..lines,
// and at least 0.

template <typename... Pieces>
inline void FatalIfEmpty(int32_t size, const Pieces&... pieces)
{
  if (size == 0)
    FatalMessage(pieces...);
}

inline void CheckDivisor(double s, int32_t size)
{
  if (s == 0.0)
    FatalMessage("Matriu division by zero scalar error");
  FatalIfEmpty(size, "Can't divide by ", s, " a zero size Matriu");
}

}  // namespace strakon::matriuchecks
