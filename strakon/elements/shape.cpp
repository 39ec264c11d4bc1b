/*
 * Evaluates shape functions and their natural derivatives from a few shared building blocks.
 * Triangles and tetrahedra go through simplex coordinates, quadrilaterals and hexahedra through
 * products of one-dimensional functions or the serendipity formula, fed by the node position
 * tables. Node indices and directions count from 1, and direction 0 asks for the function itself.
 * The public functions check the index or leave that to QuadraticSimplex, then pick the block for
 * their layout. Nothing is stored between calls.
 */
#include "strakon/elements/shape.h"

namespace strakon {

// Corners come first, then mid-sides beginning with edge 1-2, then the centre, so the first 4, 8
// or 9 entries each form a complete layout. A zero coordinate marks the direction in which a
// mid-side node's edge runs, which Serendipity relies on.
const double QuadNodePositions[9][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, 0}};

// Nodes 1-8 are the corners, 9-12 the mid-sides of the lower face, 13-16 those of the upright
// edges, 17-20 those of the upper face, 21-26 the face centres and 27 the middle. Changing the
// order breaks the 8- and 20-noded layouts, which read only the leading entries.
const double HexaNodePositions[27][3] = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1},  {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1},  {-1, 1, 1}, {0, -1, -1},
    {1, 0, -1},   {0, 1, -1},  {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0},  {1, 1, 0},  {-1, 1, 0}, {0, -1, 1}, {1, 0, 1},
    {0, 1, 1},    {-1, 0, 1},  {0, 0, -1},  {0, -1, 0},  {1, 0, 0},   {0, 1, 0},  {-1, 0, 0}, {0, 0, 1},  {0, 0, 0}};

namespace {

// Area or volume coordinates of a simplex of dimension D: lambda_0 = 1 -
// sum of the natural coordinates, lambda_k = coordinate k; their derivative
// in direction dir.
template <int D>
struct Simplex {
  double lambda[D + 1];

  explicit Simplex(const double (&x)[D])
  {
    lambda[0] = 1.0;
    for (int k = 0; k < D; ++k) {
      lambda[k + 1] = x[k];
      lambda[0] -= x[k];
    }
  }

