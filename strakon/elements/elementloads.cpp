#include "strakon/elements/elementloads.h"

#include <algorithm>
#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/gauss.h"
#include "strakon/elements/jacobian.h"
#include "strakon/elements/shape.h"
#include "strakon/elements/temperatureloads.h"
#include "strakon/model/elem.h"
#include "strakon/model/eulerangles.h"
#include "strakon/model/loadtype.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

constexpr double Tiny = 1e-15;
constexpr double EdgePoint = 0.5773502691896257;

// Face nodes of solids (1-based element positions): tetrahedra use the
// first 3 or 6, hexahedra the first 4, 8 or 9.
constexpr int32_t TetraFaces[4][6] = {{1, 2, 3, 5, 6, 7}, {2, 4, 3, 9, 10, 6}, {3, 4, 1, 10, 8, 7}, {4, 2, 1, 9, 5, 8}};
constexpr int32_t HexaFaces[6][9] = {{1, 2, 3, 4, 9, 10, 11, 12, 21},  {1, 4, 8, 5, 12, 16, 20, 13, 25},
                                     {1, 5, 6, 2, 13, 17, 14, 9, 22},  {2, 6, 7, 3, 14, 18, 15, 10, 23},
                                     {3, 7, 8, 4, 15, 19, 16, 11, 24}, {5, 8, 7, 6, 20, 19, 18, 17, 26}};

const PreassureLT& Pressure(const LoadType& load, const char* what)
{
  const PreassureLT* p = load.GivePressure();
  if (!p)
    FatalMessage("temperature for ", what, " not implemented yet\n");
  return *p;
}

ReaVec3 Position(const Node& n)
{
  return ReaVec3(n[0], n[1], n[2]);
}

// Node forces of one element: the scratch vector handed to the assembler,
// which may change it for linked nodes.
class NodeForces {
 public:
  NodeForces(const Elem& elem, ReaVec& rhs, Assambler& assambler, int32_t width)
      : elem_(elem), rhs_(rhs), assambler_(assambler), force_(width)
  {}
  // Node i (0-based position in the element) receives s times r.
  void Add(int32_t i, const ReaVec& r, double s)
  {
    for (int32_t k = 0; k < force_.Length(); ++k)
      force_[k] = k < r.Length() ? s * r[k] : 0.0;
    assambler_.AddNodeLoad(*elem_.Nodes[i], force_, rhs_, &elem_, 1, 0);
  }

 private:
  const Elem& elem_;
  ReaVec& rhs_;
  Assambler& assambler_;
  ReaVec force_;
};

bool UsesPoints(int32_t kind)
{
  return kind == PreassureLT::Hydrostatic || kind == PreassureLT::TriangularGlobal ||
         kind == PreassureLT::TriangularFace;
}

// Local in-plane coordinates of the element's nodes: A^T x.
void LocalPoints(const Elem& elem, const Matriu& A, ReaVec3* points)
{
  for (int32_t i = 0; i < elem.GiveNnode(); ++i) {
    const Node& x = *elem.Nodes[i];
    points[i] = ReaVec3(A(1, 1) * x[0] + A(2, 1) * x[1] + A(3, 1) * x[2],
                        A(1, 2) * x[0] + A(2, 2) * x[1] + A(3, 2) * x[2], 0.0);
  }
}

double TwiceArea(const ReaVec3* p)
{
  return (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]);
}

// Global point of the shape values N over the element's first n nodes.
ReaVec3 Interpolate(const Elem& elem, const double* N, const int32_t* nodes, int32_t n)
{
  ReaVec3 x(0.0, 0.0, 0.0);
  for (int32_t i = 0; i < n; ++i) {
    const Node& node = *elem.Nodes[nodes ? nodes[i] - 1 : i];
    for (int32_t c = 0; c < 3; ++c)
      x[c] += N[i] * node[c];
  }
  return x;
}

ReaVec3 Normal(const Matriu& A)
{
  return ReaVec3(A(1, 3), A(2, 3), A(3, 3));
}

