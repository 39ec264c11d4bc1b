/*
 * Checks the longitudinal bars of a section in bending with axial force and, in design mode,
 * enlarges them until they suffice. CheckPosition takes the governing forces at a position from
 * the envelope of the owner and passes each pair to DesignBending, which alternates a safety
 * calculation with a growth step of GrowFaces. The steel areas, the bar layout and the flag for
 * counted compression bars belong to the section, so what one check changes is the starting point
 * of the next.
 */
#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/concretesection.h"
#include "strakon/concrete/report/textformat.h"

namespace strakon {

namespace {

constexpr double Tolerance = 1e-7;

}  // namespace

bool ConcreteSection::GrowFaces(double& f, bool negative, double rememberedTop, double rememberedBot, bool layOutLast)
{
  bool growTop, growBot;
  if (arrangement == 3) {
    growTop = growBot = true;
  } else if (compressionBarsCounted) {
    // The smaller face; both when they are equal.
    growTop = AsTop <= AsBot + Tolerance;
    growBot = AsBot <= AsTop + Tolerance;
  } else {
    growTop = negative;
    growBot = !negative;
  }
  if (growTop)
    AsTop *= f;
  if (growBot)
    AsBot *= f;
  // When the bars cannot be laid out, the growth is taken back and tried again in steps of 1 %. If
  // those fail too, the areas return to the remembered ones, compression bars count from then on
  // and the steps are 10 % again.
  if (ArrangeBars() == -1 && !compressionBarsCounted && situation != 2) {
    if (arrangement == 3)
      AsTop /= f, AsBot /= f;
    else if (negative)
      AsTop /= f;
    else
      AsBot /= f;
    if (!layOutLast)
      ArrangeBars();
    if (f <= 1.01 + Tolerance) {
      AsTop = rememberedTop;
      AsBot = rememberedBot;
      compressionBarsCounted = 1;
      f = 1.1;
    } else {
      f = 1.01;
    }
    if (layOutLast)
      ArrangeBars();
  }
  // Returning false ends the growth of the caller: 375 cm2 per face for 0.30 x 0.50.
  const double limit = 0.25 * b * h;
  return AsTop <= limit && AsBot <= limit;
}

double ConcreteSection::DesignBending(double N, double M, double x_, int design, FormatWriter& writer)
{
  // Growth multiplies the areas, so a face without steel could never gain any.
  if (AsTop < Tolerance || AsBot < Tolerance)
    return -1.0;
  const double rememberedTop = AsTop, rememberedBot = AsBot;
  double f = 1.1;
  const bool negative = M <= 0.0;
  const double limit = 0.25 * b * h;
  double ratio = 0.0;
  bool passed = false;
  for (;;) {
    ratio = CalcSafetyAlongRay(N, M);
    // Without design the first ratio stands, whether it suffices or not.
    if (ratio > 1.0 - Tolerance || !design) {
      passed = true;
      break;
    }
    if (!GrowFaces(f, negative, rememberedTop, rememberedBot, false))
      break;
  }
  if (!passed) {
    // No layout belongs to the limit areas; the ratio stays that of the last calculation, below 1.
    top.count = bottom.count = 0;
    AsTop = AsBot = limit;
  }
  writer.Write("p", compressionBarsCounted ? "Se considera la armadura de compresi\xF3n para el c\xE1lculo."
                                           : "No se considera la armadura de compresi\xF3n para el c\xE1lculo.");
  writer.Write("p", Format("A<sub>s,inf</sub>=%.3gcm<sup>2</sup>&nbsp;&nbsp;A<sub>s,sup</sub>=%.3gcm<sup>2</sup>",
                           AsBot * 1e4, AsTop * 1e4));
  const char* line = "Posici\xF3n x=%gm;&nbsp;&nbsp;Axil=%gkN&nbsp;&nbsp Momento=%gkN\xB7m %s\n";
  if (ratio > 1.0 - Tolerance)
    writer.Write("p", Format(line, x_, N * 0.001, M * 0.001, "CUMPLE"));
  else
    writer.WriteRed("p", Format(line, x_, N * 0.001, M * 0.001, "NO CUMPLE"));
  return ratio;
}

double ConcreteSection::CheckPosition(int situation_, double x_, std::vector<ForcePair>* points, int design,
                                      FormatWriter& writer)
{
  double axial[2] = {0.0, 0.0}, main[2] = {0.0, 0.0};
  owner->GiveUltimateEnvelopeAt(x_, axial, main, nullptr);
  const double M = situation_ == 4 ? main[1] : main[0];
  const double Nmin = axial[0], Nmax = axial[1];
  auto check = [&](double N) {
    const double r = DesignBending(N, M, x_, design, writer);
    if (points)
      points->push_back({N, M});
    return r;
  };
  if (Nmin <= -Tolerance && Nmax >= Tolerance) {
    // Held in a variable so that Nmin is checked and stored before Nmax; the order of evaluating
    // two arguments is not fixed.
    const double first = check(Nmin);
    return std::min(first, check(Nmax));
  }
  return check(Nmin <= -Tolerance ? Nmin : Nmax);
}

}  // namespace strakon
