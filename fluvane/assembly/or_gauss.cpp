/*
 * Tabulates integration rules and shape functions for the element kinds 1 to 16. GiveGaussRule
 * looks the kind up in kKinds, turns the requested order into a degree q, takes a constant point
 * list from Rule and runs Shape at each point; ShapeFunctions runs the same Shape at one point the
 * caller chooses. The tables are constants, so no state passes from call to call. The weights of a
 * rule sum to the measure of the reference element, such as 0.5 for the triangle and 8 for the
 * cube.
 */
#include "fluvane/assembly/or_gauss.h"

#include <array>
#include <cmath>
#include <span>

#include "ground/base/error.h"

namespace fluvane {

namespace {

// The values index both kFamilyWords and the families array in Rule, so the three must keep the
// same order.
enum Family { kLine, kTriangle, kQuadrilateral, kTetrahedron, kHexahedron, kPrism };

struct KindInfo {
  int nodes;
  int dimension;
  Family family;
  // When set, GiveGaussRule uses degree 2 * order instead of order. Order 2 gives the 3-node
  // triangle q = 2 and three points, but the 6-node triangle q = 4 and six points.
  bool doubled;
};

// Indexed by kind. Row 0 only keeps the numbering 1-based; the range checks stop kind 0 before the
// lookup. The node counts size the output matrices, so they must agree with the counts Shape uses
// as row strides for the same kind.
constexpr std::array<KindInfo, 17> kKinds = {{
    {0, 0, kLine, false},           // NoNe
    {2, 1, kLine, false},           // Linear 2 Nodes
    {3, 1, kLine, false},           // Linear 3 Nodes
    {3, 2, kTriangle, false},       // Triangle 3 Nodes
    {6, 2, kTriangle, true},        // Triangle 6 Nodes
    {4, 2, kQuadrilateral, false},  // Quadrilateral 4 Nodes
    {8, 2, kQuadrilateral, true},   // Quadrilateral 8 Nodes
    {9, 2, kQuadrilateral, true},   // Quadrilateral 9 Nodes
    {4, 3, kTetrahedron, false},    // Tetrahedra 4 Nodes
    {5, 3, kTetrahedron, false},    // Tetrahedra 5 Nodes
    {10, 3, kTetrahedron, true},    // Tetrahedra 10 Nodes
    {11, 3, kTetrahedron, true},    // Tetrahedra 11 Nodes
    {8, 3, kHexahedron, false},     // Hexahedra 8 Nodes
    {9, 3, kHexahedron, false},     // Hexahedra 9 Nodes
    {20, 3, kHexahedron, true},     // Hexahedra 20 Nodes
    {27, 3, kHexahedron, true},     // Hexahedra 27 Nodes
    {6, 3, kPrism, false},          // Prisma 6 Nodes
}};

constexpr const char* kFamilyWords[] = {
    "Linear integration rule for order ",        "Triangle integration rule for order ",
    "Quadrilateral integration rule for order ", "Tetrahedra integration rule for order ",
    "Hexahedra integration rule for order ",     "Prisma integration rule for order ",
};

struct Point {
  double x[3];
  double w;
};

// 1/sqrt(3) and sqrt(3/5), the outer abscissae of the two- and three-point Gauss-Legendre rules on
// [-1, 1].
constexpr double kG = 0.577350269189626;
constexpr double kH = 0.774596669241483;
constexpr double kThird = 0.333333333333333;

// Node positions on the reference square and cube, in node order.
constexpr double kQuadNodes[9][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0},  {-1, 1, 0}, {0, -1, 0},
                                     {1, 0, 0},   {0, 1, 0},  {-1, 0, 0}, {0, 0, 0}};
// Rows 0 to 7 are corners, 8 to 19 mid-edges with one zero, 20 to 25 face centres with two, and 26
// the centre. The 8-, 20- and 27-node kinds each read a prefix, and Serendipity relies on finding
// at most one zero in a row.
constexpr double kHexNodes[27][3] = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1},  {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1},  {-1, 1, 1}, {0, -1, -1},
    {1, 0, -1},   {0, 1, -1},  {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0},  {1, 1, 0},  {-1, 1, 0}, {0, -1, 1}, {1, 0, 1},
    {0, 1, 1},    {-1, 0, 1},  {0, 0, -1},  {0, -1, 0},  {1, 0, 0},   {0, 1, 0},  {-1, 0, 0}, {0, 0, 1},  {0, 0, 0}};