// The load on edge Face (corner k to corner k + 1) of a face element.
void AddToLoadVectorEdge(const PreassureLT& l, const Elem& elem, NodeForces& forces, const Matriu& A, const Matriu& B)
{
  const int32_t corners = elem.GiveNumVertex();
  const int32_t a = l.FaceNumber, b = (l.FaceNumber + 1) % corners;
  const ReaVec3 xa = Position(*elem.Nodes[a]), xb = Position(*elem.Nodes[b]);
  const double h = 0.5 * std::sqrt(ReaVec3::SquaredDistance(xa, xb));
  ReaVec3 n;
  CalcEdgeNormal(elem, a + 1, b + 1, n);
  ReaVec r(6);
  if (!UsesPoints(l.Kind)) {
    r = 0.0;
    AddLoad(l, elem, (xa + xb) * 0.5, n, r, A, B);
    forces.Add(a, r, h);
    forces.Add(b, r, h);
    return;
  }
  for (const double xi : {-EdgePoint, EdgePoint}) {
    const double N1 = 0.5 * (1.0 - xi), N2 = 0.5 * (1.0 + xi);
    r = 0.0;
    AddLoad(l, elem, xa * N1 + xb * N2, n, r, A, B);
    forces.Add(a, r, N1 * h);
    forces.Add(b, r, N2 * h);
  }
}

// Local load of a beam (qx, qy, qz, mx and two unused), false when the load
// gives nothing. T turns local values into global ones.
bool BeamLocalLoad(const PreassureLT& l, const Elem& elem, const Matriu& T, double& L, ReaVec& q)
{
  const ReaVec3 x1 = Position(*elem.Nodes[0]), x2 = Position(*elem.Nodes[1]);
  L = std::sqrt(ReaVec3::SquaredDistance(x1, x2));
  if (l.Kind == PreassureLT::Local) {
    q = l.Values;
    return true;
  }
  double p = 1.0;
  if (l.Kind == PreassureLT::GlobalProjected) {
    const ReaVec3 v(l.Values[0], l.Values[1], l.Values[2]);
    const double length = v.Norm();
    if (length < Tiny)
      return false;
    const double along = ReaVec3::Dot(x2 - x1, v) / length;
    // Per unit of projected length: the sine of the angle between the beam
    // and the load (rounding may make the square a hair negative).
    p = std::sqrt(std::max(0.0, L * L - along * along)) / L;
  }
  // A hydrostatic or triangular load has no six values: the product fails
  // loudly with the size error of the matrix-vector product.
  q = T.TransposeCopy() * (l.Values * p);
  return true;
}

// A beam load with its local load over the span of length L; any is false
// when the load gives nothing.
struct LocalBeamLoad {
  LocalBeamLoad(const LoadType& load, const Elem& elem, const Matriu& T) : l(Pressure(load, "beams")), q(6)
  {
    any = BeamLocalLoad(l, elem, T, L, q);
  }

  const PreassureLT& l;
  double L = 0.0;
  ReaVec q;
  bool any = false;
};

// Fixed-end forces of the two ends in local axes.
void BeamEndVectors(const ReaVec& q, double L, double F1[6], double F2[6])
{
  const double qx = q[0], qy = q[1], qz = q[2], mx = q[3];
  const double S1 = GiveLocalStrength(1, 0.0, L, qx), S4 = GiveLocalStrength(4, 0.0, L, mx);
  const double S2y = GiveLocalStrength(2, 0.0, L, qy), S2z = GiveLocalStrength(2, 0.0, L, qz);
  const double S3y = GiveLocalStrength(3, 0.0, L, qy), S3z = GiveLocalStrength(3, 0.0, L, qz);
  const double E1 = GiveLocalStrength(1, 1.0, L, qx), E4 = GiveLocalStrength(4, 1.0, L, mx);
  const double E2y = GiveLocalStrength(2, 1.0, L, qy), E2z = GiveLocalStrength(2, 1.0, L, qz);
  const double E3y = GiveLocalStrength(3, 1.0, L, qy), E3z = GiveLocalStrength(3, 1.0, L, qz);
  const double f1[6] = {S1, -S2y, -S2z, S4, -S3z, S3y};
  const double f2[6] = {-E1, E2y, E2z, -E4, E3z, -E3y};
  std::copy(f1, f1 + 6, F1);
  std::copy(f2, f2 + 6, F2);
}

