/*
 * Computes Jacobians of isoparametric elements, the strain-displacement blocks derived from them,
 * and the small matrix products that use such blocks. A node count selects a shape derivative
 * function; summing derivatives times node coordinates gives the Jacobian, whose inverse turns
 * natural derivatives into global ones for the blocks. Determinants and blocks are separate entry
 * points over the same summation. The block routines refuse a degenerate or inverted element
 * before they divide by the determinant.
 */
#include "strakon/elements/jacobian.h"

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/base/reavec.h"
#include "strakon/elements/shape.h"
#include "strakon/model/elem.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

using FaceDerivative = double (*)(int, double, double, int);
using SolidDerivative = double (*)(int, double, double, double, int);

// Row i belongs to the natural direction, column c to the coordinate. The zero initialisation
// matters, because the builders accumulate into it.
struct Jacobian2 {
  double j[2][2] = {};
  double Det() const { return j[0][0] * j[1][1] - j[1][0] * j[0][1]; }
};

struct Jacobian3 {
  double j[3][3] = {};

  double Det() const
  {
    return j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) - j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
           j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
  }

  // Inverse times v, by the adjugate.
  void InverseTimes(const double v[3], double det, double out[3]) const
  {
    // The entries are cofactors already transposed, not yet divided by the determinant; the
    // division follows in the loop, so det must be nonzero and belong to this same matrix.
    const double inv[3][3] = {{j[1][1] * j[2][2] - j[1][2] * j[2][1], j[0][2] * j[2][1] - j[0][1] * j[2][2],
                               j[0][1] * j[1][2] - j[0][2] * j[1][1]},
                              {j[1][2] * j[2][0] - j[1][0] * j[2][2], j[0][0] * j[2][2] - j[0][2] * j[2][0],
                               j[0][2] * j[1][0] - j[0][0] * j[1][2]},
                              {j[1][0] * j[2][1] - j[1][1] * j[2][0], j[0][1] * j[2][0] - j[0][0] * j[2][1],
                               j[0][0] * j[1][1] - j[0][1] * j[1][0]}};
    for (int r = 0; r < 3; ++r)
      out[r] = (inv[r][0] * v[0] + inv[r][1] * v[1] + inv[r][2] * v[2]) / det;
  }
};

Jacobian2 FaceJacobian(const ReaVec3* points, int32_t nnode, double xi, double eta, FaceDerivative dN)
{
  Jacobian2 J;
  for (int k = 1; k <= nnode; ++k) {
    const double d[2] = {dN(k, xi, eta, 1), dN(k, xi, eta, 2)};
    const ReaVec3& p = points[k - 1];
    for (int i = 0; i < 2; ++i) {
      J.j[i][0] += d[i] * p[0];
      J.j[i][1] += d[i] * p[1];
    }
  }
  return J;
}

// Returns null for a node count without a layout; each caller decides whether that is fatal or
// yields a zero matrix.
FaceDerivative QuadDerivative(int32_t nnode)
{
  switch (nnode) {
    case 4:
      return ShapeQuad4Deriv;
    case 8:
      return ShapeQuad8Deriv;
    case 9:
      return ShapeQuad9Deriv;
    default:
      return nullptr;
  }
}

SolidDerivative HexaDerivative(int32_t nnode)
{
  switch (nnode) {
    case 8:
      return ShapeHexa8Deriv;
    case 20:
      return ShapeHexa20Deriv;
    case 27:
      return ShapeHexa27Deriv;
    default:
      return nullptr;
  }
}

Jacobian3 SolidJacobian(const Elem& elem, int32_t nnode, double xi, double eta, double zeta, SolidDerivative dN)
{
  Jacobian3 J;
  // An unsupported layout leaves the matrix zero, so its determinant is 0.0: CalcJHexa returns
  // that value, while the block routines end in their determinant check.
  if (!dN)
    return J;
  for (int k = 1; k <= nnode; ++k) {
    // The node is used directly as its coordinate vector, and the list is 0-based while k counts
    // from 1.
    const ReaVec3& p = *elem.Nodes[static_cast<std::size_t>(k - 1)];
    for (int i = 0; i < 3; ++i) {
      const double d = dN(k, xi, eta, zeta, i + 1);
      for (int c = 0; c < 3; ++c)
        J.j[i][c] += d * p[c];
    }
  }
  return J;
}

