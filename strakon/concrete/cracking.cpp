// Cracking checks (EHE, 1998, art. 49): the compressive stress of the
// service forces, sigma_c < 0.60 f_ck,j (49.2.1), and the crack width
// under tension, w_k = 1.7 s_m eps_sm < w_max with the mean crack spacing s_m
// and the mean steel strain eps_sm of the cracked section (49.2.3).
#include <cfloat>
#include <cmath>

#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/concretesection.h"
#include "strakon/concrete/servicestrains.h"
#include "strakon/concrete/report/textformat.h"
#include "strakon/concrete/verdict.h"

namespace strakon {

namespace {

// One threshold for quantities of different units: strains, steel areas in m2, stresses in Pa and
// crack widths in mm.
constexpr double Tolerance = 1e-7;

// Crack width limit (mm) of the general exposure class capped by the
// specific one; -1 for an unknown general class.
double CrackWidthLimit(const std::string& general, const std::string& specific)
{
  struct Limit {
    const char* name;
    double w;
  };
  static constexpr Limit General[] = {{"I", 0.4},    {"IIa", 0.3},  {"IIb", 0.3}, {"IIIa", 0.2},
                                      {"IIIb", 0.2}, {"IIIc", 0.1}, {"IV", 0.2}};
  static constexpr Limit Specific[] = {{"H", 0.3}, {"F", 0.2}, {"Qa", 0.1}, {"Qb", 0.1}, {"Qc", 0.1}};
  double w = -1.0;
  for (const Limit& l : General) {
    if (general == l.name)
      w = l.w;
  }
  if (w < 0.0)
    return w;
  for (const Limit& l : Specific) {
    if (specific == l.name && l.w < w)
      w = l.w;
  }
  return w;
}

}  // namespace

// Takes the service envelope at x, computes strains for its four corner pairs, checks the concrete
// compression and then, if that passes, the crack width of the pair with the largest tensile fibre
// strain. It changes no areas; it leaves the smallest limit-to-value ratio in crackingSafety,
// which stays DBL_MAX when nothing governs.
int ConcreteSection::CalcCracking(FormatWriter& writer)
{
  const ConcreteDesign& D = *owner;
  crackingSafety = DBL_MAX;
  double Ns[2] = {0.0, 0.0}, Ms[2] = {0.0, 0.0};
  if (D.GiveServiceEnvelopeAt(x, Ns, Ms, nullptr) != 0) {
    writer.WriteRed("h3", "No se calcula la fisuraci\xF3n por no disponer de esfuerzos en servicio");
    crackingSafety = -1.0;
    return -4;
  }
  // The moment of larger magnitude, the maximum on a tie. Its sign later chooses the effective
  // depth and the steel area.
  const double Mlarge = std::fabs(Ms[1]) >= std::fabs(Ms[0]) ? Ms[1] : Ms[0];
  // The strain calculation takes one cover for both faces, so the larger is used.
  const double d1 = std::max(topCover, bottomCover);
  // The extremes of N and M may come from different load cases, so all four pairings are tried.
  const double combination[4][2] = {{Ns[0], Ms[0]}, {Ns[0], Ms[1]}, {Ns[1], Ms[0]}, {Ns[1], Ms[1]}};
  StrainRecord strains[4];
  bool computed = true;
  // One failed pairing rejects the whole check: the worst case could be the one without strains.
  for (int i = 0; i < 4; ++i) {
    if (ServiceStrains(b, h, AsTop, AsBot, d1, D.Es, D.Ec, combination[i][0], combination[i][1], strains[i]) != 0)
      computed = false;
  }
  if (!computed) {
    writer.WriteRed("h3", "Problemas calculando esfuerzos para la fisuraci\xF3n");
    crackingSafety = 0.0;
    return -4;
  }

  // Compression of the concrete.
  int governing = -1;
  double sigmaC = 0.0;
  bool topMore = false;
  for (int i = 0; i < 4; ++i) {
    // Compression is negative, so the face with the smaller strain is the more compressed one.
    const bool top = strains[i].top <= strains[i].bottom;
    const double e = top ? strains[i].top : strains[i].bottom;
    // Even the less stretched face is in tension here, so this pair has no compression to check.
    if (e > Tolerance)
      continue;
    const double s = -e * D.Ec;
    // The first usable pair is taken whatever its stress; after that a pair must be strictly
    // worse, so the earlier of equals stays.
    if (governing < 0 || s > sigmaC) {
      governing = i, sigmaC = s;
      // Equal strains on both faces count as bottom, which leads to code -3.
      topMore = strains[i].top < strains[i].bottom;
    }
  }
  // For fck = 25 MPa this gives 31 MPa and a limit of 18.6 MPa.
  const double fck120 = 1.24 * D.fck, limit = 0.60 * fck120;
  int code = 0;
  if (governing >= 0) {
    if (sigmaC > limit)
      code = topMore ? -2 : -3;
    // Stresses up to a tenth of the limit leave the safety alone, so a ratio recorded here stays
    // below 10.
    if (sigmaC > 0.06 * fck120)
      crackingSafety = std::min(crackingSafety, limit / sigmaC);
  }
  writer.Write("h3", "Fisuraci\xF3n por solicitaciones normales. Compresi\xF3n (EHE 49.2.1)");
  if (governing < 0) {
    writer.Write("p", "No es necesaria la comprobaci\xF3n");
  } else {
    writer.Write("p", Format("N=%lgkN M=%lgkN\xB7m => <sym>s</sym><sub>c</sub>=%lgMPa",
                             combination[governing][0] / 1000, combination[governing][1] / 1000, sigmaC / 1e6));
    writer.Write("p", Format("f<sub>ck,120</sub>=1.24\xB7"
                             "f<sub>ck</sub>=1.24\xB7%g=%gMPa",
                             D.fck / 1e6, fck120 / 1e6));
    writer.Write("p", "<sym>s</sym><sub>c</sub> &lt; 0.60f<sub>ck,120</sub>");
    WriteVerdict(writer, code == 0, Format("%lgMPa &lt; 0.60\xB7%lg=%lgMPa", sigmaC / 1e6, fck120 / 1e6, limit / 1e6));
  }
  // The crack width is not examined until the compression limit holds.
  if (code != 0)
    return code;

  // Tension: the largest fibre strain, top before bottom.
  int t = -1;
  bool topFace = false;
  double e1 = Tolerance;
  for (int i = 0; i < 4; ++i) {
    for (bool top : {true, false}) {
      const double e = top ? strains[i].top : strains[i].bottom;
      if (e > e1)
        t = i, topFace = top, e1 = e;
    }
  }
  // No fibre is stretched, so the safety from the compression check stands.
  if (t < 0)
    return 0;
  const double other = topFace ? strains[t].bottom : strains[t].top;
  // A compressed opposite face counts as zero strain.
  const double e2 = other > 0.0 ? other : 0.0;
  // The stress comes from the strain at the bar layer, not at the fibre. The layer may still be
  // compressed when the fibre is in tension, and then there is no crack width to check.
  const double sigmaS = (topFace ? strains[t].topLayer : strains[t].bottomLayer) * D.Es;
  if (sigmaS < Tolerance)
    return 0;
  const double d = Mlarge > 0.0 ? h - bottomCover : h - topCover;
  const double As = Mlarge > 0.0 ? AsBot : AsTop;
  // The cube root needs MPa, hence 1e-12 on the squared Pa value: fck = 25 MPa gives 0.3 * 8.55 =
  // 2.56 MPa.
  const double fctm = 0.3 * 1e6 * std::cbrt(D.fck * D.fck * 1e-12);
  // Cracking moment of the plain rectangle; b = 0.3, h = 0.5 and fck = 25 MPa give about 32 kN m.
  const double Mfis = b * h * h * fctm / 6.0;
  const double sigmaSr = Mfis / (0.8 * d * As);

  const BarLayout& face = topFace ? top : bottom;
  double n = 0.0, Abars = 0.0;
  int phi = 0;
  for (int g = 0; g < face.count; ++g) {
    n += face.bars[g];
    phi = std::max(phi, face.diameter[g]);
    // 0.0005 turns a diameter in mm into a radius in m.
    Abars += face.bars[g] * M_PI * std::pow(0.0005 * face.diameter[g], 2);
  }
  // Without laid-out bars on the stretched face there is no diameter or spacing to work with.
  if (Abars < Tolerance)
    return 0;
  double s = n <= Tolerance ? b : b / n;
  double Acef, Asteel;
  // Bars further apart than 15 diameters are treated singly: one bar with a strip 15 diameters
  // wide and h/4 deep. With one 16 mm bar in b = 0.3 the spacing drops from 0.3 to 0.24 m.
  if (s > 0.015 * phi) {
    s = 0.015 * phi;
    Acef = 0.00375 * phi * h;
    Asteel = M_PI * std::pow(0.0005 * phi, 2);
  } else {
    Asteel = Abars;
    // Closer bars share the full width. Sections wider than deep use a quarter of the depth;
    // others use the covering plus 7.5 diameters, at most h/2. A covering of 0.035 m and 16 mm
    // bars give 0.155 m.
    Acef = b > h ? b * h / 4.0 : b * std::min(D.covering + 0.0075 * phi, h / 2.0);
  }
  // Ranges from 0.125, with the far face compressed or unstrained, to 0.25 for equal tension on
  // both faces.
  const double k1 = (e1 + e2) / (8.0 * e1);
  // In m, with 0.0004 converting the diameter from mm. Three 16 mm bars in 0.3 x 0.5 m with
  // covering 0.035 and k1 = 0.125 give 0.07 + 0.02 + 0.062 = 0.152 m.
  const double sm = 2.0 * D.covering + 0.2 * s + 0.0004 * phi * k1 * Acef / Asteel;
  const double ratio = sigmaSr / sigmaS;
  // The floor of 0.4 takes over once ratio squared exceeds 1.2. Without it a high cracking stress
  // would make the mean strain negative.
  const double esm = std::max(sigmaS / D.Es * (1.0 - 0.5 * ratio * ratio), 0.4 * sigmaS / D.Es);
  const double wmax = CrackWidthLimit(D.exposureClass, D.specificExposure);
  if (wmax < 0.0) {
    writer.Write("h3", Format("Error en la comprobaci\xF3n de fisuraci\xF3n. Ambiente desconocido: '%s'",
                              EscapeHtml(D.exposureClass).c_str()));
    return -1;
  }
  // The factor 1000 gives mm, the unit of wmax: sm = 0.152 m and a strain of 0.001 give 0.26 mm.
  const double wk = 1.7 * sm * esm * 1000.0;
  // As with compression, widths up to a tenth of the limit do not enter the safety.
  if (wk > 0.1 * wmax)
    crackingSafety = std::min(crackingSafety, wmax / wk);
  const bool passed = wk <= wmax + Tolerance;

  writer.Write("h3", "Fisuraci\xF3n por tracci\xF3n (EHE 49.2.3)");
  writer.Write("p", Format("N=%lgkN M=%lgkN\xB7m => <sym>s</sym><sub>s</sub>=%lgMPa", combination[t][0] / 1000,
                           combination[t][1] / 1000, sigmaS / 1e6));
  writer.Write("p", Format("f<sub>ct,m</sub>=0.3*sqrt<sub>3</sub>(f<sub>ck</sub><sup>2</sup>)=%gMPa", fctm / 1e6));
  writer.Write("p", Format("M<sub>fis</sub>=b\xB7h<sup>2</sup>/6\xB7"
                           "f<sub>ct,m</sub>=%gkN\xB7m",
                           Mfis / 1000));
  writer.Write("p", Format("<sym>s</sym><sub>sr</sub>=M<sub>fis</sub>/(0.8\xB7"
                           "d\xB7"
                           "A<sub>s</sub>)=%g/(0.8\xB7%g\xB7%g)=%gMpa",
                           Mfis, d, As, sigmaSr / 1e6));
  writer.Write("p",
               Format("k<sub>1</sub>=(<sym>e</sym><sub>1</sub>+<sym>e</sym><sub>2</sub>)/(8<sym>e</sym><sub>1</sub>)="
                      "(%lg+%lg)/(8\xB7%lg)=%lg",
                      e1, e2, e1, k1));
  writer.Write("p", Format("A<sub>c,eficaz</sub>=%lgcm<sup>2</sup>", Acef * 1e4));
  writer.Write("p",
               Format("s<sub>m</sub>=2c+0.2s+0.4k<sub>1</sub><sym>f</sym>A<sub>c,eficaz</sub>/A<sub>s</sub>="
                      "2\xB7%lg+0.2\xB7%lg+0.4\xB7%lg\xB7%lg\xB7%lg/%lg=%lgmm",
                      D.covering * 1000, s * 1000, k1, static_cast<double>(phi), Acef * 1e4, Asteel * 1e4, sm * 1000));
  writer.Write("p",
               Format("<sym>e</sym><sub>sm</sub>=<sym>s</sym><sub>s</sub>/E<sub>s</sub>[1-k<sub>2</sub>(<sym>s</sym>"
                      "<sub>sr</sub>/<sym>s</sym><sub>s</sub>)<sup>2</sup>]=%lg &gt; 0.4<sym>s</sym><sub>s</sub>/"
                      "E<sub>s</sub>",
                      esm));
  if (!D.specificExposure.empty() && D.specificExposure != "None")
    writer.Write("p", Format("Clase de exposici\xF3n %s %s w<sub>max</sub>=%lgmm", EscapeHtml(D.exposureClass).c_str(),
                             EscapeHtml(D.specificExposure).c_str(), wmax));
  else
    writer.Write("p",
                 Format("Clase de exposici\xF3n %s w<sub>max</sub>=%lgmm", EscapeHtml(D.exposureClass).c_str(), wmax));
  writer.Write("p", "w<sub>k</sub>=1.7s<sub>m</sub><sym>e</sym><sub>sm</sub> &lt; w<sub>max</sub>");
  WriteVerdict(writer, passed, Format("%.3lgmm &lt; %lgmm", wk, wmax));
  return passed ? 0 : -1;
}

// Repeats the check and enlarges the steel between passes. The first stage grows the face named by
// the failure code, by 10 % and, after a failed layout, by 1 %. If a layout fails at 1 % too, the
// entry areas come back and the second stage evens out the faces, no longer reacting to failed
// layouts.
int ConcreteSection::CheckCracking(int design, FormatWriter& writer)
{
  if (AsTop < Tolerance || AsBot < Tolerance)
    return -1;
  const double rememberedTop = AsTop, rememberedBot = AsBot;
  double f = 1.1;
  bool firstStage = true;
  for (;;) {
    const int r = CalcCracking(writer);
    // Passing and -4 both end the loop, since more steel cannot supply missing forces or strains.
    if ((r != -1 && r != -2 && r != -3) || design == 0)
      return r;
    // These are exponents of f. With symmetric bars or bending of both signs each face gets one
    // step and the chosen face a second: 1.1 against 1.21.
    int grownTop = 0, grownBot = 0;
    if (arrangement == 3 || situation == 3)
      ++grownTop, ++grownBot;
    if (firstStage) {
      // A crack width failure grows the bottom face in situation 4 and the top face otherwise.
      if (r == -2 || (r == -1 && situation != 4))
        ++grownTop;
      else
        ++grownBot;
    } else if (std::fabs(AsTop - AsBot) > Tolerance) {
      // The smaller area catches up first; once the two are equal they grow together.
      ++(AsTop < AsBot ? grownTop : grownBot);
    } else {
      ++grownTop, ++grownBot;
    }
    AsTop *= std::pow(f, grownTop);
    AsBot *= std::pow(f, grownBot);
    if (ArrangeBars() == -1 && firstStage) {
      // Dividing by the same powers takes back exactly this pass's step before a finer one is
      // tried.
      AsTop /= std::pow(f, grownTop);
      AsBot /= std::pow(f, grownBot);
      if (f <= 1.01 + Tolerance) {
        AsTop = rememberedTop, AsBot = rememberedBot;
        firstStage = false;
        f = 1.1;
      } else {
        f = 1.01;
      }
      // The failed attempt belonged to the larger areas, so the bars are laid out again for the
      // restored ones.
      ArrangeBars();
    }
    const double limit = b * h / 4.0;
    // The way out when more steel does not make the check pass; for 0.3 x 0.5 m the bound is
    // 0.0375 m2 per face.
    if (AsTop > limit || AsBot > limit) {
      top.count = bottom.count = 0;
      AsTop = AsBot = limit;
      return -1;
    }
  }
}

}  // namespace strakon
