// Response-spectrum analysis by modal superposition (Chopra, 2012): each
// mode m of circular frequency w_m and mass-normalised shape phi_m gives
//
//   u_m = S_a(T_m) Gamma_m / w_m^2 phi_m,   Gamma_m = phi_m^T M r,   T_m = 2 pi / w_m,
//
// r the unit translations of every node along the direction (jx, jy, jz).
// The modal displacements, strengths and support reactions are combined by
// the square root of the sum of squares (SRSS), the strengths and reactions
// with the signs of the first mode, and the case becomes the static values
// plus and minus the combination. Each combination is of the modal values
// of its own quantity: the SRSS of a reaction is not the reaction of the
// SRSS displacements, which drops the signs between the degrees of a mode.
// S_a is the user's table, linear between its periods, or the code spectrum
// of NCSE-94: the shape alpha(T) of c and k, the ductility mu and the
// damping factor nu = (5 / zeta%)^0.4, S_a = beta alpha nu a_c / mu.
#include "strakon/analysis/spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "strakon/analysis/analysis.h"
#include "strakon/base/messages.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/reactions.h"
#include "strakon/elements/shellstrengths.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/elem.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"

namespace strakon {

namespace {

// 2 pi to ten digits, the period of a mode being 2 pi / w; the shorter value
// is kept because the spectral ordinates have always been read at it.
constexpr double kTwoPi = 6.283185308;

double CodeSpectrum(const Project& p, double T)
{
  const double C = p.SpectrumC, K = p.SpectrumK, mu = p.Ductility, ac = p.DesignAcceleration;
  const double TA = 0.125 * C + 0.2 * K - 0.175;
  const double a0 = (K - 1.25) * (3.0 * C - 3.8) + 2.3;
  // Values outside these bounds make the shape or the factors infinite.
  if (!(mu > 0.0) || !(a0 > 0.0) || !(TA > 0.0))
    FatalMessage("error: the NCSE-94 values c (", C, "), k (", K, ") and ductility (", mu,
                 ") give no spectrum: the ductility, TA and a0 must be positive\n");
  const double TB = 0.215 * K * (5.0 * C - 1.0) / a0;
  double alpha = a0;
  if (T < TA)
    alpha = 1.0 + (a0 - 1.0) * T / TA;
  else if (T > TB)
    alpha = a0 * TB / T;
  const double nu = std::pow(5.0 / (100.0 * p.DampingRatio), 0.4);
  double beta = 1.0;
  if (T == 0.0)
    beta = mu / nu;
  else if (T > 0.0 && T < TA)
    beta = mu / (nu * alpha) * (1.0 + T / TA * (a0 * nu / mu - 1.0));
  return beta * ac * nu * alpha / mu;
}

// Linear in the row interval that holds T; a one-row table serves its own
// period only.
double TableSpectrum(const Project& p, double T)
{
  const std::vector<double>& P = p.SpectralPeriods;
  const std::vector<double>& V = p.SpectralValues;
  if (T < P.front())
    FatalMessage("error The least period don't enter in the table\n");
  if (T > P.back())
    FatalMessage("error Certain period dont enter in the table\n");
  if (P.size() == 1)
    return V.front();
  std::size_t i = static_cast<std::size_t>(std::upper_bound(P.begin(), P.end(), T) - P.begin());
  i = std::min(std::max<std::size_t>(i, 1), P.size() - 1) - 1;
  return V[i] + (T - P[i]) * (V[i + 1] - V[i]) / (P[i + 1] - P[i]);
}

void Zero(ReaVec& v, int32_t n)
{
  v.Resize(n, 0.0);
  if (n)
    v = 0.0;
}

// Calls visit(constraint, its reactions in slot) for every supported node,
// in the order of the node list.
template <class Visit>
void ForEachSupport(Project& p, int slot, Visit visit)
{
  ForEachModelNode(p, [&](Node& node) {
    if (node.Constraint)
      visit(*node.Constraint, node.Constraint->GiveReactions(slot));
  });
}

// The value of diagram k (1-based) at end 1 (far 0) or end 2 (far 1) of a
// beam whose end records are r (end 1 then end 2, n values each): N = -r1,
// r2; Qy, Qz, T, My = r1, -r2; Mz = -r1, r2. A mode loads no span, so its
// end forces are in equilibrium and each of its diagrams is linear between
// these two values (constant for N, Qy, Qz and T).
double DiagramEnd(const double* r, int32_t n, int k, int far)
{
  const double sign = (k == 1 || k == 6) == (far == 0) ? -1.0 : 1.0;
  return sign * r[far * n + k - 1];
}

// Adds to sums, three per element and component k (sum of a^2, a b, b^2),
// the products of one mode's diagram end values a, b from its end records
// v less the load terms w.
void AddDiagramProducts(const ReaVec& v, const ReaVec& w, int32_t n, std::vector<double>& sums)
{
  double r[2 * MaxNodeDofs];
  for (std::size_t e = 0; e < sums.size() / (3 * static_cast<std::size_t>(n)); ++e) {
    const int32_t base = static_cast<int32_t>(e) * 2 * n;
    for (int32_t i = 0; i < 2 * n; ++i)
      r[i] = v[base + i] - w[base + i];
    for (int k = 1; k <= n; ++k) {
      const double a = DiagramEnd(r, n, k, 0), b = DiagramEnd(r, n, k, 1);
      double* s = &sums[3 * (e * static_cast<std::size_t>(n) + static_cast<std::size_t>(k - 1))];
      s[0] += a * a;
      s[1] += a * b;
      s[2] += b * b;
    }
  }
}

// Adds the square of mode m's value v to its sum; mode 1 starts the sum
// and gives the sign.
void AddModalSquare(int m, double v, double& square, double& sign)
{
  if (m == 1) {
    sign = v;
    square = 0.0;
  }
  square += v * v;
}

}  // namespace

double GiveSpectralValue(const Project& p, double w)
{
  const double T = kTwoPi / w;
  return p.SpectrumType == spectrum::SeismicCode ? CodeSpectrum(p, T) : TableSpectrum(p, T);
}

double Analysis::CalcSpectrumDisplacements(int mode)
{
  Project& p = project;
  const int32_t n = p.NumEquations;
  if (mode == 1 && MassInfluence.Length() != n) {
    ReaVec r, direction(6);
    Zero(r, n);
    direction = 0.0;
    direction[0] = p.SpectrumJx;
    direction[1] = p.SpectrumJy;
    direction[2] = p.SpectrumJz;
    ForEachModelNode(p, [&](const Node& node) { TheAssambler->EnterNodeTranslations(node, direction, r); });
    Zero(MassInfluence, n);
    MassTimes(r, MassInfluence);
  }
  const ReaVec& phi = Eigenvectors[mode - 1];
  double G = 0.0;
  for (int32_t i = 0; i < n; ++i)
    G += phi[i] * MassInfluence[i];
  const double w = Eigenvalues[mode - 1];
  const double factor = GiveSpectralValue(p, w) * G / (w * w);
  ReaVec& u = p.CaseDynamicVectors[p.CurrentCase];
  for (int32_t i = 0; i < n; ++i)
    u[i] = factor * phi[i];
  return factor;
}

// The local strengths of every mesh from the displacements, principal
// values left out.
void Analysis::CalcLocalStrengths(const ReaVec& u, std::vector<ReaVec>& out)
{
  Project& p = project;
  const int c = p.CurrentCase;
  out.resize(static_cast<std::size_t>(p.NumMeshes));
  std::vector<ReaVec> main(out.size()), angles(out.size());
  for (int i = 0; i < p.NumMeshes; ++i) {
    out[i].Resize(ElementStrengths[c][i].Length(), 0.0);
    main[i].Resize(ElementMainStrengths[c][i].Length(), 0.0);
    angles[i].Resize(ElementMainAngles[c][i].Length(), 0.0);
  }
  const int32_t saved = p.MainStresses;
  p.MainStresses = 0;
  CalcStrengthsFrom(u, out, main, angles, 0);
  p.MainStresses = saved;
}

// The support reactions of the displacements u alone, R = K_s u (springs
// -k u), handed from converted mid-side nodes to the corners as the static
// ones are, replace the reactions of slot.
void Analysis::CalcReactionsOf(const ReaVec& u, int slot)
{
  Project& p = project;
  const int saved = p.CurrentCase;
  ForEachSupport(p, slot, [](NodeConstraint& c, double* r) { std::fill_n(r, c.NumDegrees(), 0.0); });
  p.CurrentCase = slot;
  strakon::CalcReactions(p, *TheAssambler, *Solver, u);
  if (p.ConvertTo6Nodes)
    SplitMidSideReactions(p);
  p.CurrentCase = saved;
}

// The modal strengths are those of the mode's displacements less those of
// no displacement (the initial strains of the case's loads), so that every
// family combines the same way; the modal reactions K_s u_m pass through
// the reaction store of the slot scratch. SpectralSquares and
// SpectralReactions end holding the combined values with the signs of the
// first mode, SpectralDiagramSums the beams' sums of products of the modal
// diagrams' end values, SpectralModeFactors the modes' factors.
void Analysis::CombineSpectrumModes(int scratch)
{
  Project& p = project;
  const int32_t n = p.NumEquations;
  ReaVec& u = p.CaseDynamicVectors[p.CurrentCase];
  ReaVec squares, none;
  Zero(squares, n);
  Zero(none, n);
  std::vector<ReaVec> loadTerms, modal;
  CalcLocalStrengths(none, loadTerms);
  SpectralSquares = loadTerms;
  SpectralSigns = loadTerms;
  std::size_t supports = 0;
  ForEachSupport(p, scratch, [&](const NodeConstraint& c, double*) { supports += c.NumDegrees(); });
  SpectralReactions.assign(supports, 0.0);
  std::vector<double> reactionSigns(supports, 0.0);
  const int32_t width = p.DofsPerNode;
  SpectralDiagramSums.assign(loadTerms.size(), {});
  for (std::size_t i = 0; i < loadTerms.size(); ++i)
    if (p.Meshes[i]->ElemType == Linear)
      SpectralDiagramSums[i].assign(static_cast<std::size_t>(loadTerms[i].Length() / 2 * 3), 0.0);
  SpectralModeFactors.assign(static_cast<std::size_t>(p.NumModes), 0.0);
  for (int m = 1; m <= p.NumModes; ++m) {
    SpectralModeFactors[m - 1] = CalcSpectrumDisplacements(m);
    CalcLocalStrengths(u, modal);
    for (std::size_t i = 0; i < modal.size(); ++i) {
      for (int32_t k = 0; k < modal[i].Length(); ++k)
        AddModalSquare(m, modal[i][k] - loadTerms[i][k], SpectralSquares[i][k], SpectralSigns[i][k]);
      AddDiagramProducts(modal[i], loadTerms[i], width, SpectralDiagramSums[i]);
    }
    CalcReactionsOf(u, scratch);
    std::size_t i = 0;
    ForEachSupport(p, scratch, [&](const NodeConstraint& c, const double* r) {
      for (int32_t d = 0; d < c.NumDegrees(); ++d, ++i)
        AddModalSquare(m, r[d], SpectralReactions[i], reactionSigns[i]);
    });
    for (int32_t k = 0; k < n; ++k)
      squares[k] += u[k] * u[k];
  }
  for (std::size_t i = 0; i < SpectralSquares.size(); ++i)
    for (int32_t k = 0; k < SpectralSquares[i].Length(); ++k)
      SpectralSquares[i][k] = std::copysign(std::sqrt(SpectralSquares[i][k]), SpectralSigns[i][k]);
  for (std::size_t i = 0; i < supports; ++i)
    SpectralReactions[i] = std::copysign(std::sqrt(SpectralReactions[i]), reactionSigns[i]);
  SeismicDisplacements = squares;
  for (int32_t i = 0; i < n; ++i)
    SeismicDisplacements[i] = std::sqrt(squares[i]);
  DynamicStrengths = 1;
}

// Case c gets its static values plus the combination, its twin c + N the
// static values minus it: the displacements, the strengths and the
// reactions, each from its own combination.
void Analysis::CalcSpectrumCase(std::FILE* info, int staticReactionsMissing)
{
  Project& p = project;
  const int c = p.CurrentCase;
  const int twin = c + p.CombinedLoadCases.GiveNumCL();
  const int32_t n = p.NumEquations;
  Zero(p.CaseDynamicVectors[twin], n);
  SolveDynamicStep(info, 0);
  Progress(info, "Beginning calc Spectrum displacement and strengths\n");
  if (!DynamicStrengths)
    CombineSpectrumModes(twin);
  ReaVec& seismic = p.CaseDynamicVectors[c];
  seismic = SeismicDisplacements;
  const ReaVec staticPart = p.CaseDisplacements[c];
  ReaVec& plus = p.CaseDisplacements[c];
  ReaVec& minus = p.CaseDisplacements[twin];
  minus.Resize(n, 0.0);
  for (int32_t i = 0; i < n; ++i) {
    plus[i] = staticPart[i] + seismic[i];
    minus[i] = staticPart[i] - seismic[i];
  }

  std::vector<ReaVec> local;
  CalcLocalStrengths(staticPart, local);
  AddGeometricStaticStrengths(local);
  for (int i = 0; i < p.NumMeshes; ++i) {
    ReaVec& sp = ElementStrengths[c][i];
    ReaVec& sm = ElementStrengths[twin][i];
    sm.Resize(sp.Length(), 0.0);
    for (int32_t k = 0; k < sp.Length(); ++k) {
      sp[k] = local[i][k] + SpectralSquares[i][k];
      sm[k] = local[i][k] - SpectralSquares[i][k];
    }
    const int32_t type = p.Meshes[i]->ElemType;
    if (p.Meshes[i]->Noop != 1 && (type == Triangle || type == Quadrilateral))
      for (int s : {c, twin})
        CalcMainStrengthsShells(p, i, ElementStrengths[s][i], ElementMainStrengths[s][i], ElementMainAngles[s][i]);
  }

  Progress(info, "Beginning calc strengths and reactions\n");
  if (staticReactionsMissing) {
    strakon::CalcReactions(p, *TheAssambler, *Solver, staticPart);
    if (p.ConvertTo6Nodes)
      SplitMidSideReactions(p);
    AddGeometricStaticReactions();
  }
  std::size_t next = 0;
  ForEachSupport(p, c, [&](NodeConstraint& constraint, double* r) {
    double* twinR = constraint.GiveReactions(twin);
    for (int32_t d = 0; d < constraint.NumDegrees(); ++d, ++next) {
      twinR[d] = r[d] - SpectralReactions[next];
      r[d] += SpectralReactions[next];
    }
  });
  Progress(info, "End of calc strengths and reactions\n");
}

double Analysis::GiveSeismicSign() const
{
  const Project& p = project;
  if (!p.IsSpectrumAnalysis() || !DynamicStrengths)
    return 0.0;
  return p.CurrentCase <= p.CombinedLoadCases.GiveNumCL() ? 1.0 : -1.0;
}

// Each mode's diagram is linear, M_m(t) = a_m (1 - t) + b_m t, so the SRSS
// at any point follows from three sums over the modes:
//   sqrt((1 - t)^2 sum a_m^2 + 2 t (1 - t) sum a_m b_m + t^2 sum b_m^2).
double Analysis::GiveSpectrumDiagramValue(int meshIndex, int32_t e, int k, double t) const
{
  const int32_t n = project.DofsPerNode;
  const double* s = &SpectralDiagramSums[meshIndex][3 * static_cast<std::size_t>(e * n + k - 1)];
  const double square = (1.0 - t) * (1.0 - t) * s[0] + 2.0 * t * (1.0 - t) * s[1] + t * t * s[2];
  const double* first = &SpectralSigns[meshIndex][2 * static_cast<std::size_t>(e * n)];
  const double sign = DiagramEnd(first, n, k, 0) * (1.0 - t) + DiagramEnd(first, n, k, 1) * t;
  return std::copysign(std::sqrt(std::max(square, 0.0)), sign);
}

// Each mode's deflected shape is the cubic Hermite interpolation of its end
// translations u1, u2 and rotations r1, r2 (Przemieniecki, 1968): at
// s = x / L along the element's axis e,
//   u(s) = (1 - s) u1 + s u2 + s (1 - s) (1 - 2 s) P (u1 - u2)
//          + L (H2 r1 x e + H4 r2 x e),
// P = I - e e^T the projection across the axis, H2 = s (1 - s)^2 and
// H4 = -s^2 (1 - s) the rotations' shape functions, r x e the slope of the
// rotated section's axis.
void Analysis::AddSpectrumDeflections(const Elem& elem, const Matriu& axes, int n, double sign, double* rows) const
{
  const int32_t width = project.DofsPerNode;
  const double L = std::sqrt(SquaredDistance(*elem.Nodes[0], *elem.Nodes[1]));
  const double x[3] = {axes(1, 1), axes(2, 1), axes(3, 1)};
  deflectionSquares_.assign(static_cast<std::size_t>(3 * n), 0.0);
  for (std::size_t m = 0; m < SpectralModeFactors.size(); ++m) {
    double u[2][MaxNodeDofs] = {};
    for (int end = 0; end < 2; ++end) {
      GiveNodeValues(*elem.Nodes[end], u[end], Eigenvectors[m], &elem);
      for (double& v : u[end])
        v *= SpectralModeFactors[m];
    }
    double d[3], slope[2][3];
    for (int i = 0; i < 3; ++i)
      d[i] = u[0][i] - u[1][i];
    const double along = d[0] * x[0] + d[1] * x[1] + d[2] * x[2];
    for (int end = 0; end < 2; ++end) {
      const double* r = u[end] + 3;
      slope[end][0] = r[1] * x[2] - r[2] * x[1];
      slope[end][1] = r[2] * x[0] - r[0] * x[2];
      slope[end][2] = r[0] * x[1] - r[1] * x[0];
    }
    for (int j = 0; j < n; ++j) {
      const double s = static_cast<double>(j) / (n - 1);
      const double cubic = s * (1.0 - s) * (1.0 - 2.0 * s);
      const double H2 = s * (1.0 - s) * (1.0 - s), H4 = -s * s * (1.0 - s);
      for (int i = 0; i < 3; ++i) {
        const double v = (1.0 - s) * u[0][i] + s * u[1][i] + cubic * (d[i] - along * x[i]) +
                         L * (H2 * slope[0][i] + H4 * slope[1][i]);
        deflectionSquares_[static_cast<std::size_t>(3 * j + i)] += v * v;
      }
    }
  }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < 3; ++i)
      rows[j * width + i] += sign * std::sqrt(deflectionSquares_[static_cast<std::size_t>(3 * j + i)]);
}

void Analysis::WriteSpectrumResults(std::FILE* info)
{
  Project& p = project;
  const int slots = p.GiveNumSolvedCases();
  ResultTime = 1.0;
  for (int s = 1; s <= slots && (p.Smoothing == 1 || p.Smoothing == 2); ++s) {
    p.CurrentCase = s;
    Progress(info, "Beginning smooth of the gaussian variables\n");
    const CombinedLoadCase& cl = p.CombinedLoadCases.GiveCL1(s);
    if (p.CombinedLoadCases.Active && !cl.Name.empty())
      Progress(info, "COMBINED LOAD CASE: %s\n", cl.Name.c_str());
    Smooth(true);
  }
  Progress(info, "Transfering results\n");
  for (int s = 1; s <= slots; ++s) {
    p.CurrentCase = s;
    if (s == slots)
      CloseResultsAfterBlock = 1;
    WriteVistrelResults(1);
  }
}

}  // namespace strakon
