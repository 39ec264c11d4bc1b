#include "strakon/elements/shellmass.h"

#include <cmath>
#include <vector>

#include "strakon/base/messages.h"
#include "strakon/base/reavec3.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/gauss.h"
#include "strakon/elements/massmatrix.h"
#include "strakon/elements/shape.h"
#include "strakon/model/elem.h"
#include "strakon/model/masses.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

constexpr double Tiny = 1e-15;
// The drilling entry of a grouped diagonal block, as a share of the sum of
// the other diagonal entries.
constexpr double DrillingShare = 0.2;
constexpr int MaxFaceNodes = 9;

// A rule on the triangle: points (xi, eta) and weights summing to 1/2.
struct TrianglePoint {
  double xi, eta, w;
};

constexpr TrianglePoint Linear3[] = {
    {1.0 / 6.0, 1.0 / 6.0, 1.0 / 6.0}, {2.0 / 3.0, 1.0 / 6.0, 1.0 / 6.0}, {1.0 / 6.0, 2.0 / 3.0, 1.0 / 6.0}};
constexpr TrianglePoint Quadratic6[] = {
    {0.0915762135, 0.0915762135, 0.0549758719}, {0.816847573, 0.0915762135, 0.0549758719},
    {0.0915762135, 0.816847573, 0.0549758719},  {0.4459484909, 0.4459484909, 0.1116907949},
    {0.1081030182, 0.4459484909, 0.1116907949}, {0.4459484909, 0.1081030182, 0.1116907949}};

// Line rules on [-1, 1] with the functions of the side's nodes.
struct LinePoint {
  double xi, w;
};
constexpr LinePoint Line2[] = {{-0.5773502692, 1.0}, {0.5773502692, 1.0}};
constexpr LinePoint Line3[] = {{0.774596697, 0.55555555556}, {0.0, 0.88888888889}, {-0.774596697, 0.55555555556}};

void LineShape(int nodes, double xi, double* N)
{
  if (nodes == 2) {
    N[0] = (1.0 - xi) / 2.0;
    N[1] = (1.0 + xi) / 2.0;
    return;
  }
  // Corner at -1, mid-side node, corner at +1.
  N[0] = xi * (xi - 1.0) / 2.0;
  N[1] = (1.0 - xi) * (1.0 + xi);
  N[2] = xi * (xi + 1.0) / 2.0;
}

bool IsTriangle(int nnode)
{
  return nnode == 3 || nnode == 6;
}

// The points of a face layout with the shape functions and their natural
// derivatives there, formed once per mesh: the triangle rules above and the
// quadrilateral's stiffness rule (numGauss points: 2 x 2 for 4 nodes, 3 x 3
// for 8 and 9), which integrate N_i N_j exactly on straight sides.
struct FaceRule {
  int n = 0, points = 0;
  double w[MaxFaceNodes] = {};
  double N[MaxFaceNodes][MaxFaceNodes] = {};  // [point][node]
  double dN[2][MaxFaceNodes][MaxFaceNodes] = {};

  FaceRule(int nnode, int numGauss) : n(nnode), points(IsTriangle(nnode) ? nnode : numGauss)
  {
    for (int g = 0; g < points; ++g) {
      double xi, eta, zeta;
      if (IsTriangle(n)) {
        const TrianglePoint& q = (n == 6 ? Quadratic6 : Linear3)[g];
        xi = q.xi, eta = q.eta, w[g] = q.w;
      } else {
        w[g] = GiveGaussPoint(Quadrilateral, numGauss, g + 1, xi, eta, zeta);
      }
      for (int i = 0; i < n; ++i) {
        N[g][i] = ShapeFace(n, i + 1, xi, eta);
        if (n == 3)
          continue;  // det J = 2A, constant
        for (int dir = 1; dir <= 2; ++dir)
          dN[dir - 1][g][i] = ShapeFaceDeriv(n, i + 1, xi, eta, dir);
      }
    }
  }
};

double TwiceArea(const Elem& e)
{
  const ReaVec3 u = static_cast<const ReaVec3&>(*e.Nodes[1]) - static_cast<const ReaVec3&>(*e.Nodes[0]);
  const ReaVec3 v = static_cast<const ReaVec3&>(*e.Nodes[2]) - static_cast<const ReaVec3&>(*e.Nodes[0]);
  const ReaVec3 n = VectorProd(u, v);
  return std::sqrt(ReaVec3::Dot(n, n));
}

// det J = |dx/dxi x dx/deta| at point g over the global node points: the
// area that curved or warped sides give.
double SurfaceJacobian(const Elem& e, const FaceRule& r, int g)
{
  ReaVec3 d[2] = {ReaVec3(0.0, 0.0, 0.0), ReaVec3(0.0, 0.0, 0.0)};
  for (int dir = 0; dir < 2; ++dir)
    for (int i = 0; i < r.n; ++i) {
      const double s = r.dN[dir][g][i];
      const Node& x = *e.Nodes[i];
      d[dir] = d[dir] + ReaVec3(s * x[0], s * x[1], s * x[2]);
    }
  const ReaVec3 n = VectorProd(d[0], d[1]);
  return std::sqrt(ReaVec3::Dot(n, n));
}

