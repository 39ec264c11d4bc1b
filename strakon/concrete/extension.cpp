// Extension of the longitudinal bars: the shift of the bending-moment law
// (EHE, 1998, art. 44.2.3.4.2) and the anchorage lengths (art. 66.5).
#include <algorithm>
#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/concretesection.h"
#include "strakon/concrete/report/textformat.h"

namespace strakon {

namespace {

// One slack for several quantities: areas in m2, where 1e-7 is 0.001 cm2, positions in metres and
// safety factors.
constexpr double Tolerance = 1e-7;
// Number of points that one run of CalcExtension appends to the diagram.
constexpr int DiagramPoints = 40;

// Anchorage factor m by concrete (HA-25 to HA-50) and steel.
constexpr double AnchorageFactors[2][6] = {{12, 10, 9, 8, 7, 7}, {15, 13, 12, 11, 10, 10}};

int AnchorageRow(double fck)
{
  // The index of -1 must not reach AnchorageFactors, so a strength outside the table stops the
  // program here.
  const int k = AnchorageTableRow(fck);
  if (k < 0)
    FatalMessage("error in CalcExtension: concrete strength outside the anchorage table\n");
  return k;
}

// What the bond position contributes: its name in the report, the factor on m phi^2 and the
// divisor of fyk in the lower bound.
struct BondPosition {
  const char* text;
  double beta;
  double divisor;
};

BondPosition Bond(int situation)
{
  // Situation 4, the bottom face, has the good bond of position I. Any other value takes position
  // II, which asks for longer anchorages.
  return situation == 4 ? BondPosition{"Posici\xF3n I", 1.0, 20.0} : BondPosition{"Posici\xF3n II", 1.4, 14.0};
}

double LargestDiameter(const BarLayout& face)
{
  // The groups need not be sorted by diameter. A face without groups gives 0.
  int d = 0;
  for (int g = 0; g < face.count; ++g)
    d = std::max(d, face.diameter[g]);
  return d;
}

}  // namespace

int AnchorageTableRow(double fck)
{
  // One column per 5 MPa: 30 MPa gives 1.0000001 and so index 1, where the slack keeps rounding
  // from dropping it to 0.
  const double u = (fck * 1e-6 - 25.0) * 0.2 + Tolerance;
  // From just above -1 the cast truncates towards zero, so 20 MPa (-0.9999999) uses the HA-25
  // column. 55 MPa gives 6.0000001 and is refused, and the negated test refuses NaN as well.
  if (!(u > -1.0 && u < 6.0))
    return -1;
  return static_cast<int>(u);
}

double AnchorageLength(double fck, double fyk, int d, int situation)
{
  // Strengths in Pa, d in mm, result in metres. For HA-30, fyk 500 MPa, 16 mm and position I, m is
  // 13: 0.01 x 13 x 1.6^2 = 0.333 stays below 5 / 20 x 1.6 = 0.40, so 0.40 is returned.
  const double m = AnchorageFactors[fyk < 4.5e8 ? 0 : 1][AnchorageRow(fck)];
  const BondPosition bond = Bond(situation);
  const double dcm = d / 10.0;
  return std::max(0.01 * bond.beta * m * dcm * dcm, fyk * 1e-8 / bond.divisor * dcm);
}

void ConcreteSection::CalcContinuingBars()
{
  // Takes the whole first group, then adds bars one by one until a third of the face's area runs
  // on. For 2 x 12 + 6 x 20 the third is 7.04 cm2, and the areas 2.26, 5.40 and 8.54 end with 2 x
  // 12 + 2 x 20.
  auto continuing = [](const BarLayout& face, BarLayout& run, bool grow) {
    // Cleared before the test for an empty face, so no bars of an earlier call survive.
    run = BarLayout();
    if (face.count == 0)
      return;
    run.count = 1;
    run.diameter[0] = face.diameter[0];
    run.bars[0] = face.bars[0];
    if (!grow)
      return;
    const double A = face.Area();
    while (run.Area() <= A / 3.0 - Tolerance) {
      const int k = run.count;
      // The current group is used up, so the next one opens with a single bar. Otherwise the
      // current group grows by one.
      if (face.bars[k - 1] <= run.bars[k - 1]) {
        if (k >= face.count)
          break;  // every bar of the face already runs on
        run.diameter[k] = face.diameter[k];
        run.bars[k] = 1.0;
        run.count = k + 1;
      } else {
        run.bars[k - 1] += 1.0;
      }
    }
  };
  // Only the face in tension has to reach a third. The other keeps its first group.
  continuing(top, continuingTop, situation == 5);
  continuing(bottom, continuingBottom, situation == 4);
}

void ConcreteSection::CalcExtension(std::vector<ForcePair>* points, std::vector<ForcePair>& diagram,
                                    std::vector<std::string>& labels, FormatWriter& writer)
{
  // Finds how far the full bars must reach on both sides of x before the reduced bars of
  // CalcContinuingBars suffice, then adds shift and anchorage. Without area on either face nothing
  // is touched.
  if (AsTop < Tolerance || AsBot < Tolerance)
    return;
  CalcContinuingBars();
  const double safety = longitudinalSafety;
  if (situation != 4 && situation != 5)
    return;
  const bool bottomFace = situation == 4;
  const BarLayout& face = bottomFace ? bottom : top;
  const BarLayout& run = bottomFace ? continuingBottom : continuingTop;
  if (run.count == 0)
    return;
  // A reference to the section's own member: CheckPosition takes no area as an argument, so the
  // reduced one is handed over by overwriting it. The full area and the safety must be put back on
  // every way out from here.
  double& As = bottomFace ? AsBot : AsTop;
  const double full = As;
  As = run.Area();
  const double phi = LargestDiameter(face);
  const ConcreteDesign& D = *owner;
  const double L = D.length;

  // The trial checks stay out of the report. Only the positions found are checked again with the
  // writer active.
  writer.DeActivate();
  // Walks towards the start in steps of 0.05 L until the reduced bars suffice. With L = 6 and x =
  // 3 it tries 2.7, 2.4 and so on.
  double x1 = x - 0.05 * L;
  for (; x1 >= -Tolerance; x1 -= 0.05 * L) {
    if (CheckPosition(situation, x1, nullptr, 0, writer) > 1.0 - Tolerance)
      break;
  }
  // A position within 0.1 L of the end, or none at all, becomes -1: the full bars then run to that
  // end.
  if (x1 < 0.1 * L - Tolerance)
    x1 = -1.0;
  double x2 = x + 0.1 * L;
  for (; x2 <= L + Tolerance; x2 += 0.05 * L) {
    if (CheckPosition(situation, x2, nullptr, 0, writer) > 1.0 - Tolerance)
      break;
  }
  if (x2 > (L - 0.1 * L) + 1e-15)
    x2 = -1.0;
  writer.PopActive();
  if (x1 < 0.0 && x2 < 0.0) {
    As = full;
    longitudinalSafety = safety;
    return;
  }

  writer.Write("h4", "Extensi\xF3n de la armadura");
  std::string runText;
  GiveContinuingLayoutText(runText, bottomFace ? 1 : 0);
  for (double at : {x1, x2}) {
    if (at <= 0.0)
      continue;
    writer.Write("", "<p>La armadura que se debe resistir despues de quitar barras es: " + runText + "</p>");
    CheckPosition(situation, at, points, 0, writer);
  }
  // The resize may move the storage, so the pointer to the new points is taken afterwards. The
  // area is still the reduced one, and the curve belongs to the continuing bars.
  diagram.resize(diagram.size() + DiagramPoints);
  CalcInteractionDiagram(diagram.data() + diagram.size() - DiagramPoints, DiagramPoints);

  const double d = h - bottomCover, z = 0.9 * d;
  const BondPosition bond = Bond(situation);
  const double m = AnchorageFactors[D.fyk < 4.5e8 ? 0 : 1][AnchorageRow(D.fck)];
  const double phiCm = phi / 10.0;
  const double lb = AnchorageLength(D.fck, D.fyk, static_cast<int>(phi), situation);
  const double Areal = face.Area() < Tolerance ? full : face.Area();
  const double lbNeta0 = lb * full / Areal;
  // The net length is at least 10 diameters (phi in mm / 100 gives metres), 15 cm and a third of
  // lb.
  const double lbNeta = std::max({lbNeta0, phi / 100.0, 0.15, lb / 3.0});
  if (x1 > 0.0) {
    // The bars extend beyond the point found by the shift z and the net anchorage. An end that
    // comes within 0.1 L of the support is again given as -1.
    xPosMin = x1 - z - lbNeta;
    if (xPosMin < 0.1 * L + Tolerance)
      xPosMin = -1.0;
  }
  if (x2 > 0.0) {
    xPosMax = x2 + z + lbNeta;
    if (xPosMax > (L - 0.1 * L) - 1e-15)
      xPosMax = -1.0;
  }

  writer.Write("p", "Decalaje ley de momentos (EHE 44.2.3.4.2)");
  writer.Write("p", Format("s<sub>d</sub>=z\xB7"
                           "cotg<sym>q</sym>=0.9\xB7%g\xB7"
                           "1.0=%gcm",
                           d * 100, z * 100));
  writer.Write("p", "Anclaje de armaduras (EHE 66.5)");
  writer.Write("p", Format("%s l<sub>b</sub>=%gm<sym>f</sym><sup>2</sup>=%g\xB7%g\xB7%g<sup>2</sup>=%gcm &gt; "
                           "fyk/%g<sym>f</sym>=%g",
                           bond.text, bond.beta, bond.beta, m, phiCm, lb * 100, bond.divisor,
                           D.fyk * 1e-6 / bond.divisor * phiCm));
  writer.Write("p", Format("l<sub>b,neta</sub>=l<sub>b</sub><sym>b</sym>A<sub>s</sub>/A<sub>s,real</sub>=%g\xB7"
                           "1.0\xB7%g/%g=%gcm",
                           lb * 100, full * 1e4, Areal * 1e4, lbNeta0 * 100));
  writer.Write("p", Format("l<sub>b,neta</sub>=%g &gt; 10<sym>f</sym>=%gcm", lbNeta * 100, phi));
  writer.Write("p", Format("l<sub>b,neta</sub>=%g &gt; 15cm", lbNeta * 100));
  writer.Write("p", Format("l<sub>b,neta</sub>=%g &gt; 1/3\xB7l<sub>b</sub>=%gcm", lbNeta * 100, lb * 100 / 3));
  if (xPosMin > 0.0)
    writer.Write("p", Format("x<sub>pos,min</sub>=x<sub>pos,min0</sub>-s<sub>d</sub>-l<sub>b,neta</sub>=%g-%g-%g=%gm",
                             x1, z, lbNeta, xPosMin));
  if (xPosMax > 0.0)
    writer.Write("p", Format("x<sub>pos,max</sub>=x<sub>pos,max0</sub>+s<sub>d</sub>+l<sub>b,neta</sub>=%g+%g+%g=%gm",
                             x2, z, lbNeta, xPosMax));
  if (xPosMin < 0.0 && xPosMax < 0.0) {
    writer.Write("p", "Se extiende toda la armadura hasta ambos extremos");
  } else if (xPosMin < 0.0) {
    writer.Write("p", Format("Se extiende toda la armadura desde el inicio hasta la posici\xF3n x=%.3gm", xPosMax));
    writer.Write("", "<p>A continuaci\xF3n, se extiende hasta el final la armadura siguiente: " + runText + "</p>");
  } else if (xPosMax < 0.0) {
    writer.Write(
        "p", Format("Se extiende toda la armadura desde la posici\xF3n x=%.3gm hasta el final de la barra", xPosMin));
    writer.Write("", "<p>A continuaci\xF3n, se extiende hasta el inicio la armadura siguiente: " + runText + "</p>");
  } else {
    writer.Write("p", Format("Se extiende toda la armadura desde la posici\xF3n x=%.3gm hasta la posici\xF3n x=%.3gm",
                             xPosMin, xPosMax));
    writer.Write("", "<p>A continuaci\xF3n, se extiende hasta el inicio y hasta el fin la armadura siguiente: " +
                         runText + "</p>");
  }
  // Only enlarges the list, so longer lists and the texts in the first two places are kept.
  if (labels.size() < 4)
    labels.resize(4);
  // Written before the area is restored, so the label shows the reduced area that belongs to the
  // appended curve.
  labels[2] =
      Format("A<sub>s,inf</sub>=%.3gcm<sup>2</sup> A<sub>s,sup</sub>=%.3gcm<sup>2</sup>", AsBot * 1e4, AsTop * 1e4);
  labels[3] = "Extensi\xF3n arm.";
  longitudinalSafety = safety;
  As = full;
}

}  // namespace strakon