void CopyTo(const Jacobian2& J, Matriu& m)
{
  // Matriu is indexed from 1, the local array from 0.
  m.Resize(2, 2);
  for (int i = 0; i < 2; ++i) {
    for (int c = 0; c < 2; ++c)
      m(i + 1, c + 1) = J.j[i][c];
  }
}

}  // namespace

double CalcJTriangle6(const ReaVec3* points, double xi, double eta)
{
  return FaceJacobian(points, 6, xi, eta, ShapeTriangle6Deriv).Det();
}

void CalcJMatrixTriangle6(const ReaVec3* points, double xi, double eta, Matriu& J)
{
  CopyTo(FaceJacobian(points, 6, xi, eta, ShapeTriangle6Deriv), J);
}

double CalcJQuad(const ReaVec3* points, int32_t nnode, double xi, double eta)
{
  const FaceDerivative dN = QuadDerivative(nnode);
  if (!dN)
    FatalMessage("error in CalcJQuad\n");
  return FaceJacobian(points, nnode, xi, eta, dN).Det();
}

void CalcJMatrixQuad(const ReaVec3* points, int32_t nnode, double xi, double eta, Matriu& J)
{
  const FaceDerivative dN = QuadDerivative(nnode);
  // Unlike CalcJQuad, an unknown count is no error here: the caller receives a 2x2 zero matrix.
  CopyTo(dN ? FaceJacobian(points, nnode, xi, eta, dN) : Jacobian2(), J);
}

double CalcJHexa(const Elem& elem, int32_t nnode, double xi, double eta, double zeta)
{
  return SolidJacobian(elem, nnode, xi, eta, zeta, HexaDerivative(nnode)).Det();
}

double CalcJTetra10(const Elem& elem, double xi, double eta, double zeta)
{
  return SolidJacobian(elem, 10, xi, eta, zeta, ShapeTetra10Deriv).Det();
}

namespace {

// The nine nonzero entries of a solid block from the global derivatives g.
void FillBSolid(const double g[3], Matriu& B)
{
  // Rows 4 to 6 are shear strains, each the sum of two cross derivatives, such as du/dy + dv/dx in
  // row 4. The other nine entries are left as they were, so the caller must pass a 6x3 block that
  // was zeroed beforehand.
  B(1, 1) = g[0];
  B(2, 2) = g[1];
  B(3, 3) = g[2];
  B(4, 1) = g[1];
  B(4, 2) = g[0];
  B(5, 1) = g[2];
  B(5, 3) = g[0];
  B(6, 2) = g[2];
  B(6, 3) = g[1];
}

// The element's Jacobian at the point and its determinant, fatal below
// 1e-15.
Jacobian3 CheckedSolidJacobian(const Elem& elem, SolidDerivative dN, double xi, double eta, double zeta, double& detJ)
{
  const Jacobian3 J = SolidJacobian(elem, elem.GiveNnode(), xi, eta, zeta, dN);
  detJ = J.Det();
  // Written as a negated comparison so that a NaN determinant is caught as well as a zero, tiny or
  // negative one.
  if (!(detJ >= 1e-15))
    FatalMessage("error: element ", elem.Number, " has jacobian 0 (", detJ, ")\n");
  return J;
}

void NodeBSolid(int32_t a, const Jacobian3& J, SolidDerivative dN, double xi, double eta, double zeta, double detJ,
                Matriu& B)
{
  double natural[3] = {};
  if (dN) {
    for (int i = 0; i < 3; ++i)
      natural[i] = dN(a, xi, eta, zeta, i + 1);
  }
  double g[3];
  // The chain rule gives natural derivatives = J times global derivatives, hence the inverse. The
  // determinant has already passed the check.
  J.InverseTimes(natural, detJ, g);
  FillBSolid(g, B);
}

SolidDerivative SolidDerivativeOf(const Elem& elem)
{
  const int32_t nnode = elem.GiveNnode();
  // Ten nodes identify the quadratic tetrahedron; the other counts are looked up among the
  // hexahedra.
  return nnode == 10 ? ShapeTetra10Deriv : HexaDerivative(nnode);
}

}  // namespace

