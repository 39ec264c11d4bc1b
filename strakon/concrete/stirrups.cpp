// Shear reinforcement (EHE, 1998, art. 44.2.3): oblique compression of the
// web, V_rd <= V_u1 (44.2.3.1); tension in the web, V_rd <= V_cu + V_su with
// f_y90,d = f_yd at most 400 N/mm^2 (44.2.3.2, 40.2); the spacing of the
// stirrups by V_rd / V_u1 (below 1/5, between 1/5 and 2/3, above 2/3) and the
// minimum A_90 f_y90,d >= 0.02 f_cd b_0 (44.2.3.4); cracking by shear (49.3);
// and the stirrups of compressed bars, s_t < 15 phi_min and s_t below b, h
// and 0.30 m (42.3.1).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/report/textformat.h"
#include "strakon/concrete/verdict.h"

namespace strakon {

namespace {

// Margin for comparing spacings, areas per metre and forces; inside the floors it also keeps
// rounding noise from losing a whole step.
constexpr double Tolerance = 1e-7;

// Ceiling as the integer part of the value + 1 - 1e-7.
int Ceiling(double v)
{
  // A whole number stays as it is, because the cast drops the remaining 0.9999999: 2.0 gives 2,
  // while 2.1 gives 3.
  return static_cast<int>(v + 1.0 - Tolerance);
}

// Spacing limit (m) of the shear crack control for the stress s (MPa).
double CrackControlSpacing(double s)
{
  // The two tables run in parallel, and Stress must ascend because the loop stops at the first
  // bound above s.
  static constexpr double Stress[] = {50.0, 75.0, 100.0, 150.0, 200.0};
  static constexpr double Spacing[] = {0.30, 0.20, 0.15, 0.10, 0.05};
  // Negative stresses, which arise when V2 is below three times Vcu, also end here.
  if (s < Stress[0])
    return Spacing[0];
  for (int i = 1; i < 5; ++i) {
    // Linear interpolation between neighbours: 84.44 MPa lies between 75 and 100 and gives 0.20 -
    // 9.44 / 25 * 0.05 = 0.1811 m.
    if (s < Stress[i])
      return Spacing[i - 1] + (s - Stress[i - 1]) / (Stress[i] - Stress[i - 1]) * (Spacing[i] - Spacing[i - 1]);
  }
  return Spacing[4];
}

// Score of a candidate spacing s (m): closer multiples of 5 cm are better,
// spacings below 10 and 5 cm worse; 0 for a spacing below 5 mm.
double SpacingScore(double s, double& s5)
{
  // s rounded down to steps of 5 mm. It is handed back because the caller builds the final spacing
  // from it.
  s5 = std::floor(200.0 * s + Tolerance) * 0.005;
  if (s5 <= 0.0)
    return 0.0;
  double score = 1.0;
  if (s5 < 0.1)
    score = 0.5;
  if (s5 < 0.05)
    score *= 0.5;
  // t is s rounded down to steps of 5 cm, so t / s5 falls as more spacing is lost to the coarse
  // step. For s = 0.1126, s5 is 0.11 and t is 0.10, which scores 0.5 * 0.10 / 0.11 = 0.455. Below
  // 5 cm t is 0 and so is the score.
  const double t = std::floor(20.0 * s + Tolerance) * 0.05;
  return score * 0.5 * t / s5;
}

}  // namespace

// Uses the larger cover, hence the smaller effective depth, and the steel of the more heavily
// reinforced face. Lengths are in metres and fck is in Pa.
ShearValues ConcreteDesign::GiveShearValues(int k) const
{
  const ConcreteSection& S = sections[k];
  ShearValues v;
  v.d = S.h - std::max(S.topCover, S.bottomCover);
  v.b0 = S.b;
  v.rho1 = std::min(std::max(S.AsTop, S.AsBot) / (v.b0 * v.d), 0.02);
  v.xi = 1.0 + std::sqrt(200.0 / (v.d * 1000.0));
  // The factor 1e-4 joins the 100 of the formula with the change of fck from Pa to MPa: rho1 =
  // 0.005957 and 25e6 Pa give the cube root of 14.89, about 2.46.
  v.root = std::cbrt(v.rho1 * fck * 9.999999999999999e-05);
  return v;
}

// V1 is held against the compression of the web and V2 against its tension; x1 and x2 only appear
// in the report. The layout under test is the one already in the stirrups member, and with design
// set a failing one is replaced there. Returns 0 when the layout found passes, 1 when a newly
// chosen one passes and -1 on failure. transverseSafety ends as the smallest of the capacity
// ratios.
int ConcreteDesign::CheckShearWithReinforcement(double V1, double x1, double V2, double x2, int k, int design,
                                                FormatWriter& writer)
{
  StirrupRecord& R = stirrups;
  const ConcreteSection& S = sections[k];
  R.transverseSafety = DBL_MAX;
  int result = 0;
  const ShearValues v = GiveShearValues(k);
  const double d = v.d, b0 = v.b0;
  const double fcd = fck / gammaC, fyd = fyk / gammaS;
  const double Vu1 = 0.30 * fcd * b0 * d;
  const double Vcu = 0.10 * v.xi * v.root * b0 * d * 1e6;
  const double fy90d = std::min(fyd, 4e8);
  const double A90min = 0.02 * fcd * b0 / fy90d;
  // Steel per metre for the shear the concrete does not carry, with the minimum as floor: (200 -
  // 55.36) kN / (4e8 * 0.9 * 0.45) = 8.929e-4. When Vcu exceeds V2 the first term is negative and
  // A90min governs, so the later divisions by A90 have a positive divisor.
  const double A90 = std::max({(V2 - Vcu) / (fy90d * 0.9 * d), 0.0, A90min});

  double factor = 0.3, limit = 0.20;
  if (V2 <= 0.2 * Vu1)
    factor = 0.8, limit = 0.30;
  else if (V2 <= 2.0 / 3.0 * Vu1)
    factor = 0.6, limit = 0.30;
  // The section depth needs no limit of its own, since factor * d is already below h. With V2 =
  // 200 kN and Vu1 = 675 kN the middle band gives min(0.6 * 0.45, 0.30) = 0.27 m.
  double stmax = std::min(factor * d, limit);
  if (memberClass == 1)
    stmax = std::min(stmax, S.b);
  const int phiMin = S.GiveSmallestCompressedDiameter(), phiMax = S.GiveLargestCompressedDiameter();
  R.minStirrupDiameter = 0;
  if (S.compressionBarsCounted && phiMin > 0) {
    // phiMin is in mm and stmax in m, so 15 diameters are 0.015 * phiMin: bars of 12 mm allow 0.18
    // m.
    stmax = std::min(stmax, 0.015 * phiMin);
    R.minStirrupDiameter = R.stirrupSpacing > Tolerance ? Ceiling(phiMax * R.stirrupSpacing / (4.0 * 15.0 * phiMin))
                                                        : Ceiling(phiMax / 4.0);
  }
  // Stress in MPa on the required area, not on the area provided, so it is known before a layout
  // is chosen.
  const double sigma = (V2 - 3.0 * Vcu) / (A90 * d) / 1e6;
  const double crackSpacing = CrackControlSpacing(sigma);
  stmax = std::min(stmax, crackSpacing);
  R.maxStirrupSpacing = stmax;
  R.requiredArea = A90;

  auto provided = [&] {
    // A record without a diameter or spacing provides nothing, so it fails the area test and sets
    // off the design.
    if (R.stirrupDiameter == 0 || R.stirrupSpacing <= 0.0)
      return 0.0;
    return R.legs * M_PI * std::pow(0.0005 * R.stirrupDiameter, 2) / R.stirrupSpacing;
  };
  // Reads the record at the moment of the call, so the same test serves for the layout found and,
  // further down, for the one chosen.
  auto layoutFails = [&] {
    return R.stirrupSpacing > stmax + Tolerance || provided() < A90 - Tolerance ||
           R.stirrupDiameter < R.minStirrupDiameter;
  };
  if (layoutFails() && design) {
    R.legs = 2;
    double best = 0.0, bestS5 = 0.0;
    int bestDiameter = 0;
    for (int phi : transverseDiameters) {
      if (phi < R.minStirrupDiameter)
        continue;
      const double sReq = 2.0 * M_PI * std::pow(0.0005 * phi, 2) / A90;
      // The pitch must hold the bar itself and the clear separation: a 10 mm bar with 0.02 m needs
      // at least 0.03 m.
      if (sReq < phi / 1000.0 + separation)
        continue;
      double s5;
      const double score = SpacingScore(std::min(sReq, stmax), s5);
      // The strict comparison leaves a tie with the diameter listed first and never picks a score
      // of zero.
      if (score > best)
        best = score, bestS5 = s5, bestDiameter = phi;
    }
    // No diameter reached a usable spacing. Clearing the diameter makes provided() return 0, so
    // the checks below fail as well.
    if (best <= Tolerance) {
      R.transverseSafety = 0.0;
      R.stirrupDiameter = 0;
      result = -1;
    } else {
      R.stirrupDiameter = bestDiameter;
      R.stirrupSpacing = std::floor(100.0 * bestS5 + Tolerance) * 0.01;
      // Rounds only downwards, so the chosen spacing still respects both the required area and
      // stmax: 0.11 m becomes 0.10 m.
      const double coarse = std::floor(20.0 * bestS5 + Tolerance) * 0.05;
      if (coarse > Tolerance)
        R.stirrupSpacing = coarse;
      result = 1;
    }
  }
  if (V1 > 0.0) {
    R.transverseSafety = std::min(R.transverseSafety, Vu1 / V1);
    if (V1 > Vu1 + Tolerance)
      result = -1;
  }
  // Must follow the design step, as the ratios below belong to the layout finally in the record.
  const double A90prov = provided();
  const double st = R.stirrupSpacing;
  R.transverseSafety = std::min(R.transverseSafety, A90prov / A90);
  if (st > Tolerance)
    R.transverseSafety = std::min(R.transverseSafety, stmax / st);
  if (R.minStirrupDiameter != 0)
    R.transverseSafety = std::min(R.transverseSafety, static_cast<double>(R.stirrupDiameter / R.minStirrupDiameter));
  // Overrides the 1 of a fresh design as well as the 0 of a layout that was kept.
  if (layoutFails())
    result = -1;
  const double Vsu = A90prov * fy90d * 0.9 * d;
  // In the case above (55.36 + 162.86) / 200 = 1.091 is the smallest ratio, below 1.126 for the
  // area and 1.811 for the spacing.
  if (V2 > 0.0)
    R.transverseSafety = std::min(R.transverseSafety, (Vcu + Vsu) / V2);
  if (V2 > Vcu + Vsu + Tolerance)
    result = -1;

  // The record is complete here, so a silent writer saves only the text. In the report a failed
  // compression or tension check ends the page early with -1.
  if (!writer.Active())
    return result;
  if (V1 >= 0.0) {
    writer.Write("h3", "Comprobaci\xF3n a cortante con armadura (EHE 44.2.3)");
    writer.Write("h4", "Agotamiento por compresi\xF3n oblicua del alma (EHE 44.2.3.1)");
    writer.Write("p", Format("V<sub>rd</sub>=V<sub>d</sub>=%g kN (x=%gm)", V1 / 1000, x1));
    // The literal is split after the escape because a hex escape swallows the hex digits that
    // follow it, and f is one of them.
    writer.Write("p", Format("V<sub>u1</sub>=0.30\xB7"
                             "f<sub>cd</sub>b<sub>0</sub>d=0.30\xB7%g\xB7%g\xB7%g=%gkN",
                             fcd / 1000, b0, d, Vu1 / 1000));
    if (V1 < Vu1 + Tolerance) {
      writer.Write("p", "V<sub>rd</sub> &lt; V<sub>u1</sub> CUMPLE");
    } else {
      writer.WriteRed("p", "V<sub>rd</sub> &lt; V<sub>u1</sub> NO CUMPLE");
      return -1;
    }
  }
  writer.Write("h4", "Agotamiento por tracci\xF3n en el alma (EHE 44.2.3.2)");
  writer.Write("p", Format("V<sub>rd</sub>=V<sub>d</sub>=%gkN (x=%gm)", V2 / 1000, x2));
  writer.Write("p",
               Format("V<sub>cu</sub>=0.10<sym>x</sym>(100<sym>r</sym><sub>1</sub>f<sub>ck</sub>)<sup>1/3</sup>\xB7"
                      "b<sub>0</sub>d=0.10\xB7%g(100\xB7%g\xB7%g)<sup>1/3</sup>\xB7%g\xB7%g=%g kN",
                      v.xi, v.rho1, fck / 1e6, b0 * 1000, d * 1000, Vcu / 1000));
  writer.Write("p", Format("<sym>x</sym>=1+(200/d)<sup>1/2</sup>=%g", v.xi));
  writer.Write("p", Format("<sym>r</sym><sub>1</sub>=A<sub>s</sub>/(b<sub>0</sub>d)=%g &lt; 0.02", v.rho1));
  writer.Write("p", "f<sub>y90,d</sub>=f<sub>yd</sub> &lt; 400N/mm<sup>2</sup>&nbsp;&nbsp;(EHE 40.2)");
  writer.Write("p", Format("V<sub>su</sub>=A<sub>90</sub>f<sub>y90,d</sub>0.90d=%g\xB7%g\xB7"
                           "0.9\xB7%g=%g kN",
                           A90prov, fy90d, d, Vsu / 1000));
  writer.Write("p", "V<sub>rd</sub> &lt; V<sub>cu</sub>+V<sub>su</sub>");
  const std::string tension = Format("%g kN &lt; %g kN", V2 / 1000, (Vcu + Vsu) / 1000);
  if (V2 < Vcu + Vsu - Tolerance) {
    writer.Write("p", tension + " CUMPLE");
  } else {
    writer.WriteRed("p", tension + " NO CUMPLE");
    return -1;
  }

  writer.Write("h4", "Disposiciones relativas a las armaduras (EHE 44.2.3.4)");
  // Exact comparison works because factor holds one of the literals assigned above, without any
  // arithmetic.
  if (factor == 0.8)
    writer.Write("p", "V<sub>rd</sub>&lt;1/5V<sub>u1</sub>");
  else if (factor == 0.6)
    writer.Write("p", "1/5V<sub>u1</sub>&lt;V<sub>rd</sub>&lt;2/3V<sub>u1</sub>");
  else
    writer.Write("p", "V<sub>rd</sub>&gt;2/3V<sub>u1</sub>");
  writer.Write("p", Format("s<sub>t</sub> &lt; %gd; &nbsp;s<sub>t</sub> &lt; %gmm", factor, limit * 1000));
  if (st < factor * d + Tolerance && st < limit + Tolerance)
    writer.Write("p", Format("%g mm &lt; %g mm; &nbsp; %g mm &lt; %g mm CUMPLE", st * 1000, factor * d * 1000,
                             st * 1000, limit * 1000));
  else
    writer.WriteRed("p", Format("%g mm &lt; %g mm; &nbsp; %g mm &lt; %gmm NO CUMPLE", st * 1000, factor * d * 1000,
                                st * 1000, limit * 1000));

  writer.Write("h4",
               "Cuant\xED"
               "a m\xEDnima de armadura transversal (EHE 44.2.3.4)");
  writer.Write("p", "A<sub>90</sub>f<sub>y90,d</sub> &gt; 0.02f<sub>cd</sub>b<sub>0</sub>");
  writer.Write("p", Format("%g\xB7%g &gt; 0.02\xB7%g\xB7%g", A90prov, fy90d, fcd, b0));
  // Compares with the minimum alone; the area required by V2 was already judged through the
  // tension check.
  WriteVerdict(writer, A90prov > A90min - Tolerance,
               Format("%g kN &gt; %g kN", A90prov * fy90d / 1000, 0.02 * fcd * b0 / 1000));

  writer.Write("h4", "Limitaci\xF3n de fisuraci\xF3n por cortante (EHE 49.3)");
  writer.Write("p", Format("(V<sub>rd</sub>-3V<sub>cu</sub>)/(A<sub>90</sub>d)=%g MPa", sigma));
  if (st < crackSpacing + Tolerance)
    writer.Write("p", Format("s<sub>t</sub>=%g mm &lt; %g mm CUMPLE", st * 1000, crackSpacing * 1000));
  else
    writer.WriteRed("p", Format("s<sub>t</sub>=%gmm &lt; %gmm NO CUMPLE", st * 1000, crackSpacing * 1000));

  if (memberClass != 2) {
    writer.Write("h4", "Disposici\xF3n m\xEDnima por armadura a compresi\xF3n (EHE 42.3.1)");
    if (phiMin == 0) {
      writer.Write("p", "No se calcula por no haberse dimensionado la armadura longitudinal");
    } else {
      // Without counted compression bars a failure is only noted.
      auto line = [&](bool passed, const std::string& text) {
        if (passed || S.compressionBarsCounted) {
          WriteVerdict(writer, passed, text);
          return;
        }
        writer.Write("p", text + " NO CUMPLE");
        writer.Write("p", "No se dispone armadura de compresi\xF3n");
      };
      writer.Write("p", "s<sub>t</sub> &lt; 15<sym>f</sym><sub>min</sub>");
      line(st < 0.015 * phiMin + Tolerance, Format("%g mm &lt; 15\xB7%i=%g mm", st * 1000, phiMin, 15.0 * phiMin));
      writer.Write("p",
                   "<sym>f</sym><sub>t</sub> &gt; 1/4<sym>f</sym><sub>max</sub>\xB7s<sub>t</sub>/15<sym>f</sym>"
                   "<sub>min</sub>");
      const double needed = phiMax * st / (4.0 * 15.0 * phiMin);
      line(R.stirrupDiameter >= needed,
           Format("%i mm &gt; 1/4\xB7%i\xB7%g=%g mm", R.stirrupDiameter, phiMax, st / (15.0 * phiMin), needed));
    }
  }
  if (memberClass == 1) {
    writer.Write("h4", "Separaciones m\xEDnimas en piezas comprimidas (EHE 42.3.1)");
    writer.Write("p", "s<sub>t</sub> &lt; b ; s<sub>t</sub> &lt; h ; s<sub>t</sub> &lt; 0.3m");
    WriteVerdict(writer, st < S.b + Tolerance && st < S.h + Tolerance && st < 0.3 + Tolerance,
                 Format("%lg mm &lt; %lg mm ; %lg mm &lt; %lg mm ; %lg mm &lt; 300 mm", st * 1000, S.b * 1000,
                        st * 1000, S.h * 1000, st * 1000));
  }
  return result;
}

}  // namespace strakon