// The end vectors of a beam load in local axes, without Factor; false when
// the load gives nothing. A temperature strain pushes the ends apart by the
// axial force E A e.
bool BeamLoadEnds(const LoadType& load, const Elem& elem, const Matriu& T, double F1[6], double F2[6])
{
  if (const TemperatureLT* t = load.GiveTemperature()) {
    const double N = GiveTemperatureAxialForce(*t, elem);
    std::fill_n(F1, 6, 0.0);
    std::fill_n(F2, 6, 0.0);
    F1[0] = -N;
    F2[0] = N;
    return true;
  }
  const LocalBeamLoad b(load, elem, T);
  if (!b.any)
    return false;
  BeamEndVectors(b.q, b.L, F1, F2);
  return true;
}

// out = s M v for 6-vectors.
void Turn(const Matriu& M, const double v[6], double s, double* out)
{
  for (int32_t i = 1; i <= 6; ++i) {
    double sum = 0.0;
    for (int32_t k = 1; k <= 6; ++k)
      sum += M(i, k) * v[k - 1];
    out[i - 1] = s * sum;
  }
}

// Shape values of a solid face of n nodes (3, 6 triangles; 4, 8, 9
// quadrilaterals) and its Jacobian over the local face points.
double FaceShape(int32_t n, const ReaVec3* points, double xi, double eta, double* N)
{
  for (int32_t i = 1; i <= n; ++i)
    N[i - 1] = ShapeFace(n, i, xi, eta);
  if (n == 3)
    return TwiceArea(points);
  if (n == 6)
    return CalcJTriangle6(points, xi, eta);
  return CalcJQuad(points, n, xi, eta);
}

// centre += s r over the six values of a face element's load.
void AddShare(double* centre, const ReaVec& r, double s)
{
  for (int32_t k = 0; k < 6; ++k)
    centre[k] += s * r[k];
}

// The integral of a surface load over a triangle (the three mid-side
// points, or one evaluation for a 3-noded triangle under a uniform load) or
// a quadrilateral (the element's rule): receive(i, r, s) gives node i the
// share s r. On the 8-noded element the centre, i = nnode, receives its
// share with N_9 = (1 - xi^2)(1 - eta^2), the 9-noded element's centre
// function (ShellKernel::CondenseCentre).
template <class Receive>
void IntegrateSurface(const PreassureLT& l, const Elem& elem, const Matriu& A, const Matriu& B, Receive&& receive)
{
  const int32_t nnode = elem.GiveNnode();
  ReaVec3 points[9];
  LocalPoints(elem, A, points);
  const ReaVec3 n = Normal(A);
  ReaVec r(6);
  if (nnode == 3 && !UsesPoints(l.Kind)) {
    r = 0.0;
    AddLoad(l, elem, Position(*elem.Nodes[0]), n, r, A, B);
    for (int32_t i = 0; i < 3; ++i)
      receive(i, r, TwiceArea(points) / 6.0);
    return;
  }
  const bool triangle = elem.GiveElemType() == Triangle;
  const bool centre = !triangle && nnode == 8;
  const int32_t count = triangle ? 3 : elem.GiveNumGauss();
  double N[9];
  for (int32_t g = 1; g <= count; ++g) {
    double xi, eta, zeta;
    const double w = GiveGaussPoint(triangle ? Triangle : Quadrilateral, count, g, xi, eta, zeta);
    const double J = FaceShape(nnode, points, xi, eta, N);
    r = 0.0;
    AddLoad(l, elem, Interpolate(elem, N, nullptr, nnode), n, r, A, B);
    for (int32_t i = 0; i < nnode; ++i)
      receive(i, r, w * J * N[i]);
    if (centre)
      receive(nnode, r, w * J * ShapeFace(9, 9, xi, eta));
  }
}

