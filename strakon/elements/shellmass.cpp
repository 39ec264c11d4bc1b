#include "strakon/elements/shellmass.h"

#include <cmath>
#include <memory>
#include <vector>

#include "strakon/base/messages.h"
#include "strakon/base/reavec3.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/gauss.h"
#include "strakon/elements/massmatrix.h"
#include "strakon/elements/shape.h"
#include "strakon/elements/shelldirectors.h"
#include "strakon/elements/shellkernel.h"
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
  double centre[MaxFaceNodes] = {};  // N_9 of the 9-noded element, for the 8-noded one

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
      if (!IsTriangle(n))
        centre[g] = ShapeFace(9, 9, xi, eta);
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

// The drilling entry of a grouped diagonal block (local axes): a share of
// the other diagonal entries.
void SetDrillingEntry(Matriu& block)
{
  double s = 0.0;
  for (int32_t k = 1; k <= 5; ++k)
    s += block(k, k);
  block(6, 6) = DrillingShare * s;
}

// Adds the block of every pair i <= j of the nodes (local axes) turned by
// T, lower node number first: fill(i, j, swapped, block) gives the block of
// nodes i and j, or of j and i when their numbers swap them. With drilling,
// the drilling entry of grouped diagonal blocks as SetDrillingEntry gives
// it.
template <class Fill>
void AddPairs(Assambler& a, const MassTargets& t, const Elem& e, Node* const* nodes, int n, Fill&& fill,
              const Matriu& T, bool drilling)
{
  const Matriu Tt = T.TransposeCopy();
  Matriu block(6, 6), turned(6, 6);
  for (int i = 0; i < n; ++i) {
    for (int j = i; j < n; ++j) {
      const bool swap = nodes[j]->Number < nodes[i]->Number;
      const int first = swap ? j : i, second = swap ? i : j;
      fill(i, j, swap, block);
      if (i == j && drilling && a.IsDrillingGrouped(e, *nodes[i]))
        SetDrillingEntry(block);
      turned = 0.0;
      AddTripleProduct(turned, Tt, block, Tt);
      a.AddNodeMassBlock(*nodes[first], *nodes[second], &e, turned, t);
    }
  }
}

// Adds c(i, j) R turned by T for every pair i <= j of the nodes.
void AddScalarPairs(Assambler& a, const MassTargets& t, const Elem& e, Node* const* nodes, int n,
                    const std::vector<double>& c, const Matriu& R, const Matriu& T, bool drilling)
{
  AddPairs(
      a, t, e, nodes, n,
      [&](int i, int j, bool, Matriu& block) {
        block = R;
        block *= c[static_cast<std::size_t>(i * n + j)];
      },
      T, drilling);
}

// The mass of the 8-noded element through its condensed centre (Guyan
// 1965): the 9-noded element's mass on the fields N_a I + N_9 S_a of its
// nodes, S_a the centre's static shape (ShellKernel::CentreShape),
//   M_ab = sum_g w det J (N_a I + N_9 S_a)^T R (N_b I + N_9 S_b),
// in the element's axes (S_a turned there: T^T S_a T). Lumped targets take
// the 9-noded element's rule: each node's absolute row sums, scaled so
// that the element keeps its total, its area times R (ScaleForLumping),
// over the degrees of one kind, as S_a couples translations and rotations;
// the translations alike in every direction, as R has them.
class CondensedMass {
 public:
  static constexpr int Nodes = 8;

  void Add(Assambler& a, const MassTargets& t, const Elem& e, const FaceRule& r, const ShellKernel& k, const Matriu& R,
           const Matriu& T)
  {
    Form(e, r, k, R, T);
    if (t.mass) {
      for (int i = 0; i < Nodes; ++i)
        if (a.IsDrillingGrouped(e, *e.Nodes[i]))
          SetDrillingEntry(Block(i, i));
      AddPairs(
          a, t, e, e.Nodes.data(), Nodes,
          [&](int i, int j, bool swap, Matriu& block) { block = swap ? Block(j, i) : Block(i, j); }, T, false);
      return;
    }
    Lump();
    AddPairs(
        a, t, e, e.Nodes.data(), Nodes,
        [&](int i, int j, bool, Matriu& block) {
          block = 0.0;
          if (i == j)
            for (int32_t d = 1; d <= 5; ++d)
              block(d, d) = lumped_[i][d - 1];
        },
        T, true);
  }

 private:
  Matriu& Block(int i, int j) { return blocks_[static_cast<std::size_t>(i * Nodes + j)]; }

