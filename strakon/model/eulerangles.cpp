/*
 * Converts between Euler angles, rotation matrices and axis vectors, and compares and averages
 * angle triples. Angles go through cosines and sines into a matrix, and come back through a
 * clamped acos plus a sine sign that picks the half of the circle. Phi and psi are treated as
 * circular, theta is not. The axis builders share one scheme: an auxiliary direction crossed with
 * the normal gives the first tangent, and a second cross product completes the system.
 */
#include "strakon/model/eulerangles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "strakon/base/messages.h"

namespace strakon {

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;
constexpr double Degenerate = 1e-15;
constexpr int MaxMeanTriples = 10;

// Rounding can leave a cosine just outside [-1, 1], where acos would give NaN.
double ClampedAcos(double c)
{
  return std::acos(std::clamp(c, -1.0, 1.0));
}

// The angle of acos(c), turned to 2pi - angle when the sine test is negative.
double FullAngle(double c, double sineSign)
{
  double a = ClampedAcos(c);
  return sineSign < 0.0 ? TwoPi - a : a;
}

// Makes a Matriu 3 x 3; a Matriu3 is.
void MakeThreeByThree(Matriu& m)
{
  m.Resize(3, 3);
}
// The size of a Matriu3 is fixed, so this overload lets the templates below serve both matrix
// types.
void MakeThreeByThree(Matriu3&) {}

template <class M>
void SetColumns(M& m, const ReaVec3& a, const ReaVec3& b, const ReaVec3& c)
{
  MakeThreeByThree(m);
  for (int32_t i = 1; i <= 3; ++i) {
    m(i, 1) = a[i - 1];
    m(i, 2) = b[i - 1];
    m(i, 3) = c[i - 1];
  }
}

// The vector must not be zero, as its norm is the divisor.
ReaVec3 Normalised(const ReaVec3& v)
{
  return v / v.Norm();
}

// Columns first, t1, t2 with t1 = h x n normalised and t2 = n x t1; the
// normal n goes where the caller puts it.
void AxesFromAuxiliary(const ReaVec3& n, const ReaVec3& h, ReaVec3& t1, ReaVec3& t2)
{
  t1 = Normalised(VectorProd(h, n));
  t2 = VectorProd(n, t1);
}

bool EqualAcrossTwoPi(double a, double b, double tolerance)
{
  if (std::fabs(a - b) <= tolerance)
    return true;
  if (a > TwoPi - tolerance)
    a -= TwoPi;
  if (b > TwoPi - tolerance)
    b -= TwoPi;
  return std::fabs(a - b) <= tolerance;
}

// Lowers the larger angle by 2pi and uses that pair if it is closer. For 6.2 and 0.1 the pair is
// -0.083 and 0.1, with mean 0.0084; a negative mean is brought back by adding 2pi.
double MeanAcrossTwoPi(double a, double b)
{
  double la = a;
  double lb = b;
  if (la > lb)
    la -= TwoPi;
  else
    lb -= TwoPi;
  if (std::fabs(la - lb) <= std::fabs(a - b)) {
    double mean = 0.5 * (la + lb);
    return mean < 0.0 ? mean + TwoPi : mean;
  }
  return 0.5 * (a + b);
}

}  // namespace

void EulerAnglesToMatrix(const double angles[3], Matriu& m)
{
  const double c1 = std::cos(angles[0]), s1 = std::sin(angles[0]);
  const double c2 = std::cos(angles[1]), s2 = std::sin(angles[1]);
  const double c3 = std::cos(angles[2]), s3 = std::sin(angles[2]);
  m.Resize(3, 3);
  m(1, 1) = c3 * c1 - s3 * c2 * s1;
  m(1, 2) = s3 * c2 * c1 + c3 * s1;
  m(1, 3) = s3 * s2;
  m(2, 1) = -s3 * c1 - c3 * c2 * s1;
  m(2, 2) = c3 * c2 * c1 - s3 * s1;
  m(2, 3) = c3 * s2;
  m(3, 1) = s2 * s1;
  m(3, 2) = -s2 * c1;
  m(3, 3) = c2;
}

void MatrixToEulerAngles(const Matriu& m, double angles[3])
{
  const double c = m(3, 3);
  angles[1] = ClampedAcos(c);
  if (c > -(1.0 - Degenerate) && c < 1.0 - Degenerate) {
    // This is sin(theta), positive because theta lies in [0, pi]. Dividing by it leaves the plain
    // cosines and sines of psi and phi.
    const double s = std::sqrt(1.0 - c * c);
    angles[2] = FullAngle(m(2, 3) / s, m(1, 3) / s);
    angles[0] = FullAngle(-m(3, 2) / s, m(3, 1) / s);
  } else {
    // With z' along global z, phi and psi turn about the same line and cannot be told apart, so
    // phi is set to 0 and psi takes the whole turn.
    angles[0] = 0.0;
    angles[2] = FullAngle(m(1, 1), -m(2, 1));
  }
}

