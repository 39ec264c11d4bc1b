#include "strakon/solvers/densekernels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ground/base/threads.h"

namespace strakon {

namespace {

// Rows of a register tile of the trailing update.
constexpr int32_t Tile = 4;
// Tile rows of the trailing update worth a task of their own.
constexpr int32_t ParallelTileRows = 16;

using Pair = double __attribute__((vector_size(16)));

inline Pair Load(const double* p)
{
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// acc(r, c) = sum_p a(r, p) b(c, p) for a 4 x 4 tile; a and b packed as
// 4 values per p.
inline void TileProduct(const double* a, const double* b, int32_t width, double acc[Tile][Tile])
{
  Pair c00 = {0, 0}, c01 = {0, 0}, c02 = {0, 0}, c03 = {0, 0};
  Pair c10 = {0, 0}, c11 = {0, 0}, c12 = {0, 0}, c13 = {0, 0};
  for (int32_t p = 0; p < width; ++p) {
    const Pair a0 = Load(a + Tile * p);
    const Pair a1 = Load(a + Tile * p + 2);
    const double* bp = b + Tile * p;
    const Pair b0 = {bp[0], bp[0]}, b1 = {bp[1], bp[1]}, b2 = {bp[2], bp[2]}, b3 = {bp[3], bp[3]};
    c00 += a0 * b0;
    c10 += a1 * b0;
    c01 += a0 * b1;
    c11 += a1 * b1;
    c02 += a0 * b2;
    c12 += a1 * b2;
    c03 += a0 * b3;
    c13 += a1 * b3;
  }
  const Pair upper[Tile] = {c00, c01, c02, c03};
  const Pair lower[Tile] = {c10, c11, c12, c13};
  for (int c = 0; c < Tile; ++c) {
    acc[0][c] = upper[c][0];
    acc[1][c] = upper[c][1];
    acc[2][c] = lower[c][0];
    acc[3][c] = lower[c][1];
  }
}

// Packs rows first..first+count-1 of the width columns at col into tiles of
// four rows (zero beyond), each column scaled by scale[p] when given.
void Pack(const double* f, int32_t ld, int32_t first, int32_t count, int32_t col, int32_t width, const double* scale,
          std::vector<double>& packed)
{
  const int32_t tiles = (count + Tile - 1) / Tile;
  packed.assign(static_cast<std::size_t>(tiles) * width * Tile, 0.0);
  for (int32_t p = 0; p < width; ++p) {
    const double* column = f + static_cast<int64_t>(col + p) * ld + first;
    const double s = scale ? scale[p] : 1.0;
    for (int32_t i = 0; i < count; ++i)
      packed[(static_cast<std::size_t>(i / Tile) * width + p) * Tile + i % Tile] = column[i] * s;
  }
}

// f(i, j) -= sum_p L(i, p) D_p L(j, p) over the trailing rows and columns
// from first on, j <= i, for the panel columns col..col+width-1.
void TrailingUpdate(double* f, int32_t ld, int32_t m, int32_t first, int32_t col, int32_t width, bool parallel)
{
  const int32_t count = m - first;
  if (count <= 0)
    return;
  std::vector<double> a, b, pivots(static_cast<std::size_t>(width));
  for (int32_t p = 0; p < width; ++p)
    pivots[p] = f[static_cast<int64_t>(col + p) * ld + col + p];
  Pack(f, ld, first, count, col, width, nullptr, a);
  Pack(f, ld, first, count, col, width, pivots.data(), b);
  const int32_t tiles = (count + Tile - 1) / Tile;
  const auto rowTile = [&](int32_t ti) {
    double acc[Tile][Tile];
    for (int32_t tj = 0; tj <= ti; ++tj) {
      TileProduct(a.data() + static_cast<std::size_t>(ti) * width * Tile,
                  b.data() + static_cast<std::size_t>(tj) * width * Tile, width, acc);
      for (int32_t c = 0; c < Tile; ++c) {
        const int32_t j = tj * Tile + c;
        if (j >= count)
          break;
        double* column = f + static_cast<int64_t>(first + j) * ld + first;
        for (int32_t r = 0; r < Tile; ++r) {
          const int32_t i = ti * Tile + r;
          if (i >= j && i < count)
            column[i] -= acc[r][c];
        }
      }
    }
  };
  if (parallel && tiles >= 2 * ParallelTileRows) {
    fluvane::ForkChunks(tiles, ParallelTileRows, rowTile);
  } else {
    for (int32_t ti = 0; ti < tiles; ++ti)
      rowTile(ti);
  }
}

// Unblocked right-looking LDL^T of the panel columns col..end-1 over rows
// col..m-1, updating only inside the panel.
int32_t FactorPanel(double* f, int32_t ld, int32_t m, int32_t col, int32_t end, const char* skipTest, double tol)
{
  for (int32_t j = col; j < end; ++j) {
    double* cj = f + static_cast<int64_t>(j) * ld;
    const double d = cj[j];
    if (!skipTest[j] && !(d >= tol))
      return j;
    // Column c of the panel: f(i, c) -= L(i, j) d L(c, j) = f(i, j) f(c, j) / d.
    for (int32_t c = j + 1; c < end; ++c) {
      const double w = cj[c] / d;
      double* cc = f + static_cast<int64_t>(c) * ld;
      for (int32_t i = c; i < m; ++i)
        cc[i] -= cj[i] * w;
    }
    for (int32_t i = j + 1; i < m; ++i)
      cj[i] /= d;
  }
  return -1;
}

}  // namespace

int32_t PartialLdlt(double* f, int32_t m, int32_t k, const char* skipTest, double tol, bool parallel)
{
  for (int32_t col = 0; col < k; col += PanelWidth) {
    const int32_t end = std::min(col + PanelWidth, k);
    const int32_t failed = FactorPanel(f, m, m, col, end, skipTest, tol);
    if (failed >= 0)
      return failed;
    TrailingUpdate(f, m, m, end, col, end - col, parallel);
  }
  return -1;
}

}  // namespace strakon