// c(i, j) = sum over the points of w det J N_i N_j; a 3-node triangle has
// the constant det J = 2A.
void FaceCoefficients(const Elem& e, const FaceRule& r, std::vector<double>& c, const MassTargets& t)
{
  const int n = r.n;
  c.assign(static_cast<std::size_t>(n * n), 0.0);
  for (int g = 0; g < r.points; ++g) {
    const double det = n == 3 ? TwiceArea(e) : SurfaceJacobian(e, r, g);
    if (!(det >= Tiny))
      FatalMessage("error: element ", e.Number, " has jacobian 0\n");
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        c[static_cast<std::size_t>(i * n + j)] += r.w[g] * det * r.N[g][i] * r.N[g][j];
  }
  ScaleForLumping(c, t);
}

// Adds c(a, b) R turned by T for every pair a <= b of the nodes, lower
// node number first; the drilling entry of grouped diagonal blocks is a
// share of the other diagonal entries.
void AddPairs(Assambler& a, const MassTargets& t, const Elem& e, Node* const* nodes, int n,
              const std::vector<double>& c, const Matriu& R, const Matriu& T, bool drilling)
{
  const Matriu Tt = T.TransposeCopy();
  Matriu block(6, 6), turned(6, 6);
  for (int i = 0; i < n; ++i) {
    for (int j = i; j < n; ++j) {
      block = R;
      block *= c[static_cast<std::size_t>(i * n + j)];
      if (i == j && drilling && a.IsDrillingGrouped(e, *nodes[i])) {
        double s = 0.0;
        for (int32_t k = 1; k <= 5; ++k)
          s += block(k, k);
        block(6, 6) = DrillingShare * s;
      }
      turned = 0.0;
      AddTripleProduct(turned, Tt, block, Tt);
      const Node* A = nodes[i];
      const Node* B = nodes[j];
      if (B->Number < A->Number)
        std::swap(A, B);
      a.AddNodeMassBlock(*A, *B, &e, turned, t);
    }
  }
}

// The mass along edge k, from corner k to the next corner, through its
// mid-side node on quadratic layouts.
void AddEdgeMass(Assambler& a, const MassTargets& t, const Elem& e, const ElementMass& m)
{
  const int nnode = e.GiveNnode();
  const int corners = IsTriangle(nnode) ? 3 : 4;
  const int k = m.Face;
  if (k < 1 || k > corners)
    FatalMessage("error: edge mass on element ", e.Number, " names edge ", k, ", which the element does not have\n");
  const bool quadratic = nnode != corners;
  const int n = quadratic ? 3 : 2;
  Node* nodes[3];
  const int next = k % corners + 1;
  nodes[0] = e.Nodes[k - 1];
  if (quadratic) {
    nodes[1] = e.Nodes[corners + k - 1];
    nodes[2] = e.Nodes[next - 1];
  } else {
    nodes[1] = e.Nodes[next - 1];
  }
  const double h = 0.5 * std::sqrt(SquaredDistance(*e.Nodes[k - 1], *e.Nodes[next - 1]));
  std::vector<double> c(static_cast<std::size_t>(n * n), 0.0);
  double N[3];
  const LinePoint* rule = quadratic ? Line3 : Line2;
  for (int g = 0; g < n; ++g) {
    LineShape(n, rule[g].xi, N);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        c[static_cast<std::size_t>(i * n + j)] += h * rule[g].w * N[i] * N[j];
  }
  ScaleForLumping(c, t);
  Matriu E(6, 6);
  E = 0.0;
  E(1, 1) = E(2, 2) = E(3, 3) = m.Values[0];
  for (int32_t d = 4; d <= 6; ++d)
    E(d, d) = m.Values[static_cast<std::size_t>(d - 3)];
  Matriu side(6, 6);
  CalcTransfMatrixSide(e, side, k, next);
  AddPairs(a, t, e, nodes, n, c, E, side, false);
}

}  // namespace

void FillShellMass(Project& p, int meshIndex, Assambler& a, const MassTargets& t)
{
  const Mesh& mesh = *p.Meshes[meshIndex];
  const FaceRule rule(mesh.Nnode, mesh.NumGauss);
  std::vector<double> c;
  Matriu R(6, 6), A3(3, 3), T(6, 6);
  int32_t cursor = 0;
  while (const Elem* e = mesh.GiveElems().Next(cursor)) {
    const Material& material = GiveExistingMaterial(*e, p.Materials);
    CalcTransfMatrixShell(*e, A3, T, &material);
    double surface = 0.0;
    std::vector<const ElementMass*> edges;
    const auto found = p.ElementMasses.find(e->Number);
    if (found != p.ElementMasses.end())
      for (const ElementMass& m : found->second) {
        if (m.Type == FaceShellMass)
          edges.push_back(&m);
        else if (m.Type == SurfaceShellMass)
          surface = m.Mass;
        else
          FatalMessage("An unkonwn type of shell mass has been asigned");
      }
    R = 0.0;
    material.GiveAnyShellMassProps(e->Number, surface, R);
    FaceCoefficients(*e, rule, c, t);
    AddPairs(a, t, *e, e->Nodes.data(), rule.n, c, R, T, true);
    for (const ElementMass* m : edges)
      AddEdgeMass(a, t, *e, *m);
  }
}

}  // namespace strakon
