#include "strakon/concrete/barplacement.h"

#include <algorithm>
#include <cmath>

#include "strakon/concrete/barlayout.h"
#include "strakon/concrete/report/imagewriter.h"

namespace strakon {

namespace {

constexpr int MaxRows = 20;
constexpr double Tolerance = 1e-7;

// One row (or side column): its margin, its gap and the bars of each group.
struct Row {
  double margin = 0.0;
  double gap = 0.0;
  int bars[BarLayout::MaxGroups] = {};
};

struct Placement {
  int rows = 0;  // MaxRows + 1 when bars were left over
  Row row[MaxRows];
  double area = 0.0;    // of the placed bars, m2
  double moment = 0.0;  // of their areas about the face, m3
};

struct Face {
  int n;
  const int* diameters;
  const int* bars;
  double c;
  double dmax;  // m
  double sep;   // raised separation, m
};

// Fills rows across the length `across`; the margins of rows 2 and on are
// c + (dmax + separation) * later.
Placement Fill(const Face& f, double across, double later)
{
  Placement out;
  int left[BarLayout::MaxGroups];
  int remaining = 0;
  for (int g = 0; g < f.n; ++g) {
    left[g] = std::max(f.bars[g], 0);
    remaining += left[g] > 0;
  }
  const double step = f.dmax + f.sep;
  int k = 0;
  for (; k < MaxRows && remaining > 0; ++k) {
    Row& row = out.row[k];
    row.margin = k == 0 ? f.c : step * later + f.c;
    const double A = across - 2.0 * row.margin;
    double u = 0.0;
    int p = 0;
    for (int g = 0; g < f.n; ++g) {
      const int r = left[g];
      if (r <= 0)
        continue;
      const double d = f.diameters[g] * 0.001;
      int m = r;
      if ((r + p - 1) * f.sep + r * d + u > A + Tolerance) {
        // The largest m < r that still fits, found from the linear bound.
        const double per = f.sep + d;
        const double room = A + Tolerance - u - (p - 1) * f.sep;
        m = per > 0.0 ? static_cast<int>(std::clamp(std::floor(room / per), 0.0, r - 1.0)) : r - 1;
        while (m > 0 && (m + p - 1) * f.sep + m * d + u > A + Tolerance)
          --m;
      }
      if (m > 0) {
        row.bars[g] = m;
        left[g] -= m;
        remaining -= left[g] == 0;
        u += m * d;
        p += m;
        const double a = BarArea(f.diameters[g]);
        out.area += m * a;
        out.moment += m * a * (k * step + f.c + d * 0.5);
      }
      if (m < r)
        break;
    }
    row.gap = p > 1 ? (A - u) / (p - 1) : 0.0;
  }
  out.rows = remaining > 0 ? MaxRows + 1 : k;
  return out;
}

int RowCount(const Placement& p)
{
  return std::min(p.rows, MaxRows);
}

// Draws the bars of one row or column between the pens at its two ends,
// along the line `at`; across maps a position along the row to the image.
template <typename Put>
void DrawRow(const Face& f, const Row& row, double start, double end, Put put)
{
  int inRow = 0;
  for (int g = 0; g < f.n; ++g)
    inRow += row.bars[g];
  double lo = start, hi = end;
  for (int g = 0; g < f.n; ++g) {
    const double rho = f.diameters[g] * 0.0005;
    for (int left = row.bars[g]; left > 0;) {
      put(lo + rho, rho);
      lo += 2.0 * rho + row.gap;
      --left, --inRow;
      if (left > 0 && inRow > 0) {
        put(hi - rho, rho);
        hi -= 2.0 * rho + row.gap;
        --left, --inRow;
      }
    }
  }
}

void DrawBar(ImageWriter& images, double x, double y, double rho)
{
  images.Circle(x, y, rho);
  if (DxfWriter* dxf = images.ActiveDxf())
    dxf->WriteCircle(x + images.dxfOffsetX, y + images.dxfOffsetY, rho, 1);
}

}  // namespace

void PlaceFaceBars(int n, const int* diameters, const int* bars, double c, double s, double b, double h,
                   int bothDirections, int top, double* cover, ImageWriter* images)
{
  n = std::clamp(n, 0, BarLayout::MaxGroups);
  double dmax = 0.0;
  for (int g = 0; g < n; ++g)
    dmax = std::max(dmax, diameters[g] * 0.001);
  const Face f{n, diameters, bars, c, dmax, std::max(s, dmax)};

  Placement rows = Fill(f, b, bothDirections ? 1 : 0);
  Placement sides;
  if (bothDirections) {
    sides = Fill(f, h, 1.0);
    for (int pass = 2; pass <= MaxRows; ++pass) {
      const Placement nextRows = Fill(f, b, RowCount(sides));
      const Placement nextSides = Fill(f, h, 1.0);
      const bool settled = nextRows.rows == rows.rows && nextSides.rows == sides.rows;
      rows = nextRows;
      sides = nextSides;
      if (settled)
        break;
    }
  }
  if (cover)
    *cover = rows.area > 0.0 ? rows.moment / rows.area : c;
  if (!images)
    return;

  const double step = dmax + f.sep;
  for (int k = 0; k < RowCount(rows); ++k) {
    const double y = top ? h - c - dmax / 2 - k * step : c + dmax / 2 + k * step;
    const Row& row = rows.row[k];
    DrawRow(f, row, row.margin, b - row.margin, [&](double x, double rho) { DrawBar(*images, x, y, rho); });
  }
  if (!bothDirections)
    return;
  for (int k = 0; k < RowCount(sides); ++k) {
    const double x = top ? c + dmax / 2 + k * step : b - c - dmax / 2 - k * step;
    const Row& column = sides.row[k];
    DrawRow(f, column, column.margin, h - column.margin, [&](double y, double rho) { DrawBar(*images, x, y, rho); });
  }
}

}  // namespace strakon
