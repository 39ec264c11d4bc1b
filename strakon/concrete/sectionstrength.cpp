#include <algorithm>
#include <cmath>

#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/concretesection.h"

namespace strakon {

namespace {

constexpr double Tolerance = 1e-7;
constexpr int MaxEvaluations = 1001;
// Strains of the pivots: tension steel (A), compressed face (B), and the
// point at 3/7 of the depth (C).
constexpr double PivotA = 0.01;
constexpr double PivotB = -0.0035;
constexpr double PivotC = -0.002;

// The working values of a section for one bending sign.
struct Model {
  double b, h;
  double fcd, fyd, eyd, Es;
  double At, ct;  // tension steel and its distance from its face
  double Ac, cc;  // compression steel and its distance from its face
  double Aside;   // side steel at mid-depth
  double d;       // effective depth
  bool counted;   // compressed bars count

  // Elastic-perfectly plastic steel force of a strain.
  double Force(double strain, double area) const
  {
    const double e = std::fabs(strain) <= eyd ? strain : std::copysign(eyd, strain);
    const double F = Es * e * area;
    return !counted && F < 0.0 ? 0.0 : F;
  }
};

Model MakeModel(const ConcreteSection& section, int s)
{
  const ConcreteDesign& design = *section.owner;
  Model m{};
  m.b = section.b;
  m.h = section.h;
  m.fcd = design.fck / design.gammaC;
  m.fyd = design.fyk / design.gammaS;
  m.Es = design.Es;
  m.eyd = m.fyd / m.Es;
  m.At = s == 0 ? section.AsBot : section.AsTop;
  m.ct = s == 0 ? section.bottomCover : section.topCover;
  m.Ac = s == 0 ? section.AsTop : section.AsBot;
  m.cc = s == 0 ? section.topCover : section.bottomCover;
  m.Aside = section.SideBarArea();
  m.d = m.h - m.ct;
  m.counted = section.compressionBarsCounted != 0;
  return m;
}

// Strains of the compressed face and of the tension steel in domains 2 to 4.
void PivotAorB(const Model& m, double x, double& ec, double& es)
{
  if (x < 0.259 * m.d) {
    es = PivotA;
    ec = -PivotA * x / (m.d - x);
  } else {
    ec = PivotB;
    es = -PivotB * (m.d - x) / x;
  }
}

// Steel forces {tension, side, compression} of a straight strain profile.
void SteelForces(const Model& m, double ec, double es, double F[3])
{
  auto strain = [&](double z) { return ec + (z / m.d) * (es - ec); };
  F[0] = m.Force(es, m.At);
  F[1] = m.Force(strain(m.h / 2), m.Aside);
  F[2] = m.Force(strain(m.cc), m.Ac);
}

// {N, M} of steel forces and a concrete force whose lever about mid-depth
// is given.
void Resultant(const Model& m, const double F[3], double Fconc, double lever, double result[2])
{
  result[0] = Fconc + F[2] + F[1] + F[0];
  result[1] = (m.h / 2 - m.ct) * F[0] - (m.h / 2 - m.cc) * F[2] - lever * Fconc;
}

void Forces(const Model& m, double x, double result[2])
{
  double ec, es;
  if (x < 0.0) {
    es = PivotA;
    ec = -x * PivotA / (m.d - x);
  } else if (x <= m.h) {
    PivotAorB(m, x, ec, es);
  } else {
    ec = PivotC * x / (x - 3.0 * m.h / 7.0);
    es = -ec * (m.d - x) / x;
  }
  double F[3];
  SteelForces(m, ec, es, F);
  const double y = std::clamp(0.8 * x, 0.0, m.h);
  Resultant(m, F, -0.85 * m.fcd * m.b * y, m.h / 2 - y / 2, result);
}

// Keeps each weight within ten times the other.
void LimitWeights(double& w1, double& w2)
{
  if (w1 > 10.0 * w2)
    w1 = 10.0 * w2;
  if (w2 > 10.0 * w1)
    w2 = 10.0 * w1;
}

double PureBendingDepth(const Model& m)
{
  double xlo = 0.0, xhi = m.h, wlo = 1.0, whi = 1.0, x = 0.0;
  for (int k = 0; k < MaxEvaluations; ++k) {
    x = (wlo * xhi + whi * xlo) / (wlo + whi);
    double r[2];
    Forces(m, x, r);
    if (std::fabs(r[0]) <= 1e-9)
      break;
    if (r[0] >= 0.0)
      xlo = x, wlo = std::fabs(r[0]);
    else
      xhi = x, whi = std::fabs(r[0]);
    LimitWeights(wlo, whi);
  }
  return x;
}

// Searches [xa, xb] for the capacity point of eccentricity e; the last
// forces stay in r.
bool SearchRay(const Model& m, double e, double xa, double xb, double r[2])
{
  double wa = 1.0, wb = 1.0;
  for (int k = 0; k < MaxEvaluations; ++k) {
    const double x = (wa * xb + wb * xa) / (wa + wb);
    Forces(m, x, r);
    const double ratio = r[1] / r[0];
    const double delta = std::fabs(e - ratio);
    if (delta < Tolerance)
      return true;
    if (ratio >= e)
      xb = x, wb = delta;
    else
      xa = x, wa = delta;
    LimitWeights(wa, wb);
  }
  return false;
}

}  // namespace

void ConcreteSection::GiveSectionForces(double x, double result[2], int s) const
{
  Forces(MakeModel(*this, s), x, result);
}

double ConcreteSection::CalcPureBendingDepth(int s) const
{
  return PureBendingDepth(MakeModel(*this, s));
}

double ConcreteSection::CalcSafetyAlongRay(double N, double M) const
{
  const int s = M < 0.0 ? 1 : 0;
  M = std::fabs(M);
  const Model m = MakeModel(*this, s);
  const double x0 = PureBendingDepth(m);
  double r[2];
  if (std::fabs(N) < Tolerance) {
    Forces(m, x0, r);
  } else {
    const double e = M / N;
    const bool found =
        e <= 0.0 ? SearchRay(m, e, x0 + Tolerance, 10.0 * h, r) : SearchRay(m, e, -10.0 * h, x0 - Tolerance, r);
    if (!found) {
      const Model other = MakeModel(*this, 1 - s);
      const double e2 = -M / N, x2 = PureBendingDepth(other);
      const bool again = e2 < 0.0 ? SearchRay(other, e2, -10.0 * h, x2 - Tolerance, r)
                                  : SearchRay(other, e2, x2 + Tolerance, 10.0 * h, r);
      if (!again)
        return 0.0;
    }
  }
  const double S = std::sqrt(N * N + M * M);
  if (S < Tolerance)
    return 10.0;
  return std::sqrt(r[0] * r[0] + r[1] * r[1]) / S;
}

double ConcreteSection::CalcSafetyAtAxial(double N, double M) const
{
  const int s = M < 0.0 ? 1 : 0;
  M = std::fabs(M);
  const Model m = MakeModel(*this, s);
  const double x0 = PureBendingDepth(m);
  double r[2];
  auto ratio = [&] { return M < Tolerance ? 10.0 : std::fabs(r[1] / M); };
  if (std::fabs(N) < Tolerance) {
    Forces(m, x0, r);
    return ratio();
  }
  double xa = x0 + Tolerance, xb = 10.0 * h;
  Forces(m, xb, r);
  if (N < r[0])
    return 0.0;
  double wa = 1.0, wb = 1.0;
  for (int k = 0; k < MaxEvaluations; ++k) {
    const double x = (wa * xb + wb * xa) / (wa + wb);
    Forces(m, x, r);
    const double delta = std::fabs(N - r[0]);
    if (delta < Tolerance)
      return ratio();
    if (N >= r[0])
      xb = x, wb = delta;
    else
      xa = x, wa = delta;
    LimitWeights(wa, wb);
  }
  return 0.0;
}

void ConcreteSection::CalcInteractionBranch(ForcePair* points, int n, int s) const
{
  const Model m = MakeModel(*this, s);
  const int runs = std::max(1, static_cast<int>(0.2 * n));
  int k = 0;

  // Pivot A: the tension steel yields; no concrete.
  const double thetaMax = std::atan(PivotA / m.d), dTheta = thetaMax / runs;
  for (double theta = 0.0; theta < thetaMax - dTheta / 2 && k < n; theta += dTheta, ++k) {
    const double t = std::tan(theta);
    const double Ft = m.fyd * m.At;
    const double Fside = m.Es * std::min(PivotA - (m.d - m.h / 2) * t, m.eyd) * m.Aside;
    const double Fc = m.Es * std::min(PivotA - (m.d - m.cc) * t, m.eyd) * m.Ac;
    points[k][0] = Fc + Fside + Ft;
    points[k][1] = (m.h / 2 - m.ct) * Ft - (m.h / 2 - m.cc) * Fc;
  }

  // Domains 2 to 4 with the block 0.8 x at 0.85 fcd.
  const double dx = m.h / (n - 2 * runs - 1);
  for (double x = 0.0; x < m.h + dx / 2 && k < n; x += dx, ++k) {
    double ec, es, F[3];
    PivotAorB(m, x, ec, es);
    SteelForces(m, ec, es, F);
    Resultant(m, F, -0.68 * m.fcd * m.b * x, m.h / 2 - 0.4 * x, points[k].data());
  }

  // Pivot C down to uniform compression.
  const double c3 = 3.0 * m.h / 7.0;
  const double phiMax = std::atan(0.0015 / c3), dPhi = phiMax / runs;
  for (double phi = phiMax - dPhi; phi > -dPhi / 2 && k < n; phi -= dPhi, ++k) {
    const double t = std::tan(phi);
    const double ec = -(t * c3 + 0.002), es = (m.d - c3) * t - 0.002;
    double F[3] = {0.0, 0.0, 0.0};
    if (m.counted)
      SteelForces(m, ec, es, F);
    const double y = phi <= 0.0 ? m.h : std::min(0.8 * (0.002 / t + c3), m.h);
    Resultant(m, F, -0.85 * m.fcd * m.b * y, m.h / 2 - y / 2, points[k].data());
  }
}

void ConcreteSection::CalcInteractionDiagram(ForcePair* points, int n) const
{
  const int half = n / 2;
  CalcInteractionBranch(points, half, 0);
  CalcInteractionBranch(points + half, half, 1);
  for (int k = half; k < 2 * half; ++k)
    points[k][1] = -points[k][1];
  std::reverse(points + half, points + 2 * half);
}

}  // namespace strakon
