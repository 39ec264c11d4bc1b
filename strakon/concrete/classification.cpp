/*
 * Picks the cross-sections at which a bar is checked, from the extremes of its ULS axial force and
 * moments. A first pass over the stored results fixes the main axis and then the member and
 * bending classes, which the element use and shellMode may override. A bending class other than 1
 * ends with one section at x = 0, while class 1 goes on to sample the envelope along the bar.
 * mainAxis must be set before that sampling, because GiveUltimateEnvelopeAt reads it to select the
 * main moment.
 */
#include <algorithm>
#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/concrete/concretedesign.h"

namespace strakon {

namespace {

constexpr double Tolerance = 1e-7;

struct Range {
  double min = 0.0, max = 0.0;

  void Widen(double v, bool first)
  {
    if (first || v < min)
      min = v;
    if (first || v > max)
      max = v;
  }
  double Magnitude() const { return std::max(std::fabs(min), std::fabs(max)); }
};

// The envelope value of larger magnitude, the maximum on equal magnitudes.
double Dominant(const double pair[2])
{
  return std::fabs(pair[1]) >= std::fabs(pair[0]) ? pair[1] : pair[0];
}

}  // namespace

int ConcreteDesign::ChooseSections(FormatWriter& writer)
{
  // The negated comparisons reject a NaN width as well as a zero or negative one.
  if (ultimateCount < 1 || !(widthY > 0.0) || !(widthZ > 0.0))
    FatalMessage("error in ChooseSections\n");
  int result = 0;

  Range N, M4, M5;
  for (int k = 0; k < ultimateCount; ++k) {
    for (int p = 0; p < resultPoints; ++p) {
      const double* r = &ultimateResults[(static_cast<std::size_t>(k) * resultPoints + p) * Components];
      const bool first = k == 0 && p == 0;
      N.Widen(r[0], first);
      M4.Widen(r[4], first);
      M5.Widen(r[5], first);
    }
  }
  maxAxial = N.Magnitude();
  const double MY = M4.Magnitude(), MZ = M5.Magnitude();
  // Equivalent to comparing each moment divided by its own depth; a tie within the tolerance goes
  // to axis 1. With widths 0.5 and 0.3, MZ = 50 counts as 30 against MY.
  mainAxis = (widthZ / widthY) * MZ >= MY + Tolerance ? 0 : 1;
  const double Mmain = mainAxis == 0 ? MZ : MY, Msec = mainAxis == 0 ? MY : MZ;
  const double d = mainAxis == 0 ? widthY : widthZ;

  // The quotient is an eccentricity, and the first test keeps a zero force out of the division.
  // Positive N is tension: a range from -1000 to 200 gives class 2, since 200 exceeds 100, and one
  // from -1000 to 50 gives class 1.
  if (maxAxial > Tolerance && Mmain / maxAxial < 3.0 * d) {
    bendingClass = 3;
    memberClass = N.max > 0.0 && std::fabs(N.max) > 0.1 * std::fabs(N.min) ? 2 : 1;
  } else {
    memberClass = 3;
    bendingClass = Msec <= 0.1 * Mmain ? 1 : 3;
  }
  switch (elementUse) {
    case Support:
      // The error does not end the method: sections are still initialised from the classes found
      // above, and -1 is returned with them.
      if (N.max > Tolerance) {
        writer.Write("h1", "Error: un pilar no puede tener tracciones");
        result = -1;
      } else {
        memberClass = 1;
        bendingClass = 3;
      }
      break;
    case BeamCentral:
    case BeamExtremes:
    case BeamAll:
      memberClass = 3;
      bendingClass = 1;
      break;
    case Wall:
      bendingClass = 1;
      break;
    default:
      break;
  }
  if (shellMode != 0)
    bendingClass = 1;

  const double b = mainAxis == 0 ? widthZ : widthY, h = mainAxis == 0 ? widthY : widthZ;
  governingSection = 0;
  if (bendingClass != 1) {
    sectionCount = 1;
    sections[0].Init(1, memberClass, bendingClass, this, 0.0, b, h);
    return result;
  }

  const double L = length;
  double xPos = 0.0, MPos = 0.0, xNeg = 0.0, MNeg = 0.0;
  bool first = true;
  const double step = 0.05 * L;
  // Samples 21 positions; the tolerance admits the last one when the summed steps land just past
  // L. An extreme is replaced only by a clearly larger one, so a level stretch keeps its first
  // position.
  for (double x = 0.0; x <= L + Tolerance; x += step) {
    double n[2], m[2];
    GiveUltimateEnvelopeAt(x, n, m, nullptr);
    if (first || m[1] > MPos + Tolerance)
      xPos = x, MPos = m[1];
    if (first || m[0] < MNeg - Tolerance)
      xNeg = x, MNeg = m[0];
    first = false;
    // A zero length gives a zero step, which would never leave the loop.
    if (step <= 0.0)
      break;
  }

  double xm = 0.0, Mm = 0.0, M0 = 0.0, ML = 0.0;
  sectionCount = 0;
  if (0.3 * L < xPos && xPos < 0.7 * L)
    xm = xPos, Mm = MPos, sectionCount = 3;
  else if (0.3 * L < xNeg && xNeg < 0.7 * L)
    xm = xNeg, Mm = MNeg, sectionCount = 3;
  // Three sections remain only if neither end has a moment of the same sign above a tenth of Mm.
  // With Mm = 135, ends of 0 pass, but an end of 20 exceeds 13.5 and resets the count.
  if (sectionCount == 3) {
    double n[2], m[2];
    GiveUltimateEnvelopeAt(0.0, n, m, nullptr);
    M0 = Dominant(m);
    GiveUltimateEnvelopeAt(L, n, m, nullptr);
    ML = Dominant(m);
    if ((Mm > 0.0 && (M0 > 0.1 * Mm || ML > 0.1 * Mm)) || (Mm < 0.0 && (M0 < 0.1 * Mm || ML < 0.1 * Mm)))
      sectionCount = 0;
  }
  if (elementUse == BeamCentral || elementUse == BeamExtremes || elementUse == Plate || elementUse == Shell ||
      elementUse == Wall)
    sectionCount = 1;

  if (sectionCount == 3) {
    sections[0].Init(1, Mm > 0.0 ? 4 : 5, 2, this, xm, b, h);
    sections[1].Init(2, M0 > 0.0 ? 4 : 5, 2, this, 0.0, b, h);
    sections[2].Init(3, ML > 0.0 ? 4 : 5, 2, this, L, b, h);
    // The strict comparisons leave the intermediate section governing on equal magnitudes.
    if (std::fabs(M0) > std::fabs(Mm))
      governingSection = 1;
    if (std::fabs(ML) > std::fabs(Mm) && std::fabs(ML) > std::fabs(M0))
      governingSection = 2;
    return result;
  }

  sectionCount = 1;
  double x = 0.0;
  int situation = 0;
  if (elementUse == BeamCentral || elementUse == BeamExtremes) {
    // At equal distances from midspan both flags are true, so the positive extreme is taken for
    // either use.
    const bool nearer = std::fabs(0.5 * L - xPos) <= std::fabs(0.5 * L - xNeg);
    const bool farther = std::fabs(0.5 * L - xPos) >= std::fabs(0.5 * L - xNeg);
    const bool positive = elementUse == BeamCentral ? nearer : farther;
    x = positive ? xPos : xNeg;
    situation = (positive ? MPos : MNeg) >= Tolerance ? 4 : 5;
  } else {
    x = std::fabs(MNeg) >= std::fabs(MPos) ? xNeg : xPos;
    // Situation 3 is for an envelope with both signs: MPos = 40 and MNeg = -60 give 3 at xNeg.
    // Without a negative moment it is 4, and without a positive one 5.
    situation = MPos > -Tolerance && MNeg > -Tolerance ? 4 : MPos >= Tolerance ? 3 : 5;
  }
  sections[0].Init(1, situation, bendingClass, this, x, b, h);
  return result;
}

}  // namespace strakon