constexpr double kLineNodes[3][3] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, 0}};

constexpr Point kLine1[] = {{{0, 0, 0}, 2}};
constexpr Point kLine2[] = {{{-kG, 0, 0}, 1}, {{kG, 0, 0}, 1}};
constexpr Point kLine3[] = {
    {{-kH, 0, 0}, 0.555555555555556}, {{0, 0, 0}, 0.888888888888889}, {{kH, 0, 0}, 0.555555555555556}};

constexpr Point kTri1[] = {{{kThird, kThird, 0}, 0.5}};
constexpr double kTri3Weight = 0.166666666666667;
constexpr Point kTri3[] = {{{0.666666666666667, 0.166666666666667, 0}, kTri3Weight},
                           {{0.166666666666667, 0.666666666666667, 0}, kTri3Weight},
                           {{0.166666666666667, 0.166666666666667, 0}, kTri3Weight}};
// The centroid weight is negative: -0.28125 + 3 * 0.260416666666667 = 0.5. Callers cannot assume
// positive weights; kTet5 and kTet11 have a negative one too.
constexpr Point kTri4[] = {{{kThird, kThird, 0}, -0.28125},
                           {{0.2, 0.2, 0}, 0.260416666666667},
                           {{0.6, 0.2, 0}, 0.260416666666667},
                           {{0.2, 0.6, 0}, 0.260416666666667}};
// The third area coordinate is 1 - x - y. Since b + 2a = 1 and e + 2c = 1, each group of three
// permutes one set of values over the corners and treats them alike. The weights give 3 * (w1 +
// w2) = 0.5.
constexpr Point MakeTri6(int i)
{
  constexpr double a = 0.091576213509771, b = 0.816847572980459, c = 0.445948490915965, e = 0.10810301816807;
  constexpr double w1 = 0.054975870996714, w2 = 0.111690796911717;
  constexpr Point points[6] = {{{b, a, 0}, w1}, {{a, a, 0}, w1}, {{a, b, 0}, w1},
                               {{e, c, 0}, w2}, {{c, c, 0}, w2}, {{c, e, 0}, w2}};
  return points[i];
}
constexpr Point kTri6[] = {MakeTri6(0), MakeTri6(1), MakeTri6(2), MakeTri6(3), MakeTri6(4), MakeTri6(5)};
// The centroid, then two symmetric groups with e + 2c = 1 and b + 2a = 1 up to rounding. Unlike in
// MakeTri6, w1 goes with c and e, and w2 with a and b. The total is 0.1125 + 3 * (w1 + w2) = 0.5.
constexpr Point MakeTri7(int i)
{
  constexpr double a = 0.101286507323456, b = 0.797426985353087, c = 0.470142064105115, e = 0.05971587178977;
  constexpr double w1 = 0.066197076394253, w2 = 0.0629695902724135;
  constexpr Point points[7] = {{{kThird, kThird, 0}, 0.1125},
                               {{e, c, 0}, w1},
                               {{c, e, 0}, w1},
                               {{c, c, 0}, w1},
                               {{b, a, 0}, w2},
                               {{a, b, 0}, w2},
                               {{a, a, 0}, w2}};
  return points[i];
}
constexpr Point kTri7[] = {MakeTri7(0), MakeTri7(1), MakeTri7(2), MakeTri7(3), MakeTri7(4), MakeTri7(5), MakeTri7(6)};

constexpr Point kTet1[] = {{{0.25, 0.25, 0.25}, 1.0 / 6.0}};
// kTet4b = 1 - 3 * kTet4a, which puts one point towards each corner. The point nearest the origin
// comes first here, whereas Tet4Group puts it last.
constexpr double kTet4a = 0.1381966011250105, kTet4b = 0.5854101966249685;
constexpr Point kTet4[] = {{{kTet4a, kTet4a, kTet4a}, 1.0 / 24.0},
                           {{kTet4b, kTet4a, kTet4a}, 1.0 / 24.0},
                           {{kTet4a, kTet4b, kTet4a}, 1.0 / 24.0},
                           {{kTet4a, kTet4a, kTet4b}, 1.0 / 24.0}};
