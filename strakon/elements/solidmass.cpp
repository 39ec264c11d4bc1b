#include "strakon/elements/solidmass.h"

#include <vector>

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/gauss.h"
#include "strakon/elements/jacobian.h"
#include "strakon/elements/massmatrix.h"
#include "strakon/elements/shape.h"
#include "strakon/elements/solidstiffness.h"
#include "strakon/model/elem.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

constexpr double Tiny = 1e-15;
constexpr int MaxSolidNodes = 27;
constexpr int MaxSolidPoints = 27;

// Orbits of the 14-point rule in volume coordinates: four points (a, a, a,
// 1 - 3a) for each of the first two, six points (a, a, 1/2 - a, 1/2 - a)
// for the third.
constexpr double TetraOrbitA[3] = {0.0927352503108912264, 0.3108859192633006097, 0.0455037041256496494};
constexpr double TetraOrbitW[3] = {0.01224884051939365826, 0.01878132095300264180, 0.00709100346284691};
constexpr int TetraEdgePairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

// The points of a solid layout with its shape functions there, formed once
// per mesh. Hexahedra take their stiffness rule (numGauss points: 2 x 2 x 2
// for 8 nodes, 3 x 3 x 3 for 20 and 27), which integrates N_i N_j exactly
// on parallelepipeds. The stiffness rules of tetrahedra are of degree 1 (4
// nodes) and 2 (10 nodes): the mass takes the 4-point rule of degree 2 and
// the 14-point rule of degree 5, exact for N_i N_j of degree 2 and 4 on
// straight tetrahedra (with the 4 points the 10-node mass would have rank 4
// of 10).
struct SolidRule {
  int n = 0, points = 0;
  double xi[MaxSolidPoints] = {}, eta[MaxSolidPoints] = {}, zeta[MaxSolidPoints] = {}, w[MaxSolidPoints] = {};
  double N[MaxSolidPoints][MaxSolidNodes] = {};  // [point][node]

  SolidRule(int32_t elemType, int nnode, int numGauss) : n(nnode)
  {
    const bool tetra = elemType == Tetrahedra;
    points = tetra ? (n == 4 ? 4 : Tetra10MassPoints) : numGauss;
    for (int g = 0; g < points; ++g) {
      if (tetra && n == 10)
        w[g] = GiveTetra10MassPoint(g, xi[g], eta[g], zeta[g]);
      else
        w[g] = GiveGaussPoint(elemType, points, g + 1, xi[g], eta[g], zeta[g]);
      for (int i = 0; i < n; ++i)
        N[g][i] = ShapeSolid(n, i + 1, xi[g], eta[g], zeta[g]);
    }
  }
};

// det J at point g: constant 6V on the 4-node tetrahedron.
double PointJacobian(const Elem& e, const SolidRule& r, int g, double sixV)
{
  if (r.n == 4)
    return sixV;
  if (r.n == 10)
    return CalcJTetra10(e, r.xi[g], r.eta[g], r.zeta[g]);
  return CalcJHexa(e, r.n, r.xi[g], r.eta[g], r.zeta[g]);
}

// c(i, j) = rho sum over the points of w det J N_i N_j.
void SolidCoefficients(const Elem& e, const SolidRule& r, double rho, std::vector<double>& c, const MassTargets& t)
{
  const int n = r.n;
  double sixV = 0.0;
  if (n == 4) {
    double b[4], cc[4], d[4];
    sixV = CalcTetra4Coefficients(e, b, cc, d);
  }
  c.assign(static_cast<std::size_t>(n * n), 0.0);
  for (int g = 0; g < r.points; ++g) {
    const double det = PointJacobian(e, r, g, sixV);
    if (!(det >= Tiny))
      FatalMessage("error: element ", e.Number, " has jacobian 0\n");
    const double f = rho * r.w[g] * det;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        c[static_cast<std::size_t>(i * n + j)] += f * r.N[g][i] * r.N[g][j];
  }
  ScaleForLumping(c, t);
}

}  // namespace

double GiveTetra10MassPoint(int g, double& xi, double& eta, double& zeta)
{
  double l[4];
  double w;
  if (g < 8) {
    const int orbit = g / 4;
    const double a = TetraOrbitA[orbit];
    for (double& v : l)
      v = a;
    l[g % 4] = 1.0 - 3.0 * a;
    w = TetraOrbitW[orbit];
  } else {
    const double a = TetraOrbitA[2];
    for (double& v : l)
      v = a;
    for (int k : TetraEdgePairs[g - 8])
      l[k] = 0.5 - a;
    w = TetraOrbitW[2];
  }
  xi = l[1];
  eta = l[2];
  zeta = l[3];
  return w;
}

void FillSolidMass(Project& p, int meshIndex, Assambler& a, const MassTargets& t)
{
  const Mesh& mesh = *p.Meshes[meshIndex];
  const SolidRule rule(mesh.ElemType, mesh.Nnode, mesh.NumGauss);
  const int n = rule.n;
  std::vector<double> c;
  Matriu block(3, 3);
  int32_t cursor = 0;
  while (const Elem* e = mesh.GiveElems().Next(cursor)) {
    SolidCoefficients(*e, rule, GiveExistingMaterial(*e, p.Materials).GiveDensity(), c, t);
    // Blocks c(i, j) I of every pair i <= j, lower node number first.
    for (int i = 0; i < n; ++i) {
      for (int j = i; j < n; ++j) {
        block = 0.0;
        block(1, 1) = block(2, 2) = block(3, 3) = c[static_cast<std::size_t>(i * n + j)];
        const Node* A = e->Nodes[i];
        const Node* B = e->Nodes[j];
        if (B->Number < A->Number)
          std::swap(A, B);
        a.AddNodeMassBlock(*A, *B, e, block, t);
      }
    }
  }
}

}  // namespace strakon
