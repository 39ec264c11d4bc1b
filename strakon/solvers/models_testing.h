#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "strakon/base/capture_testing.h"
#include "strakon/base/matriu.h"
#include "strakon/solvers/linearsolver.h"

namespace strakon {

// Adds the springs of stiffness k(i) between degrees i and i+1,
// i = 1..springs, to an allocated chain.
template <class Stiffness>
void FillChain(LinearSolver& s, int32_t springs, Stiffness k)
{
  Matriu e(2, 2);
  for (int32_t i = 1; i <= springs; ++i) {
    e(1, 1) = e(2, 2) = k(i);
    e(1, 2) = e(2, 1) = -k(i);
    s.AddMatriu(i, i, e);
  }
}

// A chain of springs of stiffness k between degrees i and i+1, i = 1..springs.
inline void AssembleChain(LinearSolver& s, int32_t springs, double k)
{
  for (int32_t i = 1; i <= springs; ++i)
    s.ConnectDegrees(i, i + 1);
  for (int32_t i = 1; i <= springs + 1; ++i)
    s.ConnectDegrees(i, i);
  s.AllocMatrix();
  FillChain(s, springs, [k](int32_t) { return k; });
}

// A membrane of nx x ny nodes, two degrees each, numbered in a scrambled
// order: every quadrilateral couples its four nodes through springs whose
// 2 x 2 blocks are k B, B = [[2, 0.5], [0.5, 1]] (symmetric positive
// semi-definite for the whole, definite once a corner is held).
struct Membrane {
  int32_t nx;
  int32_t ny;
  std::vector<int32_t> number;  // node (i, j) -> number 1..nx ny

  explicit Membrane(int32_t x = 14, int32_t y = 9) : nx(x), ny(y)
  {
    number.resize(static_cast<std::size_t>(nx * ny));
    std::iota(number.begin(), number.end(), 1);
    std::shuffle(number.begin(), number.end(), std::mt19937(11));
  }
  int32_t Equations() const { return 2 * nx * ny; }
  int32_t Node(int32_t i, int32_t j) const { return number[static_cast<std::size_t>(j * nx + i)]; }

  template <class Pair>
  void ForElementPairs(Pair pair) const
  {
    for (int32_t j = 0; j + 1 < ny; ++j)
      for (int32_t i = 0; i + 1 < nx; ++i) {
        const int32_t q[4] = {Node(i, j), Node(i + 1, j), Node(i + 1, j + 1), Node(i, j + 1)};
        for (int a = 0; a < 4; ++a)
          for (int b = a + 1; b < 4; ++b)
            pair(q[a], q[b]);
      }
  }

  void Assemble(LinearSolver& s) const
  {
    for (int32_t p = 1; p <= nx * ny; ++p)
      s.ConnectNodes(p, p, 2);
    ForElementPairs([&s](int32_t a, int32_t b) { s.ConnectNodes(a, b, 2); });
    s.AllocMatrix();
    const double B[2][2] = {{2.0, 0.5}, {0.5, 1.0}};
    Matriu block(4, 4);
    ForElementPairs([&](int32_t a, int32_t b) {
      const double k = 1.0 + 0.01 * ((a * 7 + b * 3) % 11);
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
          block(r + 1, c + 1) = block(r + 3, c + 3) = k * B[r][c];
          block(r + 1, c + 3) = block(r + 3, c + 1) = -k * B[r][c];
        }
      const int32_t lo = std::min(a, b);
      const int32_t hi = std::max(a, b);
      s.AddSubMatriu(2 * lo - 1, 2 * lo - 1, block, 1, 1, 2, 2);
      s.AddSubMatriu(2 * hi - 1, 2 * hi - 1, block, 3, 3, 4, 4);
      s.AddSubMatriu(2 * lo - 1, 2 * hi - 1, block, 1, 3, 2, 4);
    });
  }
};

}  // namespace strakon
