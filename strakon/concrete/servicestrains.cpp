/*
 * Finds the linear elastic strains of a rectangular reinforced section under an axial force and a
 * moment. ServiceStrains turns a negative moment into a positive one by exchanging the steel
 * areas, tries the cracked section first and the linear passes second, and mirrors the result
 * back. The cracked solution gets the neutral axis depth from a cubic or quadratic equation, then
 * scales the strains to the load. The linear solution solves two equilibrium equations for the
 * fibre strains. The output record is written only on success.
 */
#include "strakon/concrete/servicestrains.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "strakon/base/matriu.h"
#include "strakon/base/reavec.h"
#include "strakon/concrete/designline.h"

namespace strakon {

namespace {

constexpr double Tolerance = 1e-7;

// Real cube root through the logarithm, keeping the sign; 0 for 0.
double CubeRoot(double v)
{
  // The logarithm of zero is not finite, so zero is handled apart.
  if (v == 0.0)
    return 0.0;
  const double m = std::exp(std::log(std::fabs(v)) / 3.0);
  return v < 0.0 ? -m : m;
}

// Strains of the layers from the fibre strains.
void LayerStrains(double h, double d1, StrainRecord& s)
{
  // Linear interpolation over the depth: with d1 = 0.05 and h = 0.50 the top layer takes 0.9 of
  // the top strain and 0.1 of the bottom one.
  s.topLayer = (1.0 - d1 / h) * s.top + (d1 / h) * s.bottom;
  s.bottomLayer = (d1 / h) * s.top + ((h - d1) / h) * s.bottom;
}

// Roots of a x^2 + b x + c = 0 appended to roots (the second dropped when
// they coincide); false when the discriminant is negative.
bool QuadraticRoots(double a, double b, double c, double* roots, int& n)
{
  double D = b * b - 4.0 * a * c;
  if (D < -Tolerance)
    return false;
  // A discriminant just below zero counts as a double root, which keeps the square roots real.
  if (D < 0.0)
    D = 0.0;
  const double r1 = (std::sqrt(D) - b) / (2.0 * a), r2 = (-b - std::sqrt(D)) / (2.0 * a);
  roots[n++] = r1;
  if (std::fabs(r1 - r2) >= Tolerance)
    roots[n++] = r2;
  return true;
}

}  // namespace

double cubic(double p, double q, double r)
{
  // Above this bound a square overflows, so the early returns keep only the dominant terms; for a
  // huge p, x^3 + p x^2 = 0 leaves x = -p.
  const double big = std::sqrt(DBL_MAX);
  if (std::fabs(p) > big)
    return -p;
  if (std::fabs(q) > big)
    return q > 0.0 ? -r / q : -std::sqrt(-q);
  if (std::fabs(r) > big)
    return -std::cbrt(r);
  const double p3 = p / 3.0, p3sq = p3 * p3;
  if (p3sq > big)
    return -p;
  const double v = r + p3 * (2.0 * p3sq - q);
  if (std::fabs(v) > big)
    return -p;
  // Substituting x = t - p/3 gives t^3 + 3 u3 t + v = 0. A positive w means one real root.
  const double u3 = q / 3.0 - p3sq;
  const double w = 4.0 * u3 * u3 * u3 + v * v;
  if (w > 0.0) {
    // The sign of the square root follows -v, so the two terms add and do not cancel. For x^3 - 8,
    // v = -8 and w = 64 give m3 = 8 and the root 2.
    const double m3 = v <= 0.0 ? (-v + std::sqrt(w)) / 2.0 : (-v - std::sqrt(w)) / 2.0;
    const double m = CubeRoot(m3);
    return m == 0.0 ? m - p3 : m - u3 / m - p3;
  }
  if (u3 < 0.0) {
    const double s = std::sqrt(-u3);
    const double s3 = s * (-u3);
    // s3 divides below and can underflow: q = -3e-220 gives u3 = -1e-220 and a cube near 1e-330,
    // which is stored as zero.
    if (s3 == 0.0) {
      std::printf("scube = 0 in cubic,for %g %g %g\n", p, q, r);
      EndRun(1);
    }
    // Three real roots by the cosine formula. The angle is at most 60 degrees, so 2 s k is the
    // largest t. For p = -6, q = 11, r = -6: v = 0, k = cos 30, 2 s k = 1 and the root is 1 + 2 =
    // 3.
    const double k = std::cos(std::acos(-v / (2.0 * s3)) / 3.0);
    if (p3 < 0.0)
      return 2.0 * s * k - p3;
    const double t = 1.0 - k * k;
    return t > 0.0 ? s * (-k - std::sqrt(3.0) * std::sqrt(t)) - p3 : -s * k - p3;
  }
  return CubeRoot(v) - p3;
}

int CrackedSectionStrains(double b, double h, double A1, double A2, double d1, double Es, double Ec, double N, double M,
                          StrainRecord& strains)
{
  // The coefficients come from N * Km - M * Kn = 0 multiplied by x, which removes the unknown top
  // strain. Kn and Km, formed below, are the force and moment per unit of that strain.
  const double e = d1 - h / 2.0;
  const double c3 = b * Ec * N / 6.0;
  const double c2 = -b * h * Ec * N / 4.0 - b * Ec * M / 2.0;
  const double c1 = e * A1 * Es * N - e * A2 * Es * N - A1 * Es * M - A2 * Es * M;
  const double c0 = (e * ((h - d1) * A2 - A1 * d1) * N + (A1 * d1 + (h - d1) * A2) * M) * Es;
  double roots[3];
  int n = 0;
  if (std::fabs(c3) <= Tolerance || std::fabs(N) <= Tolerance) {
    if (std::fabs(c2) <= Tolerance || !QuadraticRoots(c2, c1, c0, roots, n))
      return -1;
  } else {
    const double x1 = cubic(c2 / c3, c1 / c3, c0 / c3);
    roots[n++] = x1;
    // Dividing the cubic by (x - x1) leaves this quadratic. When it has no real roots nothing is
    // appended and x1 is the sole candidate.
    const double B = x1 + c2 / c3;
    QuadraticRoots(1.0, B, x1 * B + c1 / c3, roots, n);
  }
  for (int i = 0; i < n; ++i) {
    const double x = roots[i];
    if (x < Tolerance || x > h + Tolerance)
      continue;
    const double F1 = (x - d1) * A1 * Es / x, F2 = (h - d1 - x) * A2 * Es / x;
    const double Kn = x * b * Ec / 2.0 + F1 - F2;
    const double Km = -(h / 2.0 - x / 3.0) * x * b * Ec / 2.0 - (F1 + F2) * (h / 2.0 - d1);
    double et;
    // The force equation sets the scale unless N or Kn vanishes, as in pure bending, where the
    // moment equation does.
    if (std::fabs(Kn) > Tolerance && std::fabs(N) > Tolerance) {
      et = N / Kn;
    } else {
      if (std::fabs(Km) <= Tolerance)
        return -1;
      et = M / Km;
    }
    // The equations assume a compressed top, so a root without a clearly negative top strain is
    // rejected.
    if (et > -Tolerance)
      continue;
    strains.top = et;
    strains.bottom = -(h - x) / x * et;
    LayerStrains(h, d1, strains);
    return 0;
  }
  return -1;
}

int LinearSectionStrains(double b, double h, double A1, double A2, double d1, double Es, double Ec, double N, double M,
                         StrainRecord& strains)
{
  const double S1 = A1 * Es, S2 = A2 * Es, a = d1 / h, g = h / 2.0 - d1;
  for (int pass = 1; pass <= 2; ++pass) {
    // The first pass includes the whole concrete section; the second sets its stiffness to zero
    // and leaves the steel alone.
    const double K = pass == 1 ? b * h * Ec : 0.0;
    Matriu A(2, 2);
    A(1, 1) = K / 2.0 + S1 * (1.0 - a) + S2 * a;
    A(1, 2) = K / 2.0 + S2 * (1.0 - a) + S1 * a;
    A(2, 1) = (S2 * a - S1 * (1.0 - a)) * g - K * h / 12.0;
    A(2, 2) = (S2 * (1.0 - a) - S1 * a) * g + K * h / 12.0;
    ReaVec rhs(2), x(2);
    rhs[0] = N;
    rhs[1] = M;
    if (A.Solve(rhs, x) != 0)
      continue;
    // The signs must confirm the assumption of the pass: both fibres compressed with concrete,
    // both in tension without it.
    const bool accepted = pass == 1 ? x[0] <= Tolerance && x[1] <= Tolerance : x[0] >= -Tolerance && x[1] >= -Tolerance;
    if (accepted) {
      strains.top = x[0];
      strains.bottom = x[1];
      LayerStrains(h, d1, strains);
      return 0;
    }
  }
  return -1;
}

int ServiceStrains(double b, double h, double AsTop, double AsBot, double d1, double Es, double Ec, double N, double M,
                   StrainRecord& strains)
{
  const bool negative = M < 0.0;
  const double A1 = negative ? AsBot : AsTop, A2 = negative ? AsTop : AsBot;
  const double m = std::fabs(M);
  if (CrackedSectionStrains(b, h, A1, A2, d1, Es, Ec, N, m, strains) != 0 &&
      LinearSectionStrains(b, h, A1, A2, d1, Es, Ec, N, m, strains) != 0)
    return -1;
  if (negative) {
    // The braces build a complete record from the old values before the assignment, so exchanging
    // top and bottom needs no temporary.
    strains = {strains.bottom, strains.top, strains.bottomLayer, strains.topLayer};
  }
  return 0;
}

}  // namespace strakon