// Triangles and quadrilaterals; an edge load when the load names an edge.
// The centre's share of an 8-noded element goes to centre (six values).
void AddToLoadVectorFace(const PreassureLT& l, const Elem& elem, ReaVec& rhs, Assambler& assambler, const Matriu& A,
                         const Matriu& B, double* centre)
{
  NodeForces forces(elem, rhs, assambler, assambler.GiveNodeWidth());
  if (l.FaceNumber >= 0) {
    AddToLoadVectorEdge(l, elem, forces, A, B);
    return;
  }
  const int32_t nnode = elem.GiveNnode();
  IntegrateSurface(l, elem, A, B, [&](int32_t i, const ReaVec& r, double s) {
    if (i < nnode)
      forces.Add(i, r, s);
    else if (centre)
      AddShare(centre, r, s);
  });
}

// The unit normal of a solid's face (its n nodes) turned away from the
// solid: from the centre of the element's nodes to the face's. A
// hydrostatic load presses against it, the fluid being outside; the face
// axes keep the normal of their face nodes' order.
ReaVec3 Outward(const Elem& elem, const int32_t* nodes, int32_t n, const ReaVec3& normal)
{
  ReaVec3 solid(0.0, 0.0, 0.0), face(0.0, 0.0, 0.0);
  for (int32_t i = 0; i < elem.GiveNnode(); ++i)
    solid += Position(*elem.Nodes[i]) * (1.0 / elem.GiveNnode());
  for (int32_t i = 0; i < n; ++i)
    face += Position(*elem.Nodes[nodes[i] - 1]) * (1.0 / n);
  return ReaVec3::Dot(face - solid, normal) < 0.0 ? normal * -1.0 : normal;
}

void AddToLoadVectorFaceSolid(const PreassureLT& l, const Elem& elem, NodeForces& forces)
{
  const int32_t nnode = elem.GiveNnode();
  int32_t n = 0;
  switch (nnode) {
    case 4:
      n = 3;
      break;
    case 8:
      n = 4;
      break;
    case 10:
      n = 6;
      break;
    case 20:
      n = 8;
      break;
    case 27:
      n = 9;
      break;
    default:
      FatalMessage("error in PreassureLT::AddToLoadVectorFaceSolid\n");
  }
  const bool tetra = elem.GiveElemType() == Tetrahedra;
  const int32_t* nodes = tetra ? TetraFaces[l.FaceNumber] : HexaFaces[l.FaceNumber];
  const ReaVec3 x1 = Position(*elem.Nodes[nodes[0] - 1]);
  ReaVec3 normal = VectorProd(Position(*elem.Nodes[nodes[1] - 1]) - x1, Position(*elem.Nodes[nodes[2] - 1]) - x1);
  normal /= normal.Norm();
  Matriu R;
  CalcNormalAxes(normal, R);
  const ReaVec3 outward = Outward(elem, nodes, n, normal);
  ReaVec3 points[9];
  for (int32_t i = 0; i < n; ++i) {
    const Node& x = *elem.Nodes[nodes[i] - 1];
    points[i] = ReaVec3(R(1, 1) * x[0] + R(2, 1) * x[1] + R(3, 1) * x[2],
                        R(1, 2) * x[0] + R(2, 2) * x[1] + R(3, 2) * x[2], 0.0);
  }
  ReaVec r(3);
  if (tetra && n == 3 && !UsesPoints(l.Kind)) {
    r = 0.0;
    AddLoad(l, elem, x1, outward, r, R, R);
    for (int32_t i = 0; i < 3; ++i)
      forces.Add(nodes[i] - 1, r, TwiceArea(points) / 6.0);
    return;
  }
  const int32_t type = tetra ? Triangle : Quadrilateral;
  const int32_t count = tetra ? 3 : (n == 4 ? 4 : 9);
  double N[9];
  for (int32_t g = 1; g <= count; ++g) {
    double xi, eta, zeta;
    const double w = GiveGaussPoint(type, count, g, xi, eta, zeta);
    const double J = FaceShape(n, points, xi, eta, N);
    r = 0.0;
    AddLoad(l, elem, Interpolate(elem, N, nodes, n), outward, r, R, R);
    for (int32_t i = 0; i < n; ++i)
      forces.Add(nodes[i] - 1, r, w * J * N[i]);
  }
}

}  // namespace

