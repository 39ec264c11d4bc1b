#include "strakon/elements/massmatrix.h"

#include <cmath>
#include <vector>

#include "strakon/base/messages.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/shape.h"
#include "strakon/model/elem.h"
#include "strakon/model/masses.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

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

void TriangleShape(int nodes, double xi, double eta, double* N)
{
  const double L1 = 1.0 - xi - eta;
  if (nodes == 3) {
    N[0] = L1;
    N[1] = xi;
    N[2] = eta;
    return;
  }
  N[0] = L1 * (2.0 * L1 - 1.0);
  N[1] = xi * (2.0 * xi - 1.0);
  N[2] = eta * (2.0 * eta - 1.0);
  N[3] = 4.0 * xi * L1;
  N[4] = 4.0 * xi * eta;
  N[5] = 4.0 * eta * L1;
}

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

// Lumping sums absolute values: quadratic functions give negative corner
// terms, so the coefficients are scaled to keep the consistent total.
// Jacobian of a 6-node triangle at (xi, eta): the length of dx/dxi x
// dx/deta, which a curved side makes vary over the element.
double Jacobian6(const Elem& e, double xi, double eta)
{
  ReaVec3 d[2] = {ReaVec3(0.0, 0.0, 0.0), ReaVec3(0.0, 0.0, 0.0)};
  for (int dir = 1; dir <= 2; ++dir)
    for (int k = 1; k <= 6; ++k) {
      const double s = ShapeTriangle6Deriv(k, xi, eta, dir);
      const Node& x = *e.Nodes[k - 1];
      d[dir - 1] = d[dir - 1] + ReaVec3(s * x[0], s * x[1], s * x[2]);
    }
  const ReaVec3 n = VectorProd(d[0], d[1]);
  return std::sqrt(ReaVec3::Dot(n, n));
}

void ScaleForLumping(std::vector<double>& c, const MassTargets& t)
{
  if (t.mass)
    return;
  double sum = 0.0, absSum = 0.0;
  for (double v : c) {
    sum += v;
    absSum += std::fabs(v);
  }
  if (absSum > 0.0)
    for (double& v : c)
      v *= sum / absSum;
}

// Adds c(a, b) R turned by T for every pair a <= b of the nodes, lower
// node number first; the drilling entry of grouped diagonal blocks is
// 0.2 of the other diagonal entries.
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
        block(6, 6) = 0.2 * s;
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

double TwiceArea(const Elem& e)
{
  const ReaVec3 u = static_cast<const ReaVec3&>(*e.Nodes[1]) - static_cast<const ReaVec3&>(*e.Nodes[0]);
  const ReaVec3 v = static_cast<const ReaVec3&>(*e.Nodes[2]) - static_cast<const ReaVec3&>(*e.Nodes[0]);
  const double x = u[1] * v[2] - u[2] * v[1];
  const double y = u[2] * v[0] - u[0] * v[2];
  const double z = u[0] * v[1] - u[1] * v[0];
  return std::sqrt(x * x + y * y + z * z);
}

