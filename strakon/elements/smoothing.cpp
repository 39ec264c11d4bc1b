#include "strakon/elements/smoothing.h"

#include <algorithm>
#include <vector>

#include "strakon/base/voidplex.h"
#include "strakon/elements/gauss.h"
#include "strakon/elements/shape.h"
#include "strakon/elements/solidstrengths.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

void CalcGaussToNodesSolid(Matriu& M, Matriu& LU, int32_t n)
{
  M.Resize(n, n);
  for (int32_t i = 1; i <= n; ++i) {
    double xi, eta, zeta;
    GiveGaussPoint(n == 4 ? Tetrahedra : Hexahedra, n, i, xi, eta, zeta);
    for (int32_t j = 1; j <= n; ++j) {
      if (n == 4)
        M(i, j) = j == 1 ? 1.0 - xi - eta - zeta : (j == 2 ? xi : (j == 3 ? eta : zeta));
      else
        M(i, j) = n == 8 ? ShapeHexa8(j, xi, eta, zeta) : ShapeHexa27(j, xi, eta, zeta);
    }
  }
  LU = M.CroutDecomposition();
}

namespace {

void CalcTriangleMatrix(Matriu& M, Matriu& LU, const double (&rows)[3][3])
{
  M.Resize(3, 3);
  for (int32_t i = 1; i <= 3; ++i) {
    for (int32_t j = 1; j <= 3; ++j)
      M(i, j) = rows[i - 1][j - 1];
  }
  LU = M.CroutDecomposition();
}

}  // namespace

void CalcGaussToNodesTriangle(Matriu& M, Matriu& LU)
{
  CalcTriangleMatrix(M, LU, {{0.5, 0.5, 0.0}, {0.0, 0.5, 0.5}, {0.5, 0.0, 0.5}});
}

void CalcInteriorToNodesTriangle(Matriu& M, Matriu& LU)
{
  CalcTriangleMatrix(M, LU, {{0.6, 0.2, 0.2}, {0.2, 0.6, 0.2}, {0.2, 0.2, 0.6}});
}

void CalcGaussToNodesQuad(Matriu& M, Matriu& LU, int32_t n)
{
  M.Resize(n, n);
  for (int32_t i = 1; i <= n; ++i) {
    double xi, eta, zeta;
    GiveGaussPoint(Quadrilateral, n, i, xi, eta, zeta);
    for (int32_t j = 1; j <= n; ++j)
      M(i, j) = n == 4 ? ShapeQuad4(j, xi, eta) : ShapeQuad9(j, xi, eta);
  }
  LU = M.CroutDecomposition();
}

void SmoothSolids(const Mesh& mesh, const ReaVec& strengths, ReaVec& nodal, int32_t nodeCount, int32_t points)
{
  std::vector<int32_t> count(static_cast<std::size_t>(nodeCount) + 1, 0);
  std::fill_n(nodal.Data(), 6 * nodeCount, 0.0);
  Matriu M, LU;
  if (points > 1)
    CalcGaussToNodesSolid(M, LU, points);
  ReaVec values(points);
  const int32_t lowest = mesh.GiveElems().Lowest();
  const auto slot = [&](const Node& n) { return nodal.Data() + static_cast<std::ptrdiff_t>(n.Number - 1) * 6; };
  int32_t cursor = 0;
  while (const Elem* e = static_cast<const Elem*>(mesh.GiveElems().Next(cursor))) {
    const double* s = &strengths[(e->Number - lowest) * SolidValues * points];
    for (int32_t c = 0; c < 6; ++c) {
      if (points > 1) {
        for (int32_t g = 0; g < points; ++g)
          values[g] = s[g * SolidValues + c];
        SolveCrout(LU, values);
      }
      for (int32_t k = 0; k < e->GiveNnode(); ++k) {
        double* v = slot(*e->Nodes[k]);
        if (points == 1)
          v[c] += s[c];
        else if (k < points)
          v[c] += values[k];
        else
          v[c] = 0.0;
      }
    }
    for (const Node* n : e->Nodes)
      ++count[static_cast<std::size_t>(n->Number)];
  }
  for (int32_t n = 1; n <= nodeCount; ++n) {
    if (count[static_cast<std::size_t>(n)] > 0)
      for (int32_t c = 0; c < 6; ++c)
        nodal[(n - 1) * 6 + c] /= count[static_cast<std::size_t>(n)];
  }
  if (points != 4)
    return;
  // Mid-side nodes of 10-noded tetrahedra: the mean over their elements of
  // the mean of the two corners.
  static constexpr int32_t corners[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  std::fill(count.begin(), count.end(), 0);
  cursor = 0;
  while (const Elem* e = static_cast<const Elem*>(mesh.GiveElems().Next(cursor))) {
    for (int32_t k = 4; k < e->GiveNnode(); ++k) {
      double* v = slot(*e->Nodes[k]);
      const double* a = slot(*e->Nodes[corners[k - 4][0]]);
      const double* b = slot(*e->Nodes[corners[k - 4][1]]);
      if (count[static_cast<std::size_t>(e->Nodes[k]->Number)]++ == 0)
        std::fill_n(v, 6, 0.0);
      for (int32_t c = 0; c < 6; ++c)
        v[c] += 0.5 * (a[c] + b[c]);
    }
  }
  for (int32_t n = 1; n <= nodeCount; ++n) {
    if (count[static_cast<std::size_t>(n)] > 1)
      for (int32_t c = 0; c < 6; ++c)
        nodal[(n - 1) * 6 + c] /= count[static_cast<std::size_t>(n)];
  }
}

}  // namespace strakon
