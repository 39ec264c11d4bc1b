// Buckling of compressed members (EHE, 1998, art. 43.5): the approximate
// method of 43.5.2 with the minimum eccentricity of 42.2.1, and biaxial
// bending by M_xd / M_xu + M_yd / M_yu < 1 (43.5.3).
#include <cmath>

#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/concretesection.h"
#include "strakon/concrete/report/textformat.h"

namespace strakon {

namespace {

// One absolute threshold serves forces in N, lengths in m and steel areas in m2, where it equals
// 0.1 mm2.
constexpr double Tolerance = 1e-7;

// Zero counts as positive, so a zero eccentricity is amplified to the positive side.
double Sign(double v)
{
  return v < 0.0 ? -1.0 : 1.0;
}

// Buckling in one direction of depth `depth`: the eccentricity e amplified
// when 35 <= slenderness <= 100; false above 100.
bool Buckling(double& e, double depth, const ConcreteDesign& design, bool aboutY, FormatWriter& writer)
{
  // The radius of gyration of a rectangle is depth / sqrt(12): a depth of 0.30 gives 0.0866, and a
  // buckling length of 5 a slenderness of 57.7.
  const double ic = std::sqrt(depth * depth / 12.0), l0 = design.alpha * design.length, lambda = l0 / ic;
  writer.Write("h4", Format("Comprobaci\xF3n a pandeo seg\xFAn momento M<sub>%s</sub> (EHE 43.5)", aboutY ? "y" : "z"));
  writer.Write("p", Format("Factor de longitud de pandeo <sym>a</sym>=%g", design.alpha));
  writer.Write("p", Format("Esbeltez mec\xE1nica E=l<sub>0</sub>/i=<sym>a</sym>l/sqrt(I/A)=%g", lambda));
  if (lambda < 35.0)
    writer.Write("p", "No hace falta realizar la comprobaci\xF3n");
  if (lambda > 100.0) {
    writer.WriteRed("h4", "Este programa no puede dimensionar a pandeo para esbelteces mayores que 100");
    return false;
  }
  if (lambda >= 35.0) {
    // The design yield strain: 500e6 / 1.15 / 2e11 = 0.00217.
    const double ey = design.fyk / design.gammaS / design.Es;
    // The formula takes a magnitude, because its denominator h + 10 ee would reach zero at ee = -h
    // / 10. The sign is put back afterwards.
    e = Sign(e) * CalcBucklingEccentricity(std::fabs(e), depth, l0, ic, ey, writer);
  }
  return true;
}

}  // namespace

// Expects ee >= 0 and lengths in m, and returns ee plus the added eccentricity. The quotient in h
// and ee is 1 at ee = 0 and stays below 2, so even a centred force gets an added eccentricity. The
// factor 1.18 is the 1 + 0.12 * 1.5 printed below.
double CalcBucklingEccentricity(double ee, double h, double l0, double ic, double ey, FormatWriter& writer)
{
  const double ea = 1.18 * (ey + 0.004) * (h + 20.0 * ee) / (h + 10.0 * ee) * l0 * l0 / (50.0 * ic);
  const double total = ee + ea;
  writer.Write("p", "M\xE9todo aproximado (EHE 43.5.2)");
  writer.Write("p",
               "e<sub>a</sub>=(1+0.12*<sym>b</sym>)(<sym>e</sym><sub>y</sub>+<sym>e</sym>)(h+20e<sub>e</sub>)/"
               "(h+10e<sub>e</sub>)l<sub>0</sub><sup>2</sup>/(50i<sub>c</sub>)");
  writer.Write("p", Format("e<sub>a</sub>=(1+0.12\xB7%g)(%g+%g)(%g+20\xB7%g)/(%g+10\xB7%g)%g/(50\xB7%g)=%gm", 1.5, ey,
                           0.004, h, ee, h, ee, l0 * l0, ic, ea));
  writer.Write("p", Format("e<sub>tot</sub>=e<sub>e</sub>+e<sub>a</sub>=%g &gt; e<sub>2</sub>=%g", total, ee));
  return total;
}

// Replaces M1 and M2 in place by N times the corrected eccentricities. On -1 the direction that
// failed keeps its moment, but M1 has already been replaced if the second direction is the one
// that failed.
int ConcreteSection::CalcDesignMoments(double N, double& M1, double& M2, FormatWriter& writer)
{
  const ConcreteDesign& D = *owner;
  writer.Write("p", Format("A<sub>s,inf</sub>=%.3gcm<sup>2</sup>&nbsp;&nbsp;A<sub>s,sup</sub>=%.3gcm<sup>2</sup>",
                           AsBot * 1e4, AsTop * 1e4));
  writer.Write("p",
               Format("Posici\xF3n x=%g;&nbsp;&nbsp;Axil=%gkN Momento M<sub>%s</sub>=%gkN\xB7m M<sub>%s</sub>=%gkN"
                      "\xB7m \n",
                      x, N * 0.001, D.mainAxis == 1 ? "y" : "z", M1 * 0.001, D.mainAxis == 1 ? "z" : "y", M2 * 0.001));
  // Without an axial force there is no eccentricity: the pair is checked as
  // bending as it acts.
  if (std::fabs(N) < Tolerance)
    return 0;
  double e1 = M1 / N;
  // The sign is taken before the minimum is applied, so that e1 * N keeps the sense of M1. For M1
  // = 0 it is positive: N = -1000e3 and h = 0.30 give e1 = 0.02 and M1 = -20e3.
  const double sign = std::fabs(e1) > Tolerance ? Sign(e1) : 1.0;
  if (std::fabs(e1) < 0.05 * h)
    e1 = sign * 0.05 * h;
  // Together with the step above this gives the larger of h / 20 and 2 cm; the two meet at h =
  // 0.40.
  if (std::fabs(e1) < 0.02)
    e1 = sign * 0.02;
  writer.Write("h4", "Excentricidad m\xEDnima (EHE 42.2.1)");
  // h * 5 is h / 20 converted from m to cm.
  writer.Write("p", Format("e=%gcm &gt; h/20=%gcm", std::fabs(e1) * 100, h * 5));
  writer.Write("p", Format("e=%gcm &gt; 2cm", std::fabs(e1) * 100));
  if (!Buckling(e1, h, D, D.mainAxis == 1, writer))
    return -1;
  M1 = e1 * N;
  // The second direction has depth b and gets no minimum eccentricity, so only buckling can change
  // M2.
  double e2 = M2 / N;
  if (!Buckling(e2, b, D, D.mainAxis != 1, writer))
    return -1;
  M2 = e2 * N;
  return 0;
}

double ConcreteSection::DesignBiaxial(double N, double M1, double M2, double x_, int design, FormatWriter& writer)
{
  if (AsTop < Tolerance || AsBot < Tolerance)
    return -1.0;
  if (CalcDesignMoments(N, M1, M2, writer) < 0) {
    // With the areas cleared, each later call on this section returns -1.0 at the first test until
    // steel is set again.
    AsTop = AsBot = 0.0;
    top.count = bottom.count = 0;
    return -1.0;
  }
  const double rememberedTop = AsTop, rememberedBot = AsBot, limit = 0.25 * b * h;
  double f = 1.1, r1 = 0.0, r2 = 0.0, I = 10.0;
  for (;;) {
    r1 = CalcSafetyAtAxial(N, M1);
    r2 = CalcSafetyAtAxial(N, M2);
    // Both ratios are taken at the full N. Ratios 2 and 4 give I = 0.75 and a result of 1.33; a
    // ratio that is not above the tolerance gives I = 10 and a result of 0.1.
    I = r1 > Tolerance && r2 > Tolerance ? 1.0 / r2 + 1.0 / r1 : 10.0;
    // A verification leaves after one evaluation, while design mode repeats with more steel until
    // the sum holds.
    if (I <= 1.0 + Tolerance || !design)
      break;
    if (!GrowFaces(f, M1 <= 0.0, rememberedTop, rememberedBot, true)) {
      top.count = bottom.count = 0;
      AsTop = AsBot = limit;
      break;
    }
  }

  const bool biaxial = std::fabs(M2) > 0.05 * std::fabs(M1), holds = I <= 1.0 + Tolerance;
  writer.Write("h4", biaxial ? "Comprobaci\xF3n para flexi\xF3n compuesta esviada (EHE 43.5.3)"
                             : "Comprobaci\xF3n para flexi\xF3n compuesta");
  writer.Write("p", compressionBarsCounted ? "Se considera la armadura de compresi\xF3n para el c\xE1lculo."
                                           : "NO se considera la armadura de compresi\xF3n para el c\xE1lculo.");
  auto verdict = [&](const std::string& line) {
    if (holds)
      writer.Write("p", line + " CUMPLE\n");
    else
      writer.WriteRed("p", line + " NO CUMPLE\n");
  };
  if (!biaxial) {
    verdict(Format("Posici\xF3n x=%g;&nbsp;&nbsp;Axil=%gkN M=%gkN\xB7m", x_, N * 0.001, M1 * 0.001));
  } else {
    writer.Write("p", Format("Posici\xF3n x=%g;&nbsp;&nbsp;Axil=%gkN M<sub>1</sub>=%gkN\xB7m M<sub>2</sub>=%gkN\xB7m\n",
                             x_, N * 0.001, M1 * 0.001, M2 * 0.001));
    writer.Write("p", "M<sub>xd</sub>/M<sub>xu</sub>+M<sub>yd</sub>/M<sub>yu</sub>&lt;1.0");
    verdict(Format("%.3g+%.3g=%.3g&lt;1.0", 1.0 / r1, 1.0 / r2, I));
  }
  return 1.0 / I;
}

// Runs DesignBiaxial on four pairs of N and M1 at each of 21 positions and keeps the governing
// one. In design mode the section's steel carries over from one combination to the next, so it
// accumulates over the envelope. A result of -1.0 is below every ratio and therefore governs.
double ConcreteSection::CheckCompressedMember(std::vector<ForcePair>* points, int& pairCount, int design,
                                              FormatWriter& writer)
{
  const ConcreteDesign& D = *owner;
  double worst = -1.0, xw = 0.0, Nw = 0.0, M1w = 0.0, M2w = 0.0;
  bool kept = false;
  writer.DeActivate();
  const double step = 0.05 * D.length;
  for (double at = 0.0; at <= D.length + Tolerance; at += step) {
    // The envelope call leaves its arguments unchanged without a load case, so they must start at
    // zero.
    double n[2] = {0.0, 0.0}, m1[2] = {0.0, 0.0}, m2[2] = {0.0, 0.0};
    D.GiveUltimateEnvelopeAt(at, n, m1, m2);
    for (double N : n) {
      for (double M1 : m1) {
        const double before = AsTop + AsBot;
        const double r = DesignBiaxial(N, M1, m2[0], at, design, writer);
        // Ratios found before the steel grew belong to a weaker section, so the combination that
        // forced the growth replaces the kept one even with a higher ratio.
        const bool grew = design && AsTop + AsBot > before + Tolerance;
        if (!kept || r < worst || grew) {
          kept = true;
          worst = r;
          xw = at, Nw = N, M1w = M1, M2w = m2[0];
        }
      }
    }
    if (step <= 0.0)
      break;
  }
  writer.PopActive();
  // These are the acting moments, without minimum or buckling eccentricity. The two points share
  // one N and raise pairCount by one.
  if (points) {
    points->push_back({Nw, M1w});
    points->push_back({Nw, M2w});
  }
  ++pairCount;
  // Must precede the call below, because CalcDesignMoments prints this member as the position.
  x = xw;
  if (writer.Active())
    return DesignBiaxial(Nw, M1w, M2w, xw, design, writer);
  return worst;
}

}  // namespace strakon
