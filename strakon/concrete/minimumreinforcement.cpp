// Minimum reinforcement (EHE, 1998, art. 42.3): the geometric minimum
// ratios of 42.3.5 and the mechanical limits in bending (42.3.2),
// compression (42.3.3) and tension (42.3.4).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/concretesection.h"
#include "strakon/concrete/report/textformat.h"

namespace strakon {

namespace {

// For areas in m2 this is 0.001 cm2; the same number also serves for the quotients and shares.
constexpr double Tolerance = 1e-7;

void Verdict(FormatWriter& writer, bool holds)
{
  if (holds)
    writer.Write("p", "CUMPLE");
  else
    writer.WriteRed("p", "NO CUMPLE");
}

// Geometric minimum ratio (per mille of Ac) and the shares of the faces.
struct Geometric {
  // Spanish plural put into the heading of the check.
  const char* name;
  double ratio;
  // Factors on the ratio, 1.0 being the full ratio for that face.
  double bottomShare, topShare;
};

Geometric GeometricMinimum(int elementUse, double fyk, int situation)
{
  const bool b400 = fyk < 4.5e8;
  // In bending with one tension face (4 bottom, 5 top) the other face needs only 30 %.
  const double compressedShare = situation == 4 || situation == 5 ? 0.3 : 1.0;
  Geometric g;
  // Uses not named here, Automatic and Support among them, take the beam values. For a 0.30 x 0.50
  // beam with fyk = 500 MPa in situation 4: 2.8 per mille of 0.15 m2 is 4.2 cm2 at the bottom, and
  // 30 % of it 1.26 cm2 at the top.
  if (elementUse == ConcreteDesign::Plate || elementUse == ConcreteDesign::Shell)
    g = {"placas", b400 ? 2.0 : 1.8, 0.5, 0.5};
  else if (elementUse == ConcreteDesign::Wall)
    g = {"muros", b400 ? 1.2 : 0.9, 1.0, compressedShare};
  else
    g = {"vigas", b400 ? 3.3 : 2.8, 1.0, compressedShare};
  // The shares above are written for tension at the bottom; situation 5 has it at the top.
  if (situation == 5)
    std::swap(g.bottomShare, g.topShare);
  return g;
}

}  // namespace

// Returns 0 when the areas hold as they are, 1 when design raised them and the bars were laid out
// again, and -1 when a limit fails or the layout does. minimumSafety ends as the smallest quotient
// of the limits compared, below 1 for a failed one.
int ConcreteSection::CalcMinimumLongitudinal(double Nd, int design, FormatWriter& writer)
{
  const ConcreteDesign& D = *owner;
  minimumSafety = DBL_MAX;
  // A check without steel on a face ends before anything is written; design goes on, since it can
  // raise the areas from zero.
  if (!design && (std::fabs(AsBot) < Tolerance || std::fabs(AsTop) < Tolerance)) {
    minimumSafety = 0.0;
    return -1;
  }
  const double N = std::fabs(Nd);
  int changed = 0;
  const double fyd = D.fyk / D.gammaS, fcd = D.fck / D.gammaC, Ac = b * h;
  auto lower = [&](double q) { minimumSafety = std::min(minimumSafety, q); };

  writer.Write("h3",
               "Cuant\xED"
               "as geom\xE9tricas m\xEDnimas (EHE 42.3.5)");
  // Columns in compression are judged by the bars of the whole section, side bars included,
  // against 4 per mille, not face by face.
  if (situation == 1 && (D.elementUse == ConcreteDesign::Automatic || D.elementUse == ConcreteDesign::Support)) {
    const double R = 0.004 * Ac;
    auto barArea = [&] { return top.Area() + bottom.Area() + SideBarArea(); };
    if (design && barArea() < R - Tolerance) {
      // Each face is tried from 25 % to 50 % of the total in steps of 5 %, as side bars and the
      // laid out bars may supply the rest. For 0.30 x 0.30 the total is 3.6 cm2 and a face goes
      // from 0.9 to 1.8 cm2. The 1e-15 keeps the last step in spite of rounding.
      for (double x = 0.25 * R; x <= 0.5 * R + 1e-15; x += 0.05 * R) {
        AsTop = AsBot = x;
        // If no layout succeeds, the areas asked for stand in for those of the bars.
        const double A = ArrangeBars() == 0 ? barArea() : AsTop + AsBot;
        if (A > R - Tolerance)
          break;
      }
      changed = 1;
    }
    const double A = barArea();
    writer.Write("p", "Comprobaci\xF3n para pilares.");
    writer.Write(
        "p", Format("A<sub>s</sub> = %gcm<sup>2</sup> &gt; 0.004A<sub>c</sub>=%gcm<sup>2</sup>", A * 1e4, b * h * 40));
    Verdict(writer, A >= R - Tolerance);
    lower(A / R);
    if (A < R - Tolerance)
      return -1;
  } else {
    const Geometric g = GeometricMinimum(D.elementUse, D.fyk, situation);
    // The ratio is per mille, hence the 1000; the factor 10 in the report lines joins it with the
    // change from m2 to cm2.
    const double RBot = g.bottomShare * g.ratio * Ac / 1000.0, RTop = g.topShare * g.ratio * Ac / 1000.0;
    if (design && AsBot < RBot - Tolerance)
      AsBot = RBot, changed = 1;
    if (design && AsTop < RTop - Tolerance)
      AsTop = RTop, changed = 1;
    writer.Write("p", Format("Comprobaci\xF3n para %s.", g.name));
    const char* line =
        "A<sub>s,%s</sub> = %gcm<sup>2</sup> &gt; %g%%\xB7%g/1000\xB7"
        "A<sub>c</sub>=%gcm<sup>2</sup>";
    writer.Write("p",
                 Format(line, "inf", AsBot * 1e4, g.bottomShare * 100, g.ratio, g.bottomShare * b * g.ratio * h * 10));
    writer.Write("p", Format(line, "sup", AsTop * 1e4, g.topShare * 100, g.ratio, g.topShare * b * g.ratio * h * 10));
    Verdict(writer, AsBot >= RBot - Tolerance && AsTop >= RTop - Tolerance);
    const double qBot = AsBot / RBot, qTop = AsTop / RTop;
    // The face with the smaller share lowers the safety only when it fails. In situation 4 a top
    // face at 1.05 times its minimum has no effect, one at 0.9 does; the bottom face counts in
    // both cases.
    if (qBot < 1.0 - Tolerance || g.topShare - Tolerance <= g.bottomShare)
      lower(qBot);
    if (qTop < 1.0 - Tolerance || g.bottomShare - Tolerance <= g.topShare)
      lower(qTop);
    if (AsBot < RBot - Tolerance || AsTop < RTop - Tolerance)
      return -1;
  }

  switch (situation) {
    case 3:
    case 4:
    case 5: {
      // W/h is b h / 6. For 0.30 x 0.50, fcd = 16.67 MPa and fyd = 434.8 MPa the limit is about
      // 2.4 cm2.
      const double W = b * h * h / 6.0, R = 0.25 * (W / h) * fcd / fyd;
      writer.Write("h3", "Limitaci\xF3n flexi\xF3n (EHE 42.3.2)");
      const struct {
        // A reference, so that raising it in the loop changes AsBot or AsTop itself.
        double& As;
        const char* face;
        // Situation 3 checks both faces, 4 the bottom and 5 the top.
        bool applies;
      } faces[] = {{AsBot, "inf", situation != 5}, {AsTop, "sup", situation != 4}};
      for (const auto& f : faces) {
        if (!f.applies)
          continue;
        if (design && f.As < R - Tolerance)
          f.As = R, changed = 1;
        writer.Write("p", Format("A<sub>s,%s</sub>\xB7"
                                 "f<sub>yd</sub> &gt; 0.25\xB7W/h\xB7"
                                 "f<sub>cd</sub>",
                                 f.face));
        writer.Write("p", Format("%g\xB7%g &gt; 0.25\xB7%g/%g\xB7%g", f.As, fyd * 1e-6, W, h, fcd * 1e-6));
        writer.Write("p", Format("%gkN &gt; %gkN", fyd * f.As * 0.001, 0.25 * (W / h) * fcd * 0.001));
        Verdict(writer, f.As >= R - Tolerance);
        lower(f.As / R);
        if (f.As < R - Tolerance)
          return -1;
      }
      break;
    }
    case 1: {
      // The steel stress in compression is capped at 400 MPa. With N = 1000 kN each face needs
      // 0.05 * 1e6 / 4e8 m2 = 1.25 cm2.
      const double fycd = std::min(fyd, 4e8), Amin = 0.05 * N / fycd, Amax = 0.5 * fcd * Ac / fycd;
      if (design && AsBot < Amin - Tolerance)
        AsBot = Amin, changed = 1;
      if (design && AsTop < Amin - Tolerance)
        AsTop = Amin, changed = 1;
      writer.Write("h3", "Limitaci\xF3n compresi\xF3n (EHE 42.3.3)");
      const struct {
        // Copies suffice here, since the areas were raised before the table is built.
        double As;
        const char* index;
        const char* relation;
      } faces[] = {{AsBot, "1", ">="}, {AsTop, "2", "&gt;"}};
      for (const auto& f : faces) {
        writer.Write("p", Format("A<sub>s%s</sub>\xB7"
                                 "f<sub>yc,d</sub> &gt; 0.05\xB7N<sub>d</sub>",
                                 f.index));
        writer.Write("p", Format("%g\xB7%g %s 0.05\xB7%g", f.As, fycd, f.relation, N));
        writer.Write("p", Format("%gkN &gt; %gkN", fycd * f.As * 0.001, 0.05 * N * 0.001));
        Verdict(writer, f.As >= Amin - Tolerance);
      }
      // Design does not reduce areas to meet the upper limit; exceeding it gives -1 below.
      for (const auto& f : faces) {
        writer.Write("p", Format("A<sub>s%s</sub>\xB7"
                                 "f<sub>yc,d</sub> &lt; 0.5\xB7"
                                 "f<sub>cd</sub>\xB7"
                                 "A<sub>c</sub>",
                                 f.index));
        writer.Write("p", Format("%g\xB7%g &lt; 0.5\xB7%g\xB7%g", f.As, fycd, fcd, Ac));
        writer.Write("p", Format("%gkN &lt; %gkN", fycd * f.As * 0.001, 0.5 * fcd * Ac * 0.001));
        Verdict(writer, f.As <= Amax + Tolerance);
      }
      // The upper limit enters as limit over area, so that below 1 means failure for all four
      // quotients.
      lower(std::min({AsBot / Amin, AsTop / Amin, Amax / AsBot, Amax / AsTop}));
      if (AsBot < Amin - Tolerance || AsTop < Amin - Tolerance || AsBot > Amax + Tolerance || AsTop > Amax + Tolerance)
        return -1;
      break;
    }
    case 2: {
      const double R = 0.2 * fcd * Ac / fyd;
      // Only the sum of the faces counts in tension, so a raised total is split into equal halves.
      if (design && AsBot + AsTop < R - Tolerance)
        AsTop = AsBot = R / 2, changed = 1;
      const double S = AsBot + AsTop;
      writer.Write("h3", "Limitaci\xF3n tracci\xF3n (EHE 42.3.4)");
      writer.Write("p",
                   "A<sub>s</sub>\xB7"
                   "f<sub>yd</sub> &gt; 0.20*A<sub>c</sub>\xB7"
                   "f<sub>cd</sub>");
      writer.Write("p", Format("%g\xB7%g &gt; 0.20\xB7%g\xB7%g", S, fyd, Ac, fcd));
      writer.Write("p", Format("%gkN &gt; %gkN", S * fyd * 0.001, 0.2 * fcd * Ac * 0.001));
      Verdict(writer, S >= R - Tolerance);
      lower(S / R);
      if (S < R - Tolerance)
        return -1;
      break;
    }
    default:
      writer.WriteRed("h1", "ERROR INTERNO EN CalcMinimumLongitudinal");
      return -1;
  }
  // Bars are laid out again only for changed areas; otherwise the present layout stays.
  if (!changed)
    return 0;
  return ArrangeBars() < 0 ? -1 : 1;
}

}  // namespace strakon
