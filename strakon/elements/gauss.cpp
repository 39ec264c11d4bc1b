/*
 * Supplies the points and weights of fixed integration rules over reference elements. The public
 * function clears the outputs, bounds the point number, then picks a helper by element type; each
 * helper accepts only its own point counts and returns 0.0 otherwise. For 9 and 27 points the node
 * position tables are reused, so Gauss points come in node order.
 */
#include "strakon/elements/gauss.h"

#include "strakon/elements/shape.h"
#include "strakon/model/elem.h"

namespace strakon {

namespace {

// The literals of the rules, not the exact sqrt(1/3), sqrt(0.6) and
// products of 5/9 and 8/9.
constexpr double G = 0.577350269189626;
constexpr double H = 0.774596669241483;
// Indexed by the number of zero coordinates, since a zero takes the larger middle weight 8/9 and H
// takes 5/9: two zeros give 64/81 = 0.790.
constexpr double Quad9Weights[3] = {0.308641975308642, 0.493827160493827, 0.790123456790123};
constexpr double Hexa27Weights[4] = {0.171467764060357, 0.274348422496571, 0.438957475994513, 0.702331961591221};
constexpr double TetraA = 0.1381966011250105;
constexpr double TetraB = 0.5854101966249685;

// Number of zero coordinates of a node position: 0 corner, 1 edge, ...
template <int D>
int Zeros(const double (&p)[D])
{
  int n = 0;
  for (double c : p)
    n += c == 0.0;
  return n;
}

double Triangle(int32_t n, int32_t k, double& xi, double& eta)
{
  static constexpr double points[3][2] = {{0.5, 0.0}, {0.5, 0.5}, {0.0, 0.5}};
  if (n != 3)
    return 0.0;
  xi = points[k - 1][0];
  eta = points[k - 1][1];
  return 1.0 / 6.0;
}

double Quadrilateral(int32_t n, int32_t k, double& xi, double& eta)
{
  const double* p = QuadNodePositions[k - 1];
  if (n == 4) {
    xi = G * p[0];
    eta = G * p[1];
    return 1.0;
  }
  if (n == 9) {
    xi = H * p[0];
    eta = H * p[1];
    return Quad9Weights[Zeros(QuadNodePositions[k - 1])];
  }
  return 0.0;
}

double Tetrahedron(int32_t n, int32_t k, double& xi, double& eta, double& zeta)
{
  if (n == 1) {
    xi = eta = zeta = 0.25;
    return 1.0 / 6.0;
  }
  if (n != 4)
    return 0.0;
  // Point 1 keeps TetraA in all three coordinates; its larger share is the remaining one, 1 - 3
  // TetraA = TetraB.
  xi = k == 2 ? TetraB : TetraA;
  eta = k == 3 ? TetraB : TetraA;
  zeta = k == 4 ? TetraB : TetraA;
  return 1.0 / 24.0;
}

double Hexahedron(int32_t n, int32_t k, double& xi, double& eta, double& zeta)
{
  const double* p = HexaNodePositions[k - 1];
  // The centre needs no coordinates here, as the caller has already zeroed them; 8 is the volume
  // of the cube.
  if (n == 1)
    return 8.0;
  if (n == 8) {
    xi = G * p[0], eta = G * p[1], zeta = G * p[2];
    return 1.0;
  }
  if (n == 27) {
    xi = H * p[0], eta = H * p[1], zeta = H * p[2];
    return Hexa27Weights[Zeros(HexaNodePositions[k - 1])];
  }
  return 0.0;
}

}  // namespace

double GiveGaussPoint(int32_t elemType, int32_t numPoints, int32_t point, double& xi, double& eta, double& zeta)
{
  xi = eta = zeta = 0.0;
  if (point < 1 || point > numPoints)
    return 0.0;
  switch (elemType) {
    case 2:
      return Triangle(numPoints, point, xi, eta);
    case 3:
      // The helper indexes its position table before it looks at the count, so counts past the
      // table's nine rows must be stopped here.
      return numPoints <= 9 ? Quadrilateral(numPoints, point, xi, eta) : 0.0;
    case 4:
      return Tetrahedron(numPoints, point, xi, eta, zeta);
    case 5:
      return numPoints <= 27 ? Hexahedron(numPoints, point, xi, eta, zeta) : 0.0;
    default:
      return 0.0;
  }
}

double GiveGaussPoint(const Elem& elem, int32_t numPoints, int32_t point, double& xi, double& eta, double& zeta)
{
  return GiveGaussPoint(elem.GiveElemType(), numPoints, point, xi, eta, zeta);
}

}  // namespace strakon
