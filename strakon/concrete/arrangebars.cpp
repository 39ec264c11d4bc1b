/*
 * Chooses the longitudinal bars of a section's two faces from their required steel areas.
 * ArrangeBars first sets two corner bars per face, then asks ChooseBars for one group of
 * intermediate bars to cover what the corners leave, and finally updates the mechanical covers. A
 * return of -1 skips that update and can leave the faces with only part of their bars.
 */
#include <algorithm>
#include <cmath>

#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/concretesection.h"

namespace strakon {

namespace {

constexpr double Tolerance = 1e-7;
// Bars sit at most this far apart, m.
constexpr double MaxBarSpacing = 0.30;
// Bound on any number of bars of one group.
constexpr double MaxBars = 1e9;

void SetCorner(BarLayout& face, int d)
{
  face = BarLayout();
  face.count = 1;
  face.diameter[0] = d;
  face.bars[0] = 2.0;
}

void AddIntermediate(BarLayout& face, int d, int n)
{
  face.count = 2;
  face.diameter[1] = d;
  face.bars[1] = n;
}

}  // namespace

// The intermediate bars of the remaining area: the admissible diameter of
// least cost (the earlier one on equal cost) and its number n; -1 when none.
int ConcreteSection::ChooseBars(double remaining, int reference, double W1, double H1, double W2, double H2,
                                int& n) const
{
  const ConcreteDesign& design = *owner;
  auto spacingOk = [&](double bars) {
    return W2 / (bars + 1) <= MaxBarSpacing && W2 / (bars + 1) <= 3.0 * h &&
           (arrangement != 3 || H2 / (bars + 1) <= MaxBarSpacing);
  };
  int best = -1;
  double bestCost = 0.0;
  for (int d : design.longitudinalDiameters) {
    const double a = BarArea(d);
    // Rounds up to the bars that cover the area: a ratio of 2.85 gives 3. Subtracting the
    // tolerance keeps an exact 3 from becoming 4.
    double count = std::min(std::trunc(remaining / a - Tolerance) + 1.0, MaxBars);
    if (!spacingOk(count)) {
      // Straight to the first count the spacing rules can allow, then on.
      const double least = std::max({W2 / MaxBarSpacing, W2 / (3.0 * h), arrangement == 3 ? H2 / MaxBarSpacing : 0.0});
      count = std::max(count, std::min(std::ceil(least) - 1.0, MaxBars));
      // The few extra steps absorb rounding in the estimate; a diameter that still fails is
      // skipped.
      for (int k = 0; k < 4 && !spacingOk(count); ++k)
        count += 1.0;
      if (!spacingOk(count))
        continue;
    }
    const double dm = d / 1000.0;
    const double L1 = arrangement == 3 && b >= h ? H1 : W1;
    // The bars stand between two corner bars, hence count + 1 gaps: 3 x 16 in 0.206 m leave 0.0395
    // m each.
    const double gap = (L1 - count * dm) / (count + 1);
    const double smin = std::max(design.separation, dm);
    if (gap < smin && count > 2)
      continue;
    // Cost is the steel provided over the steel needed. One or two bars that are too tight stay
    // eligible at double cost, while more were rejected above.
    double cost = count * a / remaining;
    if (gap < smin)
      cost *= 2.0;
    // Each millimetre below the corner diameter adds 15 %, so 12 against 16 costs 1.6 times as
    // much.
    if (d < reference)
      cost *= 1.0 + 0.15 * (reference - d);
    if (spacedLayout == 1 && d == reference)
      cost *= 0.8;
    if (best < 0 || cost < bestCost) {
      best = d;
      bestCost = cost;
      n = static_cast<int>(count);
    }
  }
  return best;
}

int ConcreteSection::ArrangeBars()
{
  const ConcreteDesign& design = *owner;
  const std::vector<int>& D = design.longitudinalDiameters;
  if (D.empty())
    return -1;
  const bool symmetric = arrangement == 3;
  const double Atop = symmetric ? std::max(AsTop, AsBot) : AsTop;
  const double Abot = symmetric ? std::max(AsTop, AsBot) : AsBot;
  double Aref = symmetric ? std::max(AsTop, AsBot) : std::min(AsTop, AsBot);
  // The share of the two corner bars of a wide face with bars 0.30 m apart.
  if (b > 0.39)
    Aref *= 2.0 / ((b - 0.1) * 3.3333333333333335 + 1.0);

  // The first listed diameter whose pair covers Aref wins, so the list order matters; the last one
  // serves when none does.
  int corner = D.back();
  for (int d : D) {
    if (2.0 * BarArea(d) >= Aref) {
      corner = d;
      break;
    }
  }
  const int dt = carriedTop.count > 0 ? carriedTop.diameter[0] : corner;
  const int db = carriedBottom.count > 0 ? carriedBottom.diameter[0] : corner;
  SetCorner(top, dt);
  SetCorner(bottom, db);
  if (2.0 * BarArea(db) >= Abot - Tolerance && 2.0 * BarArea(dt) >= Atop - Tolerance) {
    ComputeMechanicalCovers();
    return 0;
  }

  const double Rbot = std::max(0.0, Abot - 2.0 * BarArea(db));
  const double Rtop = std::max(0.0, Atop - 2.0 * BarArea(dt));
  const double c = design.covering, dtm = dt * 0.001;
  // W1 and H1 are clear lengths between corner bars, W2 and H2 run between their axes: b = 0.30, c
  // = 0.035 and 12 mm give 0.206 and 0.218.
  const double W1 = b - 2.0 * (c + dtm), H1 = h - 2.0 * (c + dtm);
  const double W2 = b - (2.0 * c + dtm), H2 = h - (2.0 * c + dtm);
  int n = 0;
  if (Rbot > Tolerance) {
    const int d = ChooseBars(Rbot, db, W1, H1, W2, H2, n);
    if (d < 0)
      return -1;
    AddIntermediate(bottom, d, n);
    // Both faces take this one choice, so the top needs no search of its own.
    if (symmetric) {
      AddIntermediate(top, d, n);
      ComputeMechanicalCovers();
      return 0;
    }
  }
  if (Rtop > Tolerance) {
    const int d = ChooseBars(Rtop, dt, W1, H1, W2, H2, n);
    if (d < 0)
      return -1;
    AddIntermediate(top, d, n);
  }
  ComputeMechanicalCovers();
  return 0;
}

}  // namespace strakon
