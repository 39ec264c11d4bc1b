#pragma once

#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ground/base/alloc.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane::test {

// The operators of three nodes on a chain of two linear elements of length
// 1 with velocity 1, by hand:
//   M = [1/3 1/6 0; 1/6 2/3 1/6; 0 1/6 1/3], M_L = (1/2, 1, 1/2),
//   K = [1 -1 0; -1 2 -1; 0 -1 1], C = [-1/2 1/2 0; -1/2 0 1/2; 0 -1/2 1/2],
// and S = K, the streamline term u^2 K: the matrices a step's view points to.
struct NodeChain {
  using Dense = std::vector<std::vector<double>>;
  NodeChain()
  {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const auto I = static_cast<std::size_t>(i), J = static_cast<std::size_t>(j);
        if (std::abs(i - j) > 1)
          continue;
        convection.addValue(i, j, C[I][J]);
        streamline.addValue(i, j, K[I][J]);
        if (j >= i) {
          mass.addValue(i, j, M[I][J]);
          laplacian.addValue(i, j, K[I][J]);
        }
      }
  }
  // The off-diagonal positions, added before the matrices are built on
  // the pattern.
  static bool Chain(SparseMatrixStruct& s)
  {
    for (auto [i, j] : {std::pair{0, 1}, {1, 0}, {1, 2}, {2, 1}})
      s.AddPosition(i, j);
    return true;
  }
  static ReaVec Values(std::initializer_list<double> values)
  {
    ReaVec v(static_cast<std::uint32_t>(values.size()));
    std::uint32_t i = 0;
    for (double x : values)
      v[++i] = x;
    return v;
  }

  RunPool pool{1 << 20};  // the steps' work vectors, given back after the test
  const Dense M = {{1.0 / 3, 1.0 / 6, 0}, {1.0 / 6, 2.0 / 3, 1.0 / 6}, {0, 1.0 / 6, 1.0 / 3}};
  const Dense K = {{1, -1, 0}, {-1, 2, -1}, {0, -1, 1}};
  const Dense C = {{-0.5, 0.5, 0}, {-0.5, 0, 0.5}, {0, -0.5, 0.5}};
  SparseMatrixStruct pattern{3, 3, 1, 1, 0};
  const bool chained = Chain(pattern);
  SystemSparseMatrix system{pattern}, convection{pattern}, streamline{pattern};
  SymmetricSparseMatrix mass{pattern}, laplacian{pattern};
  const ReaVec lumped = Values({0.5, 1, 0.5}), inverse = Values({2, 1, 2});
};

}  // namespace fluvane::test