constexpr double kTet5s = 0.166666666666667;
constexpr Point kTet5[] = {{{0.25, 0.25, 0.25}, -0.1333333333333333},
                           {{kTet5s, kTet5s, kTet5s}, 0.075},
                           {{0.5, kTet5s, kTet5s}, 0.075},
                           {{kTet5s, 0.5, kTet5s}, 0.075},
                           {{kTet5s, kTet5s, 0.5}, 0.075}};

// Four points (b, a, a), (a, b, a), (a, a, b), (a, a, a) and six points
// permuting (p, p, r), in the order the rules list them.
constexpr Point Tet4Group(double a, double b, double w, int i)
{
  // The fourth volume coordinate is 1 minus the other three, so the group is symmetric only if b =
  // 1 - 3a; for kT11a that is 1 - 3 * 0.0714 = 0.7857. The row of zeros is the point whose implied
  // coordinate is b.
  constexpr int corner[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
  return {{corner[i][0] ? b : a, corner[i][1] ? b : a, corner[i][2] ? b : a}, w};
}
constexpr Point Tet6Group(double p, double r, double w, int i)
{
  // Two of the four volume coordinates are p and two are r, which needs p + r = 0.5 and gives six
  // choices. A row with a single 1 has its second p in the implied coordinate: for {1, 0, 0} it is
  // 1 - p - 2r = p.
  constexpr int ps[6][3] = {{1, 1, 0}, {1, 0, 1}, {1, 0, 0}, {0, 1, 1}, {0, 1, 0}, {0, 0, 1}};
  return {{ps[i][0] ? p : r, ps[i][1] ? p : r, ps[i][2] ? p : r}, w};
}
constexpr double kT11a = 0.071428571428571, kT11b = 0.785714285714285, kT11w1 = 0.0076222222222222;
constexpr double kT11p = 0.399403576166799, kT11r = 0.100596423833201, kT11w2 = 0.0248888888888888;
constexpr Point kTet11[] = {
    {{0.25, 0.25, 0.25}, -0.0131555555555555}, Tet4Group(kT11a, kT11b, kT11w1, 0), Tet4Group(kT11a, kT11b, kT11w1, 1),
    Tet4Group(kT11a, kT11b, kT11w1, 2),        Tet4Group(kT11a, kT11b, kT11w1, 3), Tet6Group(kT11p, kT11r, kT11w2, 0),
    Tet6Group(kT11p, kT11r, kT11w2, 1),        Tet6Group(kT11p, kT11r, kT11w2, 2), Tet6Group(kT11p, kT11r, kT11w2, 3),
    Tet6Group(kT11p, kT11r, kT11w2, 4),        Tet6Group(kT11p, kT11r, kT11w2, 5)};
constexpr double kT14a = 0.3108859192633005, kT14b = 0.0673422422100983, kT14w1 = 0.0187813209530027;
constexpr double kT14c = 0.0927352503108912, kT14e = 0.7217942490673264, kT14w2 = 0.0122488405193936;
constexpr double kT14p = 0.4544962958743506, kT14r = 0.0455037041256494, kT14w3 = 0.0070910034628468;
constexpr Point kTet14[] = {
    Tet4Group(kT14a, kT14b, kT14w1, 0), Tet4Group(kT14a, kT14b, kT14w1, 1), Tet4Group(kT14a, kT14b, kT14w1, 2),
    Tet4Group(kT14a, kT14b, kT14w1, 3), Tet4Group(kT14c, kT14e, kT14w2, 0), Tet4Group(kT14c, kT14e, kT14w2, 1),
    Tet4Group(kT14c, kT14e, kT14w2, 2), Tet4Group(kT14c, kT14e, kT14w2, 3), Tet6Group(kT14p, kT14r, kT14w3, 0),
    Tet6Group(kT14p, kT14r, kT14w3, 1), Tet6Group(kT14p, kT14r, kT14w3, 2), Tet6Group(kT14p, kT14r, kT14w3, 3),
    Tet6Group(kT14p, kT14r, kT14w3, 4), Tet6Group(kT14p, kT14r, kT14w3, 5)};

constexpr Point kQuad1[] = {{{0, 0, 0}, 4}};
constexpr Point kHex1[] = {{{0, 0, 0}, 8}};
// Weight 1 is the triangle area 0.5 times the height 2 between zeta = -1 and 1.
constexpr Point kPrism1[] = {{{kThird, kThird, 0}, 1}};

// Tensor rules on the square and cube: the node positions scaled by a
// coordinate, each weight by how many coordinates are zero.
template <int Count, int Dimension>
struct TensorRule {
  Point points[Count];
  constexpr TensorRule(const double (*nodes)[3], double scale, const double* weightByZeros) : points()
  {
    for (int i = 0; i < Count; ++i) {
      int zeros = 0;
      for (int m = 0; m < 3; ++m) {
        points[i].x[m] = m < Dimension ? nodes[i][m] * scale : 0.0;
        // Only axes within Dimension count; otherwise the square's corner (-1, -1, 0) would take a
        // mid-side weight. In kQuad9 a corner gets (5/9)(5/9) = 0.3086, a mid-side point
        // (5/9)(8/9) = 0.4938 and the centre (8/9)(8/9) = 0.7901.
        zeros += m < Dimension && nodes[i][m] == 0;
      }
      points[i].w = weightByZeros[zeros];
    }
  }
};
// The rules using these weights read only corner nodes, which have no zero coordinate, so entry 0
// is the one used.
constexpr double kUnitWeights[] = {1, 1, 1, 1};
constexpr double kQuad9Weights[] = {0.308641975308642, 0.493827160493827, 0.790123456790123};
constexpr double kHex27Weights[] = {0.171467764060357, 0.274348422496571, 0.438957475994513, 0.702331961591221};
constexpr TensorRule<4, 2> kQuad4(kQuadNodes, kG, kUnitWeights);
constexpr TensorRule<9, 2> kQuad9(kQuadNodes, kH, kQuad9Weights);
constexpr TensorRule<8, 3> kHex8(kHexNodes, kG, kUnitWeights);
constexpr TensorRule<27, 3> kHex27(kHexNodes, kH, kHex27Weights);

// A triangle rule at zeta = -g, then at +g.
template <int Count>
struct PrismRule {
  Point points[2 * Count];
  constexpr explicit PrismRule(const Point (&triangle)[Count]) : points()
  {
    // The two-point line rule has weights 1, so the triangle weights carry over unchanged and the
    // total is 2 * 0.5 = 1.
    for (int layer = 0; layer < 2; ++layer)
      for (int i = 0; i < Count; ++i)
        points[layer * Count + i] = {{triangle[i].x[0], triangle[i].x[1], layer ? kG : -kG}, triangle[i].w};
  }
};
constexpr PrismRule<3> kPrism6(kTri3);
constexpr PrismRule<4> kPrism8(kTri4);

using Span = std::span<const Point>;

// Requires q <= 5, since r indexes tables of five entries; GiveGaussRule clamps q first. The
// returned span views a constant with static storage, so it stays valid after the call.
Span Rule(Family family, int q)
{
  const int r = q < 1 ? 0 : q - 1;  // q = 0 and 1 share a rule
  // An n-point Gauss line rule is exact to degree 2n - 1, so degrees 2 and 3 share two points, and
  // 4 and 5 share three. The square and cube tables follow the same pattern.
  static const Span line[] = {Span(kLine1), Span(kLine2), Span(kLine2), Span(kLine3), Span(kLine3)};
  static const Span triangle[] = {Span(kTri1), Span(kTri3), Span(kTri4), Span(kTri6), Span(kTri7)};
  static const Span quadrilateral[] = {Span(kQuad1), Span(kQuad4.points), Span(kQuad4.points), Span(kQuad9.points),
                                       Span(kQuad9.points)};
  static const Span tetrahedron[] = {Span(kTet1), Span(kTet4), Span(kTet5), Span(kTet11), Span(kTet14)};
  static const Span hexahedron[] = {Span(kHex1), Span(kHex8.points), Span(kHex8.points), Span(kHex27.points),
                                    Span(kHex27.points)};
  // No prism rule beyond degree 3: q = 4 and 5 take the 8-point rule.
  static const Span prism[] = {Span(kPrism1), Span(kPrism6.points), Span(kPrism8.points), Span(kPrism8.points),
                               Span(kPrism8.points)};
  static const Span* const families[] = {line, triangle, quadrilateral, tetrahedron, hexahedron, prism};
  return families[family][r];
}

// Shape values n[i] and derivatives dn[k * nodes + i] at natural coordinates x.

// One-dimensional Lagrange function of a node at p in {-1, 0, 1}.
double Linear1(double p, double s)
{
  return 0.5 * (1.0 + p * s);
}
// The slope does not depend on s; the unnamed parameter keeps the call in Tensor alike for both
// families.
double LinearDerivative1(double p, double)
{
  return 0.5 * p;
}
double Quadratic1(double p, double s)
{
  // Each branch is 1 at its own node and 0 at the other two. At s = 0.5 the nodes -1, 0 and 1 get
  // -0.125, 0.75 and 0.375, which sum to 1.
  return p < 0 ? 0.5 * s * (s - 1.0) : p > 0 ? 0.5 * s * (s + 1.0) : 1.0 - s * s;
}
double QuadraticDerivative1(double p, double s)
{
  return p < 0 ? s - 0.5 : p > 0 ? s + 0.5 : -2.0 * s;
}

// Products of one-dimensional functions over the node positions.
template <bool Quadratic>
void Tensor(int dimension, int nodes, const double (*positions)[3], const double* x, double* n, double* dn)
{
  for (int i = 0; i < nodes; ++i) {
    double f[3], df[3];
    for (int m = 0; m < dimension; ++m) {
      f[m] = Quadratic ? Quadratic1(positions[i][m], x[m]) : Linear1(positions[i][m], x[m]);
      df[m] = Quadratic ? QuadraticDerivative1(positions[i][m], x[m]) : LinearDerivative1(positions[i][m], x[m]);
    }
    n[i] = 1.0;
    for (int m = 0; m < dimension; ++m)
      n[i] *= f[m];
    for (int k = 0; k < dimension; ++k) {
      // The factor of axis k is replaced by its derivative and the others multiplied in again.
      // Dividing n[i] by f[k] instead would fail wherever f[k] is 0.
      double d = df[k];
      for (int m = 0; m < dimension; ++m)
        if (m != k)
          d *= f[m];
      dn[k * nodes + i] = d;
    }
  }
}

// Serendipity functions of the 8-node square and the 20-node cube.
void Serendipity(int dimension, int nodes, const double (*positions)[3], const double* x, double* n, double* dn)
{
  const double scale = 1.0 / (1 << dimension);
  for (int i = 0; i < nodes; ++i) {
    const double* p = positions[i];
    // For a mid-edge node this ends as the axis its edge runs along, where its coordinate is 0;
    // for a corner it stays -1.
    int zero = -1;
    double a[3];
    for (int m = 0; m < dimension; ++m) {
      a[m] = 1.0 + p[m] * x[m];
      if (p[m] == 0)
        zero = m;
    }
    // Passing -1 skips nothing, as no axis has that index.
    auto productExcept = [&](int skip1, int skip2) {
      double r = 1.0;
      for (int m = 0; m < dimension; ++m)
        if (m != skip1 && m != skip2)
          r *= a[m];
      return r;
    };
    if (zero < 0) {
      // s is 1 at the node's own corner and 0 at the middle of each edge meeting there. On the
      // square, at its own corner, n = 0.25 * (2 * 2) * 1 = 1.
      double s = 1.0 - dimension;
      for (int m = 0; m < dimension; ++m)
        s += p[m] * x[m];
      n[i] = scale * productExcept(-1, -1) * s;
      // Product rule on a[k] * s: both factors have slope p[k] along axis k, which gives p[k] * (s
      // + a[k]).
      for (int k = 0; k < dimension; ++k)
        dn[k * nodes + i] = scale * p[k] * productExcept(k, -1) * (s + a[k]);
    } else {
      // Vanishes at both ends of the edge and is 1 at its middle. On the square the node's own
      // value is then 2 * 0.25 * 1 * 2 = 1.
      const double bubble = 1.0 - x[zero] * x[zero];
      n[i] = 2.0 * scale * bubble * productExcept(zero, -1);
      for (int k = 0; k < dimension; ++k)
        dn[k * nodes + i] = k == zero ? 2.0 * scale * -2.0 * x[zero] * productExcept(zero, -1)
                                      : 2.0 * scale * p[k] * bubble * productExcept(zero, k);
    }
  }
}

// Area or volume coordinates L (L1 = 1 - sum x) and their derivatives.
struct Barycentric {
  double l[4];
  double dl[4][3];
  // The initialisers zero everything first, so only the nonzero derivatives are set below; in two
  // dimensions l[3] stays 0.
  Barycentric(int dimension, const double* x) : l(), dl()
  {
    l[0] = 1.0;
    for (int k = 0; k < dimension; ++k) {
      l[0] -= x[k];
      l[k + 1] = x[k];
      dl[0][k] = -1.0;
      dl[k + 1][k] = 1.0;
    }
  }
};

// Quadratic simplex: corners L(2L - 1), then 4 La Lb on the given edges;
// count functions in rows of nodes entries.
void QuadraticSimplex(int dimension, int nodes, int count, const int (*edges)[2], const double* x, double* n,
                      double* dn)
{
  // nodes is the row stride of dn and may exceed count: the 11-node tetrahedron passes 11 and 10,
  // which leaves the last column for AddBubble.
  const Barycentric b(dimension, x);
  for (int i = 0; i <= dimension; ++i) {
    n[i] = b.l[i] * (2.0 * b.l[i] - 1.0);
    for (int k = 0; k < dimension; ++k)
      dn[k * nodes + i] = (4.0 * b.l[i] - 1.0) * b.dl[i][k];
  }
  // Mid-edge functions start right after the corners, so on the triangle node 3 takes edges[0],
  // the edge from corner 0 to corner 1.
  for (int i = dimension + 1; i < count; ++i) {
    const int e = edges[i - dimension - 1][0], f = edges[i - dimension - 1][1];
    n[i] = 4.0 * b.l[e] * b.l[f];
    for (int k = 0; k < dimension; ++k)
      dn[k * nodes + i] = 4.0 * (b.dl[e][k] * b.l[f] + b.l[e] * b.dl[f][k]);
  }
}

// The row order decides which edge each mid-edge node lies on. Triangle6Values has the same order
// built into its columns, so the two must change together.
constexpr int kTriangleEdges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
constexpr int kTetrahedronEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};

