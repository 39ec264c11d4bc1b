/*
 * Adds the mass matrix of line or face elements, the integral of shape function a times shape
 * function b, to a sparse matrix. Two-node lines and three-node triangles have closed formulas;
 * the general routine sums over Gauss points in the element's own axes. The three routines only
 * add, so the caller decides when the matrix starts from zero. Argument k picks the node numbering
 * that gives the rows.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "fluvane/assembly/elementkernel.h"
#include "fluvane/mesh/mesh.h"
#include "ground/linalg/matrix.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

namespace {

// Row index of node i of an element in numbering k.
int Row(const Elem& e, int i, int k)
{
  return e.GiveNodeNumber(i, k) - 1;
}

double Side(const Elem& e, int a, int b, int c)
{
  return e.Coordinate(b, c) - e.Coordinate(a, c);
}

// Adds diagonal on (a, a) and offDiagonal on (a, b), a != b, for the n
// nodes of an element.
void AddUniform(SparseMatrix& m, const Elem& e, int n, int k, double diagonal, double offDiagonal)
{
  for (int a = 1; a <= n; ++a)
    for (int b = 1; b <= n; ++b)
      m.AddEntry(Row(e, a, k), Row(e, b, k), a == b ? diagonal : offDiagonal);
}

}  // namespace

void Mesh::AssembleBoundaryMassTriangle(SparseMatrix& m, int k) const
{
  int cursor = 0;
  while (const Elem* e = elements_.Next(cursor)) {
    const double s[2][3] = {{Side(*e, 1, 3, 1), Side(*e, 1, 3, 2), Side(*e, 1, 3, 3)},
                            {Side(*e, 1, 2, 1), Side(*e, 1, 2, 2), Side(*e, 1, 2, 3)}};
    // Cross product of sides 1-3 and 1-2. Its length is twice the area; its sign follows the node
    // order and drops out in the root.
    const double n[3] = {s[0][1] * s[1][2] - s[0][2] * s[1][1], s[0][2] * s[1][0] - s[0][0] * s[1][2],
                         s[0][0] * s[1][1] - s[0][1] * s[1][0]};
    const double area = 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // The nine entries sum to the area: 3 area / 6 + 6 area / 12.
    AddUniform(m, *e, 3, k, area / 6.0, area / 12.0);
  }
}

void Mesh::AssembleBoundaryMassLinear(SparseMatrix& m, int k) const
{
  int cursor = 0;
  while (const Elem* e = elements_.Next(cursor)) {
    double squared = 0.0;
    for (int c = 1; c <= 3; ++c)
      squared += Side(*e, 1, 2, c) * Side(*e, 1, 2, c);
    const double length = std::sqrt(squared);
    AddUniform(m, *e, 2, k, length / 3.0, length / 6.0);
  }
}

void Mesh::AssembleBoundaryMassGeneral(SparseMatrix& m, int k) const
{
  GaussElement rule(kind_, 2);
  const int n = rule.Nodes();
  const int s = rule.Dimension();
  Matrix axes(3, 3);
  std::vector<double> local(static_cast<std::size_t>(n * n));
  int cursor = 0;
  while (const Elem* e = elements_.Next(cursor)) {
    e->RotationVector(axes);
    // The first s columns of axes lie along the element, since a face has its normal in column 3.
    // Projecting the nodes on them gives the rule coordinates of its own dimension.
    for (int i = 1; i <= n; ++i)
      for (int c = 1; c <= s; ++c) {
        double y = 0.0;
        for (int r = 1; r <= 3; ++r)
          y += axes(r, c) * e->Coordinate(i, r);
        rule.SetCoordinate(i - 1, c - 1, y);
      }
    // The buffer is reused, so the previous element's sums must go first.
    std::fill(local.begin(), local.end(), 0.0);
    for (int g = 0; g < rule.Points(); ++g) {
      const double dA = rule.Measure(g);
      const double* shape = rule.N(g).Data();
      for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
          local[static_cast<std::size_t>(a * n + b)] += dA * shape[a] * shape[b];
    }
    for (int a = 1; a <= n; ++a)
      for (int b = 1; b <= n; ++b)
        m.AddEntry(Row(*e, a, k), Row(*e, b, k), local[static_cast<std::size_t>((a - 1) * n + b - 1)]);
  }
}

}  // namespace fluvane