  // Coordinate k is lambda_k with k from 1, so it can be compared directly with dir; lambda_0
  // falls by one in every direction.
  static double Slope(int k, int dir) { return k == 0 ? -1.0 : (k == dir ? 1.0 : 0.0); }
};

// Mid-side nodes of the quadratic triangle and tetrahedron, as pairs of
// 0-based corner indices in node order.
constexpr int TriangleSides[3][2] = {{0, 1}, {1, 2}, {0, 2}};
// The base triangle's sides come first, then the edges to the fourth corner: node 9 takes entry 4,
// between corners 1 and 3.
constexpr int TetraEdges[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};

// Quadratic simplex function of node i (corners, then the mid-sides of
// sides) or, with dir >= 1, its derivative.
template <int D, int S>
double QuadraticSimplex(int i, const double (&x)[D], const int (&sides)[S][2], int dir)
{
  const Simplex<D> s(x);
  if (i >= 1 && i <= D + 1) {
    const int k = i - 1;
    const double l = s.lambda[k];
    // The value is 1 at l = 1 and 0 at l = 1/2 and l = 0, that is, at all other nodes.
    return dir == 0 ? l * (2.0 * l - 1.0) : (4.0 * l - 1.0) * Simplex<D>::Slope(k, dir);
  }
  // The D + 1 corners and the 1-based index are taken off to reach the side: triangle node 5 gives
  // 5 - 2 - 2 = 1, the side between corners 1 and 2.
  if (i > D + 1 && i <= D + 1 + S) {
    const int a = sides[i - D - 2][0];
    const int b = sides[i - D - 2][1];
    if (dir == 0)
      return 4.0 * s.lambda[a] * s.lambda[b];
    // Product rule on 4 la lb. The factor 4 makes the value 1 at mid-side, where both coordinates
    // are 1/2.
    return 4.0 * (Simplex<D>::Slope(a, dir) * s.lambda[b] + s.lambda[a] * Simplex<D>::Slope(b, dir));
  }
  return 0.0;
}

// One-dimensional quadratic Lagrange function of the node at p (-1, 0, 1)
// and its derivative.
double Lagrange(double p, double x)
{
  // Only the sign of p is used, so the positions must be exactly -1, 0 or 1.
  if (p < 0.0)
    return 0.5 * x * (x - 1.0);
  if (p > 0.0)
    return 0.5 * x * (x + 1.0);
  return 1.0 - x * x;
}

double LagrangeSlope(double p, double x)
{
  if (p < 0.0)
    return x - 0.5;
  if (p > 0.0)
    return x + 0.5;
  return -2.0 * x;
}

// Product over the directions of f(position, coordinate), with the factor
// of direction dir (1-based; 0: none) replaced by its slope g.
template <int D, typename F, typename G>
double TensorProduct(const double* position, const double (&x)[D], int dir, F f, G g)
{
  double value = 1.0;
  // k counts from 0 and dir from 1, so dir = 0 matches no factor and g is not called.
  for (int k = 0; k < D; ++k)
    value *= k + 1 == dir ? g(position[k], x[k]) : f(position[k], x[k]);
  return value;
}

// Gives 1 at x = p and 0 at x = -p for p = -1 or 1. At p = 0 it is constantly 1/2, so a mid-side
// direction needs another factor.
double Linear(double p, double x)
{
  return 0.5 * (1.0 + p * x);
}

// The unnamed coordinate keeps the signature that TensorProduct calls.
double LinearSlope(double p, double)
{
  return 0.5 * p;
}

// Quadratic Lagrange functions of the 9- and 27-noded layouts.
template <int D>
double LagrangeShape(const double* position, const double (&x)[D], int dir)
{
  return TensorProduct(position, x, dir, Lagrange, dir ? LagrangeSlope : Lagrange);
}

// Serendipity functions of the 8-noded quadrilateral and the 20-noded
// hexahedron in half-coordinates h_k = (1 + p_k x_k) / 2: corners
// 2 (sum h - (2D - 1) / 2) prod h, mid-sides (1 - s^2) prod of the other h.
template <int D>
double Serendipity(const double* p, const double (&x)[D], int dir)
{
  int along = -1;
  for (int k = 0; k < D; ++k) {
    // The comparison is exact because the tables hold exact zeros. The 8- and 20-noded layouts
    // have at most one zero per node; face centres and middle nodes have more and must not come
    // here.
    if (p[k] == 0.0)
      along = k;
  }
  if (along >= 0) {
    double value = 1.0;
    for (int k = 0; k < D; ++k) {
      if (k == along)
        value *= k + 1 == dir ? -2.0 * x[k] : 1.0 - x[k] * x[k];
      else
        value *= k + 1 == dir ? LinearSlope(p[k], x[k]) : Linear(p[k], x[k]);
    }
    return value;
  }
  double sum = 0.0;
  for (int k = 0; k < D; ++k)
    sum += Linear(p[k], x[k]);
  const double product = TensorProduct(p, x, 0, Linear, Linear);
  // In two dimensions the offset is 1.5. At the node's own corner the sum is 2 and the product 1,
  // giving 2 * 0.5 * 1 = 1; at the next mid-side the sum is 1 + 0.5, giving 0.
  const double offset = 0.5 * (2 * D - 1);
  if (dir == 0)
    return 2.0 * (sum - offset) * product;
  const double slope = LinearSlope(p[dir - 1], x[dir - 1]);
  // Product rule: only the h of direction dir changes, so the sum's derivative is that single
  // slope.
  return 2.0 * slope * product + 2.0 * (sum - offset) * TensorProduct(p, x, dir, Linear, LinearSlope);
}

// Has to be tested before a table or array is read at i - 1; the conditional operator then leaves
// the access out for a bad index.
bool InRange(int i, int n)
{
  return i >= 1 && i <= n;
}

}  // namespace

double ShapeLine2(int i, double xi)
{
  return InRange(i, 2) ? Linear(i == 1 ? -1.0 : 1.0, xi) : 0.0;
}

double ShapeTriangle3(int i, double xi, double eta)
{
  const double l[3] = {1.0 - xi - eta, xi, eta};
  return InRange(i, 3) ? l[i - 1] : 0.0;
}

double ShapeTriangle6(int i, double xi, double eta)
{
  // The braced coordinates bind to an array parameter, and their number sets the dimension D.
  return QuadraticSimplex(i, {xi, eta}, TriangleSides, 0);
}

double ShapeQuad4(int i, double xi, double eta)
{
  return InRange(i, 4) ? TensorProduct(QuadNodePositions[i - 1], {xi, eta}, 0, Linear, Linear) : 0.0;
}

// At the centre each corner gives 2 * (1 - 1.5) * 0.25 = -0.25 and each mid-side 0.5, so negative
// values are normal and the sum is still 1.
double ShapeQuad8(int i, double xi, double eta)
{
  return InRange(i, 8) ? Serendipity(QuadNodePositions[i - 1], {xi, eta}, 0) : 0.0;
}