void AddLoad(const PreassureLT& l, const Elem& elem, const ReaVec3& x, const ReaVec3& n, ReaVec& r, const Matriu& A,
             const Matriu& B)
{
  const double f = l.Factor;
  const int32_t len = r.Length();
  switch (l.Kind) {
    case PreassureLT::Local:
      r += (len != 6 ? A * l.Values : B * l.Values) * f;
      return;
    case PreassureLT::Global:
    case PreassureLT::Face:
      for (int32_t i = 0; i < len; ++i)
        r[i] += f * l.Values[i];
      return;
    case PreassureLT::GlobalProjected: {
      const ReaVec3 v(l.Values[0], l.Values[1], l.Values[2]);
      const double length = v.Norm();
      const double p = length >= Tiny ? std::fabs(ReaVec3::Dot(Normal(A), v)) / length : 1.0;
      for (int32_t i = 0; i < len; ++i)
        r[i] += p * f * l.Values[i];
      return;
    }
    case PreassureLT::Hydrostatic: {
      const ReaVec3& g = l.Gravity;
      int32_t axis = 0;
      if (std::fabs(g[0]) < Tiny && std::fabs(g[1]) < Tiny)
        axis = 2;
      else if (std::fabs(g[0]) < Tiny && std::fabs(g[2]) < Tiny)
        axis = 1;
      else if (std::fabs(g[1]) < Tiny && std::fabs(g[2]) < Tiny)
        axis = 0;
      else
        FatalMessage(
            "error: hydrodinamic load can only be used when gravity vector is parallel to either the global X axe, "
            "the global Y axe or the global Z axe\n");
      ReaVec3 z0(0.0, 0.0, 0.0);
      z0[axis] = l.Values[0];
      const double d = ReaVec3::Dot(x - z0, g);
      if (d < 0.0) {
        r = 0.0;
        return;
      }
      for (int32_t i = 0; i < 3; ++i)
        r[i] -= d * (l.Values[1] * f) * n[i];
      return;
    }
    case PreassureLT::TriangularGlobal:
    case PreassureLT::TriangularFace: {
      const ReaVec3 P1(l.Values[6], l.Values[7], l.Values[8]), P2(l.Values[9], l.Values[10], l.Values[11]);
      const ReaVec3 D = P2 - P1;
      const double D2 = D.SquaredNorm();
      if (std::sqrt(D2) < Tiny)
        FatalMessage("error: When applying a triangular load, the two defining points must be different. Element: ",
                     elem.Number, "\n");
      const double t = ReaVec3::Dot(x - P1, D) / D2;
      if (t < 0.0 || t > 1.0) {
        r = 0.0;
        return;
      }
      for (int32_t i = 0; i < 3; ++i)
        r[i] += ((1.0 - t) * l.Values[i] + t * l.Values[i + 3]) * f;
      return;
    }
    default:
      FatalMessage("error in PreassureLT::AddLoad\n");
  }
}

double GiveLocalStrength(int c, double t, double L, double q)
{
  const double a = t * L;
  switch (c) {
    case 1:
    case 4:
      return (L - 2.0 * a) * q / 2.0;
    case 2:
      return -(L - 2.0 * a) * q / 2.0;
    case 3:
      return (L * L - 6.0 * a * L + 6.0 * a * a) * q / 12.0;
    default:
      FatalMessage("error in GiveLocalStrength\n");
  }
}

