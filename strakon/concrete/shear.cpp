// Shear check of a member without shear reinforcement (EHE, 1998, art.
// 44.2.3.2.1), for plates and shells, at d/2 from a support or at the
// largest shear:
//
//   V_rd <= V_u2 = [0.12 xi (100 rho_1 f_ck)^(1/3) - 0.15 sigma'_cd] b_0 d,
//   xi = 1 + sqrt(200/d), rho_1 = A_s / (b_0 d) < 0.02 (d in mm, f_ck in N/mm^2),
//
// sigma'_cd the axial stress of the most tensile ultimate force. Members that
// fail it, and every other member, go to the check with stirrups.
#include <cmath>

#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/report/textformat.h"

namespace strakon {

namespace {

constexpr double Tolerance = 1e-7;

}  // namespace

double ConcreteDesign::ShearMagnitudeAt(double x) const
{
  double V = 0.0;
  GiveShearAt(x, V);
  return std::fabs(V);
}

int ConcreteDesign::CheckShearWithoutReinforcement(double V1, [[maybe_unused]] double V2, double x1, int k,
                                                   FormatWriter& writer)
{
  const ConcreteSection& S = sections[k];
  const double Vrd = std::fabs(V1);
  const ShearValues v = GiveShearValues(k);
  // Axial stress (tension positive) of the most tensile ULS force at x1.
  double N[2] = {0.0, 0.0}, M[2] = {0.0, 0.0};
  GiveUltimateEnvelopeAt(x1, N, M, nullptr);
  const double sigmaCd = N[1] / (S.b * S.h) / 1e6;
  const double Vu2 = (0.12 * v.xi * v.root - 0.15 * sigmaCd) * v.b0 * v.d * 1e6;
  int result = 0;
  if (Vu2 + Tolerance < Vrd)
    result = -1;
  else
    stirrups.transverseSafety = Vrd <= Tolerance ? 10.0 : Vu2 / Vrd;

  writer.Write("h3", "Comprobaci\xF3n a cortante sin armadura (EHE 44.2.3.2.1)");
  writer.Write("p", Format("V<sub>rd</sub>=V<sub>d</sub>=%g N (x=%gm)", Vrd, x1));
  writer.Write(
      "p",
      "V<sub>u2</sub>=[0.12<sym>x</sym>(100<sym>r</sym><sub>1</sub>f<sub>ck</sub>)<sup>1/3</sup>-0.15<sym>s</sym>"
      "<sub>cd</sub>]\xB7"
      "b<sub>0</sub>d");
  writer.Write("p", Format("V<sub>u2</sub>=[0.12*%g(100\xB7%g\xB7%g)<sup>1/3</sup>-0.15\xB7%g]\xB7%g\xB7%g=%g N", v.xi,
                           v.rho1, fck / 1e6, sigmaCd, v.b0 * 1000, v.d * 1000, Vu2));
  writer.Write("p", Format("<sym>x</sym>=1+(200/d)<sup>1/2</sup>=%g", v.xi));
  writer.Write("p", Format("<sym>r</sym><sub>1</sub>=A<sub>s</sub>/(b<sub>0</sub>d)=%g &lt; 0.02", v.rho1));
  writer.Write("p", "V<sub>rd</sub> &lt; V<sub>u2</sub>");
  if (Vrd < Vu2 + Tolerance)
    writer.Write("p", Format("%g &lt; %g CUMPLE", Vrd, Vu2));
  else
    writer.WriteRed("p", Format("%g &lt; %g NO CUMPLE", Vrd, Vu2));
  return result;
}

int ConcreteDesign::CheckShear(int design, FormatWriter& writer)
{
  const double L = length;
  double xV = 0.0, Vmax = -1.0;
  for (double x = 0.0; x <= L + Tolerance; x += 0.05 * L) {
    const double V = ShearMagnitudeAt(x);
    if (Vmax < 0.0 || V > Vmax + Tolerance)
      Vmax = V, xV = x;
    if (L <= 0.0)
      break;
  }
  const int k = sectionCount == 1 ? 0 : (xV <= L / 2.0 ? 1 : 2);
  const double d = GiveShearValues(k).d;
  double x1 = xV, x2 = xV;
  if (xV < d)
    x1 = d / 2.0, x2 = 1.5 * d;
  else if (xV > L - d)
    x1 = L - d / 2.0, x2 = L - 1.5 * d;
  const double V1 = ShearMagnitudeAt(x1), V2 = ShearMagnitudeAt(x2);
  if ((elementUse != Plate && elementUse != Shell) || CheckShearWithoutReinforcement(V1, V2, x1, k, writer) == -1) {
    if (CheckShearWithReinforcement(V1, x1, V2, x2, k, design, writer) == -1)
      return -1;
  }
  if (sectionCount == 3 && (xV <= d || xV >= L - d))
    SearchWiderSpacing(xV, d, k, writer);
  return 0;
}

void ConcreteDesign::SearchWiderSpacing(double xV, double d, int k, FormatWriter& writer)
{
  const double L = length;
  const StirrupRecord saved = stirrups;
  const double delta = 0.8 * d + 1e-15 < stirrups.stirrupSpacing + 0.1 ? 0.05 : 0.1;
  stirrups.stirrupSpacing += delta;
  const bool fromStart = xV < d;
  const double step = fromStart ? 0.05 * L : -0.05 * L;
  double x = fromStart ? 1.5 * d : L - 1.5 * d;
  writer.DeActivate();
  bool found = false;
  // The search ends in the central window, and also (a step longer than the
  // window) once it passes mid-span or leaves the bar.
  while ((x < L / 2.0 - 1.0 || x > L / 2.0 + 1.0) && x >= 0.0 && x <= L && (fromStart ? x <= L / 2.0 : x >= L / 2.0)) {
    if (CheckShearWithReinforcement(-1.0, -1.0, ShearMagnitudeAt(x), x, k, 0, writer) != -1) {
      found = true;
      break;
    }
    x += step;
  }
  stirrups = saved;
  writer.PopActive();
  if (!found)
    return;
  const double safety = stirrups.transverseSafety;
  writer.Write("h3", "Cambio separaci\xF3n de cercos (EHE 44.2.3)");
  CheckShearWithReinforcement(-1.0, -1.0, ShearMagnitudeAt(x), x, k, 0, writer);
  const double xFinal = fromStart ? x + d / 2.0 : x - d / 2.0;
  writer.Write("p", Format(fromStart ? "x<sub>final</sub>=x+d/2=%g+%g/2=%gm" : "x<sub>final</sub>=x-d/2=%g-%g/2=%gm", x,
                           d, xFinal));
  stirrups.spacingChange = 1;
  stirrups.changePosition = xFinal;
  stirrups.widerSpacing = stirrups.stirrupSpacing + delta;
  stirrups.transverseSafety = safety;
}

}  // namespace strakon
