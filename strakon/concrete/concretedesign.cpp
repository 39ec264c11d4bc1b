#include "strakon/concrete/concretedesign.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace strakon {

namespace {

constexpr double Tolerance = 1e-7;

// Sets {minimum, maximum} from the first value, then widens them.
void Widen(double pair[2], double v, bool first)
{
  if (first || v < pair[0])
    pair[0] = v;
  if (first || v > pair[1])
    pair[1] = v;
}

// Keeps the value of largest magnitude; the earlier one on equal magnitudes.
void KeepLarger(double& kept, double v)
{
  if (std::fabs(v) > std::fabs(kept))
    kept = v;
}

}  // namespace

StirrupRecord::StirrupRecord() : transverseSafety(DBL_MAX) {}

void StirrupRecord::Reset()
{
  legs = stirrupDiameter = minStirrupDiameter = 0;
  stirrupSpacing = maxStirrupSpacing = requiredArea = 0.0;
  spacingChange = 0;
  changePosition = widerSpacing = 0.0;
}

ConcreteDesign::ConcreteDesign() = default;

double ConcreteDesign::ValueAt(const std::vector<double>& results, int k, double x, int c) const
{
  const int n = resultPoints;
  const double* R = results.data() + static_cast<std::size_t>(k) * n * Components + c;
  if (n <= 1)
    return R[0];
  // t = (n - 1)(x - i L/(n - 1))/L, taken from the same product as i so that
  // a result point's own position gives its value exactly.
  const double u = (x / length) * (n - 1);
  // Positions are within the bar; the last interval also serves its end.
  const int i = std::min(std::max(static_cast<int>(u - Tolerance), 0), n - 2);
  const double t = u - i;
  return (1.0 - t) * R[i * Components] + t * R[(i + 1) * Components];
}

int ConcreteDesign::Envelope(const std::vector<double>& results, int count, double x, double axial[2], double main[2],
                             double secondary[2]) const
{
  for (int k = 0; k < count; ++k) {
    Widen(axial, ValueAt(results, k, x, 0), k == 0);
    Widen(main, ValueAt(results, k, x, MainMomentComponent()), k == 0);
    if (secondary)
      Widen(secondary, ValueAt(results, k, x, SecondaryMomentComponent()), k == 0);
  }
  return count > 0 ? 0 : -1;
}

void ConcreteDesign::GiveUltimateEnvelopeAt(double x, double axial[2], double main[2], double secondary[2]) const
{
  Envelope(ultimateResults, ultimateCount, x, axial, main, secondary);
}

int ConcreteDesign::GiveServiceEnvelopeAt(double x, double axial[2], double main[2], double secondary[2]) const
{
  return Envelope(serviceResults, serviceCount, x, axial, main, secondary);
}

void ConcreteDesign::GiveUltimateExtremes(double& axial, double& main, double& secondary) const
{
  const double step = 0.05 * length;
  double n[2] = {0.0, 0.0}, m[2] = {0.0, 0.0}, s[2] = {0.0, 0.0};
  bool first = true;
  for (double x = 0.0; x <= length + Tolerance; x += step) {
    GiveUltimateEnvelopeAt(x, n, m, s);
    if (first) {
      first = false;
      axial = n[0];
      main = m[0];
      secondary = s[0];
    }
    for (int i = 0; i < 2; ++i) {
      KeepLarger(axial, n[i]);
      KeepLarger(main, m[i]);
      KeepLarger(secondary, s[i]);
    }
    if (step <= 0.0)
      break;
  }
}

void ConcreteDesign::GiveShearAt(double x, double& shear) const
{
  x = std::min(x, length);
  for (int k = 0; k < ultimateCount; ++k) {
    const double v = ValueAt(ultimateResults, k, x, MainShearComponent());
    if (k == 0)
      shear = v;
    else
      KeepLarger(shear, v);
  }
}

}  // namespace strakon