double ShapeQuad9(int i, double xi, double eta)
{
  return InRange(i, 9) ? LagrangeShape(QuadNodePositions[i - 1], {xi, eta}, 0) : 0.0;
}

double ShapeTetra4(int i, double xi, double eta, double zeta)
{
  const double l[4] = {1.0 - xi - eta - zeta, xi, eta, zeta};
  return InRange(i, 4) ? l[i - 1] : 0.0;
}

double ShapeTetra10(int i, double xi, double eta, double zeta)
{
  return QuadraticSimplex(i, {xi, eta, zeta}, TetraEdges, 0);
}

double ShapeHexa8(int i, double xi, double eta, double zeta)
{
  return InRange(i, 8) ? TensorProduct(HexaNodePositions[i - 1], {xi, eta, zeta}, 0, Linear, Linear) : 0.0;
}

double ShapeHexa20(int i, double xi, double eta, double zeta)
{
  return InRange(i, 20) ? Serendipity(HexaNodePositions[i - 1], {xi, eta, zeta}, 0) : 0.0;
}

double ShapeHexa27(int i, double xi, double eta, double zeta)
{
  return InRange(i, 27) ? LagrangeShape(HexaNodePositions[i - 1], {xi, eta, zeta}, 0) : 0.0;
}

double ShapeSolid(int nnode, int i, double xi, double eta, double zeta)
{
  switch (nnode) {
    case 4:
      return ShapeTetra4(i, xi, eta, zeta);
    case 10:
      return ShapeTetra10(i, xi, eta, zeta);
    case 8:
      return ShapeHexa8(i, xi, eta, zeta);
    case 20:
      return ShapeHexa20(i, xi, eta, zeta);
    // Any count not listed above is evaluated as the 27-noded layout, without a message.
    default:
      return ShapeHexa27(i, xi, eta, zeta);
  }
}

double ShapeFace(int nnode, int i, double xi, double eta)
{
  switch (nnode) {
    case 3:
      return ShapeTriangle3(i, xi, eta);
    case 6:
      return ShapeTriangle6(i, xi, eta);
    case 4:
      return ShapeQuad4(i, xi, eta);
    case 8:
      return ShapeQuad8(i, xi, eta);
    default:
      return ShapeQuad9(i, xi, eta);
  }
}

double ShapeTriangle6Deriv(int i, double xi, double eta, int dir)
{
  return QuadraticSimplex(i, {xi, eta}, TriangleSides, dir);
}

double ShapeQuad4Deriv(int i, double xi, double eta, int dir)
{
  return InRange(i, 4) ? TensorProduct(QuadNodePositions[i - 1], {xi, eta}, dir, Linear, LinearSlope) : 0.0;
}

double ShapeQuad8Deriv(int i, double xi, double eta, int dir)
{
  return InRange(i, 8) ? Serendipity(QuadNodePositions[i - 1], {xi, eta}, dir) : 0.0;
}

double ShapeQuad9Deriv(int i, double xi, double eta, int dir)
{
  return InRange(i, 9) ? LagrangeShape(QuadNodePositions[i - 1], {xi, eta}, dir) : 0.0;
}

double ShapeTetra10Deriv(int i, double xi, double eta, double zeta, int dir)
{
  return QuadraticSimplex(i, {xi, eta, zeta}, TetraEdges, dir);
}

double ShapeHexa8Deriv(int i, double xi, double eta, double zeta, int dir)
{
  return InRange(i, 8) ? TensorProduct(HexaNodePositions[i - 1], {xi, eta, zeta}, dir, Linear, LinearSlope) : 0.0;
}

double ShapeHexa20Deriv(int i, double xi, double eta, double zeta, int dir)
{
  return InRange(i, 20) ? Serendipity(HexaNodePositions[i - 1], {xi, eta, zeta}, dir) : 0.0;
}

double ShapeHexa27Deriv(int i, double xi, double eta, double zeta, int dir)
{
  return InRange(i, 27) ? LagrangeShape(HexaNodePositions[i - 1], {xi, eta, zeta}, dir) : 0.0;
}

// The 3-noded triangle has no case here and would reach the default, so callers must pass only 6,
// 4, 8 or 9.
double ShapeFaceDeriv(int nnode, int i, double xi, double eta, int dir)
{
  switch (nnode) {
    case 6:
      return ShapeTriangle6Deriv(i, xi, eta, dir);
    case 4:
      return ShapeQuad4Deriv(i, xi, eta, dir);
    case 8:
      return ShapeQuad8Deriv(i, xi, eta, dir);
    default:
      return ShapeQuad9Deriv(i, xi, eta, dir);
  }
}

}  // namespace strakon