void AddEdgeMass(Assambler& a, const MassTargets& t, const Elem& e, const ElementMass& m)
{
  const int corners = 3;
  const int k = m.Face;
  if (k < 1 || k > corners)
    FatalMessage("error: edge mass on element ", e.Number, " names edge ", k, ", which the element does not have\n");
  const int quadratic = e.GiveNnode() == 6;
  const int n = quadratic ? 3 : 2;
  Node* nodes[3];
  const int next = k % corners + 1;
  nodes[0] = e.Nodes[k - 1];
  if (quadratic) {
    nodes[1] = e.Nodes[k + 2];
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

void AddTripleProduct(Matriu& C, const Matriu& A, const Matriu& B, const Matriu& D)
{
  const int32_t n = A.Rows();
  for (int32_t i = 1; i <= C.Rows(); ++i) {
    for (int32_t j = 1; j <= C.Cols(); ++j) {
      double s = 0.0;
      for (int32_t k = 1; k <= n; ++k) {
        double bd = 0.0;
        for (int32_t l = 1; l <= B.Cols(); ++l)
          bd += B(k, l) * D(l, j);
        s += A(k, i) * bd;
      }
      C(i, j) += s;
    }
  }
}

namespace {

// c(i, j) = sum over the six points of w detJ N_i N_j of a 6-node triangle.
void CurvedCoefficients(const Elem& e, std::vector<double>& c, const MassTargets& t)
{
  c.assign(36, 0.0);
  double N[6];
  for (const TrianglePoint& g : Quadratic6) {
    const double det = Jacobian6(e, g.xi, g.eta);
    if (!(det >= 1e-15))
      FatalMessage("error: element ", e.Number, " has jacobian 0\n");
    TriangleShape(6, g.xi, g.eta, N);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j)
        c[static_cast<std::size_t>(i * 6 + j)] += g.w * det * N[i] * N[j];
  }
  ScaleForLumping(c, t);
}

}  // namespace

void FillMassMatrix(Project& p, Assambler& a, const MassTargets& t)
{
  const int32_t w = p.DofsPerNode;
  Matriu m(w, w);
  for (const auto& [number, mass] : p.NodalMasses) {
    m = 0.0;
    for (int32_t d = 1; d <= w; ++d)
      m(d, d) = mass.Values[static_cast<std::size_t>(d - 1)];
    a.AddNodeMass(*p.GiveNode(number), m, t);
  }
  for (int i = 0; i < p.NumMeshes; ++i) {
    const Mesh& mesh = *p.Meshes[i];
    // A mesh left out of the stiffness carries no mass either.
    if (mesh.Noop == 1)
      continue;
    switch (mesh.ElemType) {
      case Linear:
        FillBeamMass(p, i, a, t);
        break;
      case Triangle:
        FillShellMass(p, i, a, t);
        break;
      case Quadrilateral:
      case Tetrahedra:
        WarningStream() << "warning: the " << ElemTypeName(mesh.ElemType) << " elements of mesh " << i + 1
                        << " carry no mass: only point masses on their nodes count\n";
        TheMessages().FlushWarning();
        break;
      default:
        FatalMessage("error: elemtype unknown\n");
    }
  }
}

void FillBeamMass(Project& p, int meshIndex, Assambler& a, const MassTargets& t)
{
  Matriu M11, M12, M22, T(6, 6), R11(6, 6), R12(6, 6), R22(6, 6);
  VoidPlex& elems = p.Meshes[meshIndex]->GiveElems();
  int32_t cursor = 0;
  while (const Elem* e = static_cast<const Elem*>(elems.Next(cursor))) {
    const double L2 = SquaredDistance(*e->Nodes[0], *e->Nodes[1]);
    const Material& material = GiveExistingMaterial(*e, p.Materials);
    double added[4] = {};
    bool hasAdded = false;
    const auto found = p.ElementMasses.find(e->Number);
    if (found != p.ElementMasses.end())
      for (const ElementMass& m : found->second)
        if (m.Type == BeamMass) {
          hasAdded = true;
          for (int k = 0; k < 4; ++k)
            added[k] += m.Values[static_cast<std::size_t>(k)];
        }
    material.GiveAnyBeamMassProps(e->Number, M11, M12, M22, L2, p.ProblemType, hasAdded ? added : nullptr,
                                  p.MatrixStorage);
    CalcTransfMatrixBeam(*e, T, &material, p.ProblemType);
    const Matriu Tt = T.TransposeCopy();
    for (auto [local, global] : {std::pair{&M11, &R11}, std::pair{&M12, &R12}, std::pair{&M22, &R22}}) {
      *global = 0.0;
      AddTripleProduct(*global, Tt, *local, Tt);
    }
    a.AddBeamMassBlocks(*e, R11, R12, R22, t);
  }
}

void FillShellMass(Project& p, int meshIndex, Assambler& a, const MassTargets& t)
{
  const Mesh& mesh = *p.Meshes[meshIndex];
  const int n = mesh.Nnode == 6 ? 6 : 3;
  const TrianglePoint* rule = n == 6 ? Quadratic6 : Linear3;
  // Coefficients of the unit triangle (twice its area is 1).
  std::vector<double> unit(static_cast<std::size_t>(n * n), 0.0), c;
  double N[6];
  for (int g = 0; g < n; ++g) {
    TriangleShape(n, rule[g].xi, rule[g].eta, N);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        unit[static_cast<std::size_t>(i * n + j)] += rule[g].w * N[i] * N[j];
  }
  ScaleForLumping(unit, t);

  Matriu R(6, 6), A3(3, 3), T(6, 6);
  int32_t cursor = 0;
  while (const Elem* e = static_cast<const Elem*>(mesh.GiveElems().Next(cursor))) {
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
    if (n == 3) {
      const double det = TwiceArea(*e);
      if (det < 1e-15)
        FatalMessage("error: element ", e->Number, " has jacobian 0\n");
      c = unit;
      for (double& v : c)
        v *= det;
    } else {
      CurvedCoefficients(*e, c, t);
    }
    AddPairs(a, t, *e, e->Nodes.data(), n, c, R, T, true);
    for (const ElementMass* m : edges)
      AddEdgeMass(a, t, *e, *m);
  }
}

}  // namespace strakon