void CalcBSolid(int32_t a, const Elem& elem, double xi, double eta, double zeta, Matriu& B, double& detJ)
{
  const SolidDerivative dN = SolidDerivativeOf(elem);
  const Jacobian3 J = CheckedSolidJacobian(elem, dN, xi, eta, zeta, detJ);
  NodeBSolid(a, J, dN, xi, eta, zeta, detJ, B);
}

void CalcBSolidPoint(const Elem& elem, double xi, double eta, double zeta, Matriu* B, std::ptrdiff_t stride,
                     double& detJ)
{
  // The Jacobian is the same for all nodes at a point, so it is formed once and only the node's
  // own derivatives change in the loop. With stride 4, node 3's block is B[8].
  const SolidDerivative dN = SolidDerivativeOf(elem);
  const Jacobian3 J = CheckedSolidJacobian(elem, dN, xi, eta, zeta, detJ);
  for (int32_t a = 1; a <= elem.GiveNnode(); ++a)
    NodeBSolid(a, J, dN, xi, eta, zeta, detJ, B[(a - 1) * stride]);
}

void CalcBTetra4Node(int32_t a, const double* b, const double* c, const double* d, double sixV, Matriu& B)
{
  // The coefficients are 6V times the derivatives, so dividing by sixV gives the derivatives
  // themselves; sixV must not be zero.
  const double ba = b[a - 1] / sixV;
  const double ca = c[a - 1] / sixV;
  const double da = d[a - 1] / sixV;
  // Sizes and clears the block itself, so unlike the other block routines it accepts a B of any
  // size and content.
  B.Resize(6, 3);
  B = 0.0;
  B(1, 1) = ba;
  B(2, 2) = ca;
  B(3, 3) = da;
  B(4, 1) = ca;
  B(4, 2) = ba;
  B(5, 1) = da;
  B(5, 3) = ba;
  B(6, 2) = da;
  B(6, 3) = ca;
}

void AddBtDB(Matriu& R, const Matriu& Ba, const Matriu& D, const Matriu& Bb, Matriu& W, double weight)
{
  // W is finished before R is touched, which avoids repeating the product with D for each entry of
  // R. W needs at least D's rows and Bb's columns.
  const int32_t rows = D.Rows();
  const int32_t inner = D.Cols();
  const int32_t cols = Bb.Cols();
  for (int32_t i = 1; i <= rows; ++i) {
    for (int32_t j = 1; j <= cols; ++j) {
      double sum = 0.0;
      for (int32_t k = 1; k <= inner; ++k)
        sum += D(i, k) * Bb(k, j);
      W(i, j) = sum;
    }
  }
  // Ba is read over Bb's column count, so it needs at least as many columns. R may be larger: only
  // its leading cols x cols part is changed.
  for (int32_t i = 1; i <= cols; ++i) {
    for (int32_t j = 1; j <= cols; ++j) {
      double sum = 0.0;
      for (int32_t k = 1; k <= rows; ++k)
        sum += Ba(k, i) * W(k, j);
      R(i, j) += weight * sum;
    }
  }
}

void AddDBu(ReaVec& s, int32_t o, const Matriu& D, const Matriu& B, const ReaVec& u, ReaVec& w)
{
  // Forming the strains B u first keeps this to two matrix-vector products. For B with three
  // columns only u[0] to u[2] are read.
  for (int32_t i = 1; i <= B.Rows(); ++i) {
    double sum = 0.0;
    for (int32_t j = 1; j <= B.Cols(); ++j)
      sum += B(i, j) * u[j - 1];
    w[i - 1] = sum;
  }
  // D is taken as square, and w must already hold a strain for each of its rows. With o = 2 and
  // six rows, s[2] to s[7] receive the sums.
  for (int32_t i = 1; i <= D.Rows(); ++i) {
    double sum = 0.0;
    for (int32_t j = 1; j <= D.Rows(); ++j)
      sum += D(i, j) * w[j - 1];
    s[o + i - 1] += sum;
  }
}

}  // namespace strakon