double GiveLocalDisplacement(int c, double t, double L, double q, double k, double e)
{
  const double a = t * L;
  switch (c) {
    case 1:
      // Axial: q a (L - a) / (2 E A), dimensionally a length.
      return q * a * (L - a) / (2.0 * e);
    case 2:
      return q * a * a * (L - a) * (L - a) / (24.0 * k);
    case 3:
      return 0.0;
    default:
      FatalMessage("error in GiveLocalDisplacement\n");
  }
}

void AddToLoadVectorBeam(const LoadType& load, const Elem& elem, ReaVec& rhs, Assambler& assambler, const Matriu& T)
{
  double F1[6], F2[6], g[6];
  if (!BeamLoadEnds(load, elem, T, F1, F2))
    return;
  ReaVec force(assambler.GiveNodeWidth());
  for (int end = 0; end < 2; ++end) {
    Turn(T, end == 0 ? F1 : F2, load.Factor, g);
    for (int32_t k = 0; k < force.Length(); ++k)
      force[k] = g[k];
    assambler.AddNodeLoad(*elem.Nodes[end], force, rhs, &elem, 1, 0);
  }
}

void AddToBeamStrengths(const LoadType& load, const Elem& elem, double* f1, double* f2, const Matriu& M)
{
  std::fill_n(f1, 6, 0.0);
  std::fill_n(f2, 6, 0.0);
  double F1[6], F2[6];
  if (!BeamLoadEnds(load, elem, M, F1, F2))
    return;
  Turn(M, F1, -load.Factor, f1);
  Turn(M, F2, -load.Factor, f2);
}

void AddBeamLoadsEndForces(const LoadType* loads, const Elem& elem, const Matriu& M, double* f1, double* f2, int32_t n)
{
  double sum[2][6] = {};
  for (const LoadType* l = loads; l; l = l->Next) {
    double f[2][6];
    AddToBeamStrengths(*l, elem, f[0], f[1], M);
    for (int end = 0; end < 2; ++end)
      for (int k = 0; k < 6; ++k)
        sum[end][k] += f[end][k];
  }
  double* const ends[2] = {f1, f2};
  for (int end = 0; end < 2; ++end) {
    // Back to local axes: Mt times the global sum.
    double local[6] = {};
    for (int32_t i = 1; i <= 6; ++i)
      for (int32_t k = 1; k <= 6; ++k)
        local[i - 1] += M(k, i) * sum[end][k - 1];
    for (int32_t k = 0; k < std::min<int32_t>(n, 6); ++k)
      ends[end][k] += local[k];
  }
}

void GiveBeamDisplacement(const LoadType& load, const Elem& elem, double EIy, double EIz, double EA, const Matriu& M,
                          int n, double* rows, int32_t width, int rotate)
{
  if (load.GiveTemperature())
    return;
  const LocalBeamLoad b(load, elem, M);
  if (!b.any)
    return;
  for (int j = 0; j < n; ++j) {
    const double t = static_cast<double>(j) / (n - 1);
    double d[3] = {GiveLocalDisplacement(1, t, b.L, b.q[0], EIz, EA), GiveLocalDisplacement(2, t, b.L, b.q[1], EIz, EA),
                   GiveLocalDisplacement(2, t, b.L, b.q[2], EIy, EA)};
    double* row = rows + static_cast<std::ptrdiff_t>(j) * width;
    for (int32_t i = 0; i < 3; ++i) {
      const double v = rotate ? M(i + 1, 1) * d[0] + M(i + 1, 2) * d[1] + M(i + 1, 3) * d[2] : d[i];
      row[i] += b.l.Factor * v;
    }
  }
}

