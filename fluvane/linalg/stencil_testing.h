#pragma once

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

}  // namespace fluvane::test