void LinearSimplex(int dimension, const double* x, double* n, double* dn)
{
  const Barycentric b(dimension, x);
  const int nodes = dimension + 1;
  for (int i = 0; i < nodes; ++i) {
    n[i] = b.l[i];
    for (int k = 0; k < dimension; ++k)
      dn[k * nodes + i] = b.dl[i][k];
  }
}

// Triangle 6: linear on the four sub-triangles cut by the mid-side lines.
void Triangle6Values(const double* x, double* n)
{
  const double xi = x[0], eta = x[1];
  // One row per sub-triangle: at corner 1, at corner 2, at corner 0, and the middle one. Each row
  // sums to 1 and is nonzero only for the three nodes of its piece.
  const double values[4][6] = {{0, 2 * xi - 1, 0, 2 * (1 - xi - eta), 2 * eta, 0},
                               {0, 0, 2 * eta - 1, 0, 2 * xi, 2 * (1 - xi - eta)},
                               {1 - 2 * (xi + eta), 0, 0, 2 * xi, 0, 2 * eta},
                               {0, 0, 0, 1 - 2 * eta, 2 * (xi + eta) - 1, 1 - 2 * xi}};
  // At (0.2, 0.2) the sum 0.4 is below 0.5, so piece 2 applies: n[0] = 0.2, n[3] = 0.4 and n[5] =
  // 0.4.
  const int piece = xi > 0.5 ? 0 : eta > 0.5 ? 1 : xi + eta < 0.5 ? 2 : 3;
  for (int i = 0; i < 6; ++i)
    n[i] = values[piece][i];
}

