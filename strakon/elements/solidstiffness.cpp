// Solid stiffness of isotropic linear elasticity, K_ab = sum_g w_g |J| B_a^T D B_b
// over the Gauss points of the mesh's rule (Zienkiewicz and Taylor, 2000),
// B_a the 6 x 3 strain-displacement block of node a and D the elasticity
// matrix of E and nu; the 4-noded tetrahedron in closed form with constant
// gradients, K_ab = V B_a^T D B_b.
#include "strakon/elements/solidstiffness.h"

#include <vector>

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/gauss.h"
#include "strakon/elements/jacobian.h"
#include "strakon/model/elem.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

// The node pairs of an element, lower-numbered node first, each with its
// block from block(a, b) (1-based positions).
template <class Block>
void AddNodePairs(const Elem& e, int32_t n, Assambler& assambler, LinearSolver& solver, Matriu& K, Block block)
{
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i; j <= n; ++j) {
      const bool swap = e.Nodes[j - 1]->Number < e.Nodes[i - 1]->Number;
      const int32_t a = swap ? j : i, b = swap ? i : j;
      K = 0.0;
      block(a, b);
      assambler.AddNodeBlock(*e.Nodes[a - 1], *e.Nodes[b - 1], &e, solver, K);
    }
  }
}

}  // namespace

double CalcTetra4Coefficients(const Elem& e, double* b, double* c, double* d)
{
  // Rows of J: the edge vectors from node 1; J^-1 times 6V is the adjugate.
  Matriu J(3, 3);
  const Node& x1 = *e.Nodes[0];
  for (int32_t r = 1; r <= 3; ++r)
    for (int32_t k = 1; k <= 3; ++k)
      J(r, k) = (*e.Nodes[r])[k - 1] - x1[k - 1];
  const double sixV = J.Determinant();
  if (!(sixV >= 1e-15))
    return sixV;
  const Matriu adj(J.Inverse() * sixV);
  for (int32_t i = 0; i < 4; ++i) {
    const double natural[3] = {i == 1 ? 1.0 : (i == 0 ? -1.0 : 0.0), i == 2 ? 1.0 : (i == 0 ? -1.0 : 0.0),
                               i == 3 ? 1.0 : (i == 0 ? -1.0 : 0.0)};
    double* out[3] = {b, c, d};
    for (int32_t k = 1; k <= 3; ++k)
      out[k - 1][i] = adj(k, 1) * natural[0] + adj(k, 2) * natural[1] + adj(k, 3) * natural[2];
  }
  return sixV;
}

void FillStiffnessSolids(Project& project, int meshIndex, int n, int m, Assambler& assambler, LinearSolver& solver)
{
  // CalcBSolid writes only the nonzero entries: the blocks start at zero.
  Matriu zero(6, 3), D(6, 6), K(3, 3), W(6, 3);
  zero = 0.0;
  std::vector<Matriu> B(static_cast<std::size_t>(n * m), zero);
  std::vector<double> weight(static_cast<std::size_t>(m));
  const auto at = [m](int32_t a, int32_t g) { return static_cast<std::size_t>((a - 1) * m + g - 1); };
  int32_t cursor = 0;
  while (const Elem* e = project.Meshes[meshIndex]->GiveElems().Next(cursor)) {
    GiveExistingMaterial(*e, project.Materials).GiveAnySolidProps(e->Number, D);
    for (int32_t g = 1; g <= m; ++g) {
      double xi, eta, zeta, detJ = 0.0;
      const double w = GiveGaussPoint(*e, m, g, xi, eta, zeta);
      CalcBSolidPoint(*e, xi, eta, zeta, &B[at(1, g)], m, detJ);
      weight[static_cast<std::size_t>(g - 1)] = detJ * w;
    }
    AddNodePairs(*e, n, assambler, solver, K, [&](int32_t a, int32_t b) {
      for (int32_t g = 1; g <= m; ++g)
        AddBtDB(K, B[at(a, g)], D, B[at(b, g)], W, weight[static_cast<std::size_t>(g - 1)]);
    });
  }
}

void FillStiffnessTetras4(Project& project, int meshIndex, Assambler& assambler, LinearSolver& solver)
{
  Matriu D(6, 6), K(3, 3), W(6, 3);
  std::vector<Matriu> B(4, Matriu(6, 3));
  int32_t cursor = 0;
  while (const Elem* e = project.Meshes[meshIndex]->GiveElems().Next(cursor)) {
    GiveExistingMaterial(*e, project.Materials).GiveAnySolidProps(e->Number, D);
    double b[4], c[4], d[4];
    const double sixV = CalcTetra4Coefficients(*e, b, c, d);
    if (!(sixV >= 1e-15))
      FatalMessage("error: element ", e->Number, " has jacobian <=0 (", sixV, ")\n");
    for (int32_t a = 1; a <= 4; ++a)
      CalcBTetra4Node(a, b, c, d, sixV, B[static_cast<std::size_t>(a - 1)]);
    AddNodePairs(*e, 4, assambler, solver, K, [&](int32_t a, int32_t bb) {
      AddBtDB(K, B[static_cast<std::size_t>(a - 1)], D, B[static_cast<std::size_t>(bb - 1)], W, sixV / 6.0);
    });
  }
}

void CheckTetras10Jacobians(const Mesh& mesh)
{
  constexpr double a = 0.1381966, b = 0.5854102;
  static constexpr double points[4][3] = {{a, a, a}, {b, a, a}, {a, b, a}, {a, a, b}};
  int32_t cursor = 0;
  while (Elem* e = mesh.GiveElems().Next(cursor)) {
    for (const auto& p : points) {
      double det = CalcJTetra10(*e, p[0], p[1], p[2]);
      if (det >= 1e-15)
        continue;
      CorrectQuadraticTetras(*e);
      det = CalcJTetra10(*e, p[0], p[1], p[2]);
      if (!(det >= 1e-15))
        FatalMessage("error: element ", e->Number, " has jacobian 0 (", det, ")\n");
    }
  }
}

}  // namespace strakon
