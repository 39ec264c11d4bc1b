// Ultimate limit state under normal forces (EHE, 1998, art. 42.1): the
// section's interaction of axial force and bending against the design
// envelope.
#include <cfloat>

#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/concretesection.h"
#include "strakon/concrete/report/textformat.h"

namespace strakon {

namespace {

// Serves both as an area (1e-7 m2 = 0.1 mm2) and as a length along the bar, so changing it moves
// the empty-face test and the end of the sweep alike.
constexpr double Tolerance = 1e-7;
constexpr int DiagramPoints = 40;
// Acting pairs of one check: up to two per position of the extension
// searches and the envelopes.
constexpr std::size_t ActingPairs = 86;

}  // namespace

// Each branch first runs with the writer off to find the ratio and the acting pairs. If a report
// is wanted, it then draws the diagram and repeats the check with the writer on, so the drawing
// comes before the text. The result is 0 even when the section fails; callers must read
// longitudinalSafety.
int ConcreteSection::CheckNormalForces(int design, FormatWriter& writer)
{
  longitudinalSafety = DBL_MAX;
  // Both faces need steel already, in design mode too, so the minimum reinforcement has to be set
  // first.
  if (AsTop < Tolerance || AsBot < Tolerance) {
    longitudinalSafety = 0.0;
    writer.WriteRed("h2", "No se ha podido dimensionar la armadura longitudinal");
    return -1;
  }
  writer.Write("h3", "Agotamiento frente a solicitaciones normales (EHE 42.1)");
  std::vector<ForcePair> acting, diagram;
  acting.reserve(ActingPairs);
  diagram.reserve(2 * DiagramPoints);
  std::vector<std::string> labels(4);
  auto sectionLabel = [&] {
    return Format("A<sub>s,inf</sub>=%.3gcm<sup>2</sup> A<sub>s,sup</sub>=%.3gcm<sup>2</sup>", AsBot * 1e4,
                  AsTop * 1e4);
  };
  // Appends the section's own curve; its first index.
  auto appendCurve = [&] {
    const int first = static_cast<int>(diagram.size());
    diagram.resize(diagram.size() + DiagramPoints);
    // The pointer is taken after the resize, which may move the points; hence first is an index.
    CalcInteractionDiagram(diagram.data() + first, DiagramPoints);
    return first;
  };
  double ratio = 0.0;

  if (arrangement == 2) {
    writer.DeActivate();
    ratio = CheckPosition(situation, x, &acting, design, writer);
    // Counted between the two calls, so that pairs added by CalcExtension fall outside the first
    // series.
    int series = static_cast<int>(acting.size());
    CalcExtension(&acting, diagram, labels, writer);
    writer.PopActive();
    if (writer.Active()) {
      labels[0] = sectionLabel();
      labels[1] = "Esf. m\xE1ximos";
      const int first = appendCurve();
      DrawInteractionDiagram(writer, diagram, first, acting, series, labels, "right");
      // The reported pass fills the lists again; without clearing, the silent pass's pairs would
      // stay in them.
      acting.clear();
      diagram.clear();
      ratio = CheckPosition(situation, x, &acting, design, writer);
      CalcExtension(&acting, diagram, labels, writer);
    }
  } else if (situation == 1) {
    int series = 0;
    writer.DeActivate();
    ratio = CheckCompressedMember(&acting, series, design, writer);
    writer.PopActive();
    if (writer.Active()) {
      labels[0] = sectionLabel();
      labels[1] = "Esf. M<sub>1</sub>";
      labels[3] = "Esf. M<sub>2</sub>";
      appendCurve();
      DrawInteractionDiagram(writer, diagram, 0, acting, series, labels, "right");
      acting.clear();
      series = 0;
      ratio = CheckCompressedMember(&acting, series, design, writer);
    }
  } else {
    const ConcreteDesign& D = *owner;
    double worst = -1.0, xw = 0.0, Nw = 0.0, Mw = 0.0;
    bool kept = false;
    writer.DeActivate();
    const double step = 0.05 * D.length;
    // The tolerance keeps the end of the bar in the sweep when the added steps round slightly
    // above it: a length of 6 gives steps of 0.3 and 21 positions.
    for (double at = 0.0; at <= D.length + Tolerance; at += step) {
      double n[2] = {0.0, 0.0}, m[2] = {0.0, 0.0};
      D.GiveUltimateEnvelopeAt(at, n, m, nullptr);
      for (double N : n) {
        for (double M : m) {
          const double before = AsTop + AsBot;
          const double r = DesignBending(N, M, at, design, writer);
          const bool grew = design && AsTop + AsBot > before + Tolerance;
          // When a pair makes the steel grow, earlier ratios belong to a weaker section. So if
          // 1.02 was kept and the next pair grows the steel and gives 1.05, the 1.05 replaces it.
          // The flag lets the first pair in, which could not beat the starting -1.
          if (!kept || r < worst || grew) {
            kept = true;
            worst = r;
            xw = at, Nw = N, Mw = M;
          }
        }
      }
      // A bar of zero length has a zero step, which would never end the loop; one position is
      // enough.
      if (step <= 0.0)
        break;
    }
    writer.PopActive();
    x = xw;
    ratio = worst;
    if (writer.Active()) {
      writer.DeActivate();
      // The sweep ended on its last pair, so the governing one is run again before the label and
      // curve are taken from the section.
      DesignBending(Nw, Mw, xw, design, writer);
      writer.PopActive();
      acting.push_back({Nw, Mw});
      labels[0] = sectionLabel();
      labels[1] = "Esf. m\xE1ximos";
      appendCurve();
      DrawInteractionDiagram(writer, diagram, 0, acting, 1, labels, "right");
      ratio = DesignBending(Nw, Mw, xw, design, writer);
    }
  }
  if (ratio < longitudinalSafety)
    longitudinalSafety = ratio;
  return 0;
}

}  // namespace strakon