void VectorsToEulerAngles(const ReaVec3& a, const ReaVec3& b, const ReaVec3& c, double angles[3])
{
  Matriu m;
  SetColumns(m, a, b, c);
  MatrixToEulerAngles(m, angles);
}

int CompareEulerAngles(const double a[3], const double b[3], double tolerance)
{
  return EqualAcrossTwoPi(a[0], b[0], tolerance) && std::fabs(a[1] - b[1]) <= tolerance &&
         EqualAcrossTwoPi(a[2], b[2], tolerance);
}

void MeanOfTwoEulerAngles(const double a[3], const double b[3], double mean[3])
{
  // Results wait in locals because mean may be the same array as a, as happens in MeanEulerAngles.
  const double phi = MeanAcrossTwoPi(a[0], b[0]);
  const double theta = 0.5 * (a[1] + b[1]);
  const double psi = MeanAcrossTwoPi(a[2], b[2]);
  mean[0] = phi;
  mean[1] = theta;
  mean[2] = psi;
}

void MeanEulerAngles(int n, const double (*triples)[3], double mean[3])
{
  if (n > MaxMeanTriples)
    FatalMessage("error in MeanEulerAngles. Increase value\n");
  double work[MaxMeanTriples][3] = {};
  for (int i = 0; i < n; ++i)
    std::copy(triples[i], triples[i] + 3, work[i]);
  while (n > 1) {
    int kept = 0;
    for (int i = 0; i + 1 < n; i += 2)
      MeanOfTwoEulerAngles(work[i], work[i + 1], work[kept++]);
    // An odd last triple passes on unchanged, so five triples shrink to 3, 2 and 1, and the last
    // one weighs more.
    if (n % 2 == 1)
      std::copy(work[n - 1], work[n - 1] + 3, work[kept++]);
    n = kept;
  }
  std::copy(work[0], work[0] + 3, mean);
}

template <class M>
void CalcArbitraryAxes(const ReaVec3& n, M& m)
{
  constexpr double Limit = 1.0 / 64.0;
  // Close to z the cross product with z would be nearly zero, so y serves as the auxiliary
  // direction there.
  const bool nearZ = std::fabs(n[0]) < Limit && std::fabs(n[1]) < Limit;
  ReaVec3 t1, t2;
  AxesFromAuxiliary(n, nearZ ? ReaVec3(0.0, 1.0, 0.0) : ReaVec3(0.0, 0.0, 1.0), t1, t2);
  SetColumns(m, n, t1, t2);
}

void CalcNormalAxes(const ReaVec3& n, Matriu& m)
{
  const bool alongY = std::fabs(n[0]) < Degenerate && std::fabs(n[2]) < Degenerate;
  ReaVec3 t1, t2;
  AxesFromAuxiliary(n, alongY ? ReaVec3(0.0, 0.0, 1.0) : ReaVec3(0.0, 1.0, 0.0), t1, t2);
  SetColumns(m, t1, t2, n);
}

// The axis must have unit length; otherwise the result is not a rotation.
template <class M>
void CalcRotationAboutAxis(M& m, const ReaVec3& u, double a)
{
  const double c = std::cos(a), s = std::sin(a), v = 1.0 - c;
  const double x = u[0], y = u[1], z = u[2];
  MakeThreeByThree(m);
  m(1, 1) = (1.0 - x * x) * c + x * x;
  m(1, 2) = x * y * v - s * z;
  m(1, 3) = x * z * v + s * y;
  m(2, 1) = x * y * v + s * z;
  m(2, 2) = (1.0 - y * y) * c + y * y;
  m(2, 3) = y * z * v - s * x;
  m(3, 1) = x * z * v - s * y;
  m(3, 2) = y * z * v + s * x;
  m(3, 3) = (1.0 - z * z) * c + z * z;
}

// The template bodies are in this source file, so other files can link only to the matrix types
// instantiated here.
template void CalcArbitraryAxes(const ReaVec3& n, Matriu& m);
template void CalcArbitraryAxes(const ReaVec3& n, Matriu3& m);
template void CalcRotationAboutAxis(Matriu& m, const ReaVec3& u, double a);
template void CalcRotationAboutAxis(Matriu3& m, const ReaVec3& u, double a);

}  // namespace strakon