// Quadrilateral 8: linear on the corner triangles cut by the mid-side lines,
// bilinear in the corners' functions on the central square.
void Quadrilateral8Values(const double* x, double* n)
{
  const double xi = x[0], eta = x[1];
  // Each branch below sets only some of the entries, so the rest must already be 0. At (-0.8,
  // -0.6) the first branch gives n[0] = 0.4, n[4] = 0.2 and n[7] = 0.4.
  for (int i = 0; i < 8; ++i)
    n[i] = 0.0;
  if (xi + eta < -1) {
    n[0] = -1 - xi - eta, n[4] = 1 + xi, n[7] = 1 + eta;
  } else if (eta - xi < -1) {
    n[1] = xi - eta - 1, n[4] = 1 - xi, n[5] = 1 + eta;
  } else if (xi + eta > 1) {
    n[2] = xi + eta - 1, n[5] = 1 - eta, n[6] = 1 - xi;
  } else if (eta - xi > 1) {
    n[3] = eta - xi - 1, n[6] = 1 + xi, n[7] = 1 - eta;
  } else {
    for (int i = 0; i < 4; ++i)
      n[i] = Linear1(kQuadNodes[i][0], xi) * Linear1(kQuadNodes[i][1], eta);
  }
}

// Corners of a linear element corrected by a bubble b: n_i += c b, and the
// bubble itself as the last node.
void AddBubble(int dimension, int nodes, int corners, double cornerFactor, double midFactor, double b, const double* db,
               double* n, double* dn)
{
  // Adds to the first nodes - 1 functions, so the caller must have filled them with row stride
  // nodes. The last column is assigned, not added to. With corners = nodes - 1, as for kinds 9 and
  // 13, midFactor is never used.
  for (int i = 0; i < nodes - 1; ++i) {
    const double c = i < corners ? cornerFactor : midFactor;
    n[i] += c * b;
    for (int k = 0; k < dimension; ++k)
      dn[k * nodes + i] += c * db[k];
  }
  n[nodes - 1] = b;
  for (int k = 0; k < dimension; ++k)
    dn[k * nodes + nodes - 1] = db[k];
}