void GiveBeamStrength(const LoadType& load, const Elem& elem, const Matriu& M, int n, double* rows, int32_t width)
{
  if (const TemperatureLT* t = load.GiveTemperature()) {
    const double N = GiveTemperatureAxialForce(*t, elem);
    for (int j = 0; j < n; ++j)
      rows[static_cast<std::ptrdiff_t>(j) * width] -= N * load.Factor;
    return;
  }
  const LocalBeamLoad b(load, elem, M);
  if (!b.any)
    return;
  for (int j = 0; j < n; ++j) {
    const double t = static_cast<double>(j) / (n - 1);
    const double s[6] = {GiveLocalStrength(1, t, b.L, b.q[0]), GiveLocalStrength(2, t, b.L, b.q[1]),
                         GiveLocalStrength(2, t, b.L, b.q[2]), -GiveLocalStrength(4, t, b.L, b.q[3]),
                         GiveLocalStrength(3, t, b.L, b.q[2]), GiveLocalStrength(3, t, b.L, b.q[1])};
    double* row = rows + static_cast<std::ptrdiff_t>(j) * width;
    for (int32_t i = 0; i < std::min<int32_t>(width, 6); ++i)
      row[i] += b.l.Factor * s[i];
  }
}

void AddToLoadVectorTriangle(const LoadType& load, const Elem& elem, ReaVec& rhs, Assambler& assambler, const Matriu& A,
                             const Matriu& B)
{
  AddToLoadVectorFace(Pressure(load, "triangles"), elem, rhs, assambler, A, B, nullptr);
}

void AddToLoadVectorQuad(const LoadType& load, const Elem& elem, ReaVec& rhs, Assambler& assambler, const Matriu& A,
                         const Matriu& B, double* centre)
{
  AddToLoadVectorFace(Pressure(load, "quadrilaterals"), elem, rhs, assambler, A, B, centre);
}

void AddCentreShare(const LoadType& load, const Elem& elem, const Matriu& A, const Matriu& B, double* centre)
{
  const PreassureLT& l = Pressure(load, "quadrilaterals");
  const int32_t nnode = elem.GiveNnode();
  if (l.FaceNumber >= 0 || nnode != 8)
    return;
  IntegrateSurface(l, elem, A, B, [&](int32_t i, const ReaVec& r, double s) {
    if (i == nnode)
      AddShare(centre, r, s);
  });
}

void AddToLoadVectorSolid(const LoadType& load, const Elem& elem, ReaVec& rhs, Assambler& assambler)
{
  if (const TemperatureLT* t = load.GiveTemperature()) {
    AddTemperatureLoadSolid(*t, elem, rhs, assambler);
    return;
  }
  const PreassureLT& l = Pressure(load, "solids");
  NodeForces forces(elem, rhs, assambler, assambler.GiveNodeWidth());
  if (l.FaceNumber >= 0) {
    AddToLoadVectorFaceSolid(l, elem, forces);
    return;
  }
  Matriu I(Matriu::Identity(3));
  const ReaVec3 none(0.0, 0.0, 0.0);
  ReaVec r(3);
  const int32_t type = elem.GiveElemType();
  const int32_t nnode = elem.GiveNnode();
  if (type == Tetrahedra && nnode == 4) {
    const ReaVec3 x1 = Position(*elem.Nodes[0]);
    const double J = ReaVec3::Dot(Position(*elem.Nodes[1]) - x1,
                                  VectorProd(Position(*elem.Nodes[2]) - x1, Position(*elem.Nodes[3]) - x1));
    r = 0.0;
    AddLoad(l, elem, x1, none, r, I, I);
    for (int32_t i = 0; i < 4; ++i)
      forces.Add(i, r, J / 24.0);
    return;
  }
  const int32_t count = type == Tetrahedra ? 4 : elem.GiveNumGauss();
  double N[27];
  for (int32_t g = 1; g <= count; ++g) {
    double xi, eta, zeta;
    const double w = GiveGaussPoint(type, count, g, xi, eta, zeta);
    const double J = type == Tetrahedra ? CalcJTetra10(elem, xi, eta, zeta) : CalcJHexa(elem, nnode, xi, eta, zeta);
    for (int32_t i = 1; i <= nnode; ++i)
      N[i - 1] = ShapeSolid(nnode, i, xi, eta, zeta);
    r = 0.0;
    AddLoad(l, elem, Interpolate(elem, N, nullptr, nnode), none, r, I, I);
    for (int32_t i = 0; i < nnode; ++i)
      forces.Add(i, r, w * J * N[i]);
  }
}

}  // namespace strakon