  void Form(const Elem& e, const FaceRule& r, const ShellKernel& k, const Matriu& R, const Matriu& T)
  {
    // S^_a = T^T S_a T.
    for (int a = 0; a < Nodes; ++a) {
      const double(*S)[6] = k.CentreShape(a + 1);
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
          double sum = 0.0;
          for (int c = 0; c < 6; ++c)
            for (int d = 0; d < 6; ++d)
              sum += T(c + 1, i + 1) * S[c][d] * T(d + 1, j + 1);
          local_[a][i][j] = sum;
        }
    }
    for (Matriu& b : blocks_)
      b = 0.0;
    std::fill_n(total_, 6, 0.0);
    double phi[Nodes][6][6], Rphi[6][6];
    for (int g = 0; g < r.points; ++g) {
      const double det = SurfaceJacobian(e, r, g);
      if (!(det >= Tiny))
        FatalMessage("error: element ", e.Number, " has jacobian 0\n");
      for (int d = 0; d < 6; ++d)
        total_[d] += r.w[g] * det * R(d + 1, d + 1);
      for (int a = 0; a < Nodes; ++a)
        for (int i = 0; i < 6; ++i)
          for (int j = 0; j < 6; ++j)
            phi[a][i][j] = (i == j ? r.N[g][a] : 0.0) + r.centre[g] * local_[a][i][j];
      for (int b = 0; b < Nodes; ++b) {
        for (int i = 0; i < 6; ++i)
          for (int j = 0; j < 6; ++j) {
            double sum = 0.0;
            for (int c = 0; c < 6; ++c)
              sum += R(i + 1, c + 1) * phi[b][c][j];
            Rphi[i][j] = r.w[g] * det * sum;
          }
        for (int a = 0; a < Nodes; ++a) {
          Matriu& block = Block(a, b);
          for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
              double sum = 0.0;
              for (int c = 0; c < 6; ++c)
                sum += phi[a][c][i] * Rphi[c][j];
              block(i + 1, j + 1) += sum;
            }
        }
      }
    }
  }

  // The lumped translations (alike in the three directions) and the two
  // bending rotations of every node in the element's axes.
  void Lump()
  {
    double rows[Nodes][5] = {}, sums[5] = {};
    for (int a = 0; a < Nodes; ++a) {
      for (int b = 0; b < Nodes; ++b) {
        const Matriu& block = Block(a, b);
        for (int32_t d = 1; d <= 5; ++d) {
          const int32_t first = d <= 3 ? 1 : 4;
          for (int32_t c = first; c < first + 3; ++c)
            rows[a][d <= 3 ? 0 : d - 1] += std::fabs(block(d, c));
        }
      }
      for (int d : {0, 3, 4})
        sums[d] += rows[a][d];
    }
    for (int a = 0; a < Nodes; ++a) {
      const double translation = sums[0] > 0.0 ? rows[a][0] / sums[0] * total_[0] : 0.0;
      for (int d = 0; d < 3; ++d)
        lumped_[a][d] = translation;
      for (int d : {3, 4})
        lumped_[a][d] = sums[d] > 0.0 ? rows[a][d] / sums[d] * total_[d] : 0.0;
    }
  }

  std::vector<Matriu> blocks_ = std::vector<Matriu>(Nodes * Nodes, Matriu(6, 6));
  double local_[Nodes][6][6] = {};
  double total_[6] = {};
  double lumped_[Nodes][5] = {};
};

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
  AddScalarPairs(a, t, e, nodes, n, c, E, side, false);
}

}  // namespace

void FillShellMass(Project& p, int meshIndex, Assambler& a, const MassTargets& t)
{
  const Mesh& mesh = *p.Meshes[meshIndex];
  const FaceRule rule(mesh.Nnode, mesh.NumGauss);
  std::vector<double> c;
  Matriu R(6, 6), A3(3, 3), T(6, 6);
  // The 8-noded element's condensed centre.
  ShellKernel kernel(p.ProblemType, mesh.Nnode, mesh.NumGauss, 0);
  const bool condensed = mesh.ElemType == Quadrilateral && kernel.Condensed();
  std::unique_ptr<ShellDirectors> directors;
  std::unique_ptr<CondensedMass> centre;
  if (condensed) {
    directors = std::make_unique<ShellDirectors>(p, meshIndex, a);
    centre = std::make_unique<CondensedMass>();
  }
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
    if (condensed) {
      kernel.Form(*e, material, directors->Of(*e));
      centre->Add(a, t, *e, rule, kernel, R, T);
    } else {
      FaceCoefficients(*e, rule, c, t);
      AddScalarPairs(a, t, *e, e->Nodes.data(), rule.n, c, R, T, true);
    }
    for (const ElementMass* m : edges)
      AddEdgeMass(a, t, *e, *m);
  }
}

}  // namespace strakon