// Writes through raw pointers without a size check: n needs the kind's node count, dn its
// dimension times that count. A kind with no case writes nothing.
void Shape(int kind, const double* x, double* n, double* dn)
{
  switch (kind) {
    case 1:
      Tensor<false>(1, 2, kLineNodes, x, n, dn);
      break;
    case 2:
      Tensor<true>(1, 3, kLineNodes, x, n, dn);
      break;
    case 3:
      LinearSimplex(2, x, n, dn);
      break;
    case 4:
      QuadraticSimplex(2, 6, 6, kTriangleEdges, x, n, dn);
      // Must follow QuadraticSimplex, which also writes n; these values replace its values, while
      // dn is kept.
      Triangle6Values(x, n);
      break;
    case 5:
      Tensor<false>(2, 4, kQuadNodes, x, n, dn);
      break;
    case 6:
      Serendipity(2, 8, kQuadNodes, x, n, dn);
      // Must follow Serendipity for the same reason: it replaces n and leaves dn alone.
      Quadrilateral8Values(x, n);
      break;
    case 7:
      Tensor<true>(2, 9, kQuadNodes, x, n, dn);
      break;
    case 8:
      LinearSimplex(3, x, n, dn);
      break;
    case 9: {
      // Tetrahedra 5: b = (16/3) L1 (1 - L1), corners L_i - b/4.
      constexpr double c = 5.333333333333333;
      const Barycentric bary(3, x);
      const double l1 = bary.l[0];
      // The bubble depends on L1 alone, whose slope is -1 along every axis, so the three
      // derivatives are equal: c (1 - 2 L1) * -1. At the centroid L1 = 1/4 gives b = 1, and each
      // corner becomes 1/4 - 1/4 = 0.
      const double db[3] = {c * (2 * l1 - 1), c * (2 * l1 - 1), c * (2 * l1 - 1)};
      for (int i = 0; i < 4; ++i) {
        n[i] = bary.l[i];
        for (int k = 0; k < 3; ++k)
          dn[k * 5 + i] = bary.dl[i][k];
      }
      AddBubble(3, 5, 4, -0.25, -0.25, c * l1 * (1 - l1), db, n, dn);
      break;
    }
    case 10:
      QuadraticSimplex(3, 10, 10, kTetrahedronEdges, x, n, dn);
      break;
    case 11: {
      // Tetrahedra 11: b = 256 L1 L2 L3 L4; corners + b/8, mid-edges - b/4.
      QuadraticSimplex(3, 11, 10, kTetrahedronEdges, x, n, dn);
      const Barycentric bary(3, x);
      double db[3] = {0, 0, 0};
      // Product rule over the four factors: each pass differentiates L_j and multiplies by 256
      // times the other three. At the centroid b = 1, a corner becomes -1/8 + 1/8 = 0 and a
      // mid-edge node 1/4 - 1/4 = 0.
      for (int j = 0; j < 4; ++j) {
        double others = 256.0;
        for (int m = 0; m < 4; ++m)
          if (m != j)
            others *= bary.l[m];
        for (int k = 0; k < 3; ++k)
          db[k] += bary.dl[j][k] * others;
      }
      const double b = 256.0 * bary.l[0] * bary.l[1] * bary.l[2] * bary.l[3];
      AddBubble(3, 11, 4, 0.125, -0.25, b, db, n, dn);
      break;
    }
    case 12:
      Tensor<false>(3, 8, kHexNodes, x, n, dn);
      break;
    // Tensor gets 9 nodes to have the right row stride; its ninth function is a placeholder that
    // AddBubble overwrites. At the centre each corner becomes 1/8 - 1/8 = 0.
    case 13: {
      // Hexahedra 9: b = (1 - xi^2)(1 - eta^2)(1 - zeta^2); corners - b/8.
      Tensor<false>(3, 9, kHexNodes, x, n, dn);
      const double f[3] = {1 - x[0] * x[0], 1 - x[1] * x[1], 1 - x[2] * x[2]};
      const double db[3] = {-2 * x[0] * f[1] * f[2], -2 * x[1] * f[0] * f[2], -2 * x[2] * f[0] * f[1]};
      AddBubble(3, 9, 8, -0.125, -0.125, f[0] * f[1] * f[2], db, n, dn);
      break;
    }
    case 14:
      Serendipity(3, 20, kHexNodes, x, n, dn);
      break;
    case 15:
      Tensor<true>(3, 27, kHexNodes, x, n, dn);
      break;
    case 16: {
      // Prisma 6: the top triangle (zeta = 1) first.
      const Barycentric bary(2, x);
      // Each function is an area coordinate times a linear factor h in zeta, where h is 1 on the
      // node's own layer and 0 on the other. Rows of dn are 6 apart, and the zeta row uses the
      // slope 0.5 * sign of h.
      for (int layer = 0; layer < 2; ++layer) {
        const double sign = layer ? -1.0 : 1.0;
        const double h = 0.5 * (1.0 + sign * x[2]);
        for (int i = 0; i < 3; ++i) {
          const int node = 3 * layer + i;
          n[node] = bary.l[i] * h;
          dn[node] = bary.dl[i][0] * h;
          dn[6 + node] = bary.dl[i][1] * h;
          dn[12 + node] = 0.5 * sign * bary.l[i];
        }
      }
      break;
    }
  }
}

}  // namespace

