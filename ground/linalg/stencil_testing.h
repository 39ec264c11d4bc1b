#pragma once

#include <cmath>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "ground/linalg/sparsematrix.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane::test {

// f(row, column, value) for every entry of the 5-point stencil on an m x m
// grid, node (x, y) numbered y m + x: the diagonal, -1 - skew to the node on
// the left, -1 + skew to the right and -1 below and above.
template <class F>
void FivePoint(int m, double diagonal, double skew, F f)
{
  for (int y = 0; y < m; ++y)
    for (int x = 0; x < m; ++x) {
      const int i = y * m + x;
      f(i, i, diagonal);
      if (x > 0)
        f(i, i - 1, -1.0 - skew);
      if (x + 1 < m)
        f(i, i + 1, -1.0 + skew);
      if (y > 0)
        f(i, i - m, -1.0);
      if (y + 1 < m)
        f(i, i + m, -1.0);
    }
}

// Convection-diffusion on an m x m grid of linear triangles (each square cut
// along one diagonal: seven entries per row), nodes numbered in a shuffled
// order as a mesh generator might leave them; diagonally dominant, with a
// convection term (its size a factor of skew) that makes it unsymmetric.
struct TriangleGrid {
  int m, n;
  double skew;
  std::vector<int> label;  // grid node -> equation
  std::unique_ptr<SparseMatrixStruct> structure;
  std::unique_ptr<SystemSparseMatrix> A;

  explicit TriangleGrid(int size, double convection = 1.0) : m(size), n(size * size), skew(convection), label(n)
  {
    std::iota(label.begin(), label.end(), 0);
    unsigned state = 12345;
    for (int k = n - 1; k > 0; --k) {
      state = state * 1103515245u + 12345u;
      std::swap(label[k], label[(state >> 8) % static_cast<unsigned>(k + 1)]);
    }
    structure = std::make_unique<SparseMatrixStruct>(n, n, 1, 1, 0);
    Stencil([&](int i, int j, double) { structure->AddPosition(i, j); });
    A = std::make_unique<SystemSparseMatrix>(*structure);
    Stencil([&](int i, int j, double a) { A->addValue(i, j, a); });
  }
  // f(row, column, value) for every entry.
  template <class F>
  void Stencil(F f) const
  {
    const int steps[6][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}};
    for (int y = 0; y < m; ++y)
      for (int x = 0; x < m; ++x) {
        const int i = label[y * m + x];
        f(i, i, 6.5 + 0.001 * i);
        for (const auto& s : steps) {
          const int u = x + s[0], v = y + s[1];
          if (u >= 0 && u < m && v >= 0 && v < m)
            f(i, label[v * m + u], -1.0 + skew * (0.3 * s[0] - 0.1 * s[1]));
        }
      }
  }
};

inline std::vector<double> Wave(int n, double phase)
{
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i)
    v[i] = std::sin(0.37 * i + phase) + 0.5;
  return v;
}

}  // namespace fluvane::test