// A kind outside 1 to 16 gives 0 instead of reading past the table, so buffers sized from it are
// empty.
int GaussKindNodes(int kind)
{
  return kind >= 1 && kind <= 16 ? kKinds[kind].nodes : 0;
}
int GaussKindDimension(int kind)
{
  return kind >= 1 && kind <= 16 ? kKinds[kind].dimension : 0;
}

void ShapeFunctions(int kind, const double* x, Matrix& N, Matrix& DN)
{
  // Both matrices are sized before Data() is taken, because Shape writes straight into their
  // storage.
  N.Resize(GaussKindNodes(kind), 1);
  DN.Resize(GaussKindDimension(kind), GaussKindNodes(kind));
  Shape(kind, x, N.Data(), DN.Data());
}

// N, DN and W must have room for every point of the rule, up to 27 for a cube at q = 4 or 5. An
// unknown kind returns 0 and leaves them untouched.
int GiveGaussRule(int kind, int order, Matrix* N, Matrix* DN, double* W)
{
  if (kind < 1 || kind > 16)
    return 0;
  const KindInfo& info = kKinds[kind];
  // Requests above the highest tabulated degree are lowered to 5 without a message: order 3 on a
  // doubled kind asks for 6 and gets 5. Only a negative order reaches the error, which reports the
  // doubled value for doubled kinds.
  int q = info.doubled ? 2 * order : order;
  if (q > 5)
    q = 5;
  if (q < 0)
    FatalError(kFamilyWords[info.family], q, " not implemented");
  const std::span<const Point> points = Rule(info.family, q);
  int g = 0;
  for (const Point& point : points) {
    W[g] = point.w;
    N[g].Resize(info.nodes, 1);
    DN[g].Resize(info.dimension, info.nodes);
    Shape(kind, point.x, N[g].Data(), DN[g].Data());
    ++g;
  }
  return g;
}

}  // namespace fluvane
