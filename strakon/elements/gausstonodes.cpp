/*
 * Builds the matrices that link nodal values to Gauss point values, and solves them to carry Gauss
 * results to the nodes. The public builders differ only in the shape function they hand to one
 * shared fill routine, which also factorises the matrix. The conversion routine uses the
 * triangle's factors, kept for the whole run.
 */
#include "strakon/elements/gausstonodes.h"

#include "strakon/base/messages.h"
#include "strakon/base/reavec.h"
#include "strakon/elements/gauss.h"
#include "strakon/elements/shape.h"
#include "strakon/model/mesh.h"

namespace strakon {

namespace {

template <class Shape>
void FillGaussToNodes(Matriu& M, Matriu& LU, int32_t elemType, int32_t n, Shape shape)
{
  // The matrix must be square to be factorised, so there are as many nodes as Gauss points.
  M.Resize(n, n);
  for (int32_t i = 1; i <= n; ++i) {
    double xi, eta, zeta;
    GiveGaussPoint(elemType, n, i, xi, eta, zeta);
    for (int32_t j = 1; j <= n; ++j)
      M(i, j) = shape(j, xi, eta, zeta);
  }
  LU = M.CroutDecomposition();
}

// Crout factors of the triangle matrix, built on first use.
const Matriu& TriangleGaussToNodes()
{
  // The lambda runs once, at the first call; later conversions only solve with the stored factors.
  static const Matriu lu = [] {
    Matriu m, f;
    CalcGaussToNodesTriangle(m, f);
    return f;
  }();
  return lu;
}

}  // namespace

void CalcGaussToNodesTriangle(Matriu& M, Matriu& LU)
{
  FillGaussToNodes(M, LU, Triangle, 3, [](int32_t j, double xi, double eta, double) {
    return j == 1 ? 1.0 - xi - eta : (j == 2 ? xi : eta);
  });
}

void CalcGaussToNodesQuad(Matriu& M, Matriu& LU, int32_t n)
{
  // Corner signs in node order; this branch serves n = 4 only, as the table has four rows.
  static constexpr double corners[4][2] = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
  FillGaussToNodes(M, LU, Quadrilateral, n, [n](int32_t j, double xi, double eta, double) {
    if (n == 9)
      return ShapeQuad9(j, xi, eta);
    return (1.0 + corners[j - 1][0] * xi) * (1.0 + corners[j - 1][1] * eta) / 4.0;
  });
}

void CalcGaussToNodesSolid(Matriu& M, Matriu& LU, int32_t n)
{
  FillGaussToNodes(M, LU, n == 4 ? Tetrahedra : Hexahedra, n, [n](int32_t j, double xi, double eta, double zeta) {
    if (n == 4)
      return j == 1 ? 1.0 - xi - eta - zeta : (j == 2 ? xi : (j == 3 ? eta : zeta));
    return n == 8 ? ShapeHexa8(j, xi, eta, zeta) : ShapeHexa27(j, xi, eta, zeta);
  });
}

void CalcInteriorPointsTriangle(Matriu& M)
{
  M.Resize(3, 3);
  for (int32_t i = 1; i <= 3; ++i) {
    // Each row sums to 0.6 + 0.2 + 0.2 = 1, so a constant field is kept.
    for (int32_t j = 1; j <= 3; ++j)
      M(i, j) = i == j ? 0.6 : 0.2;
  }
}

void ConvertFromGaussToNodalValues(int32_t nGauss, int32_t nNodes, const double* gaussValues, double* nodalValues)
{
  if (nGauss == 1) {
    for (int32_t k = 0; k < nNodes; ++k)
      nodalValues[k] = gaussValues[0];
    return;
  }
  // Must follow the single-value case, which allows any number of nodes.
  if (nGauss != nNodes)
    FatalMessage("error in ConvertFromGaussToNodalValues -1-\n");
  if (nGauss != 3)
    FatalMessage("error in ConvertFromGaussToNodalValues\n");
  ReaVec values(3);
  // SolveCrout replaces the right-hand side by the solution, so the caller's constant input is
  // copied first.
  for (int k = 0; k < 3; ++k)
    values[k] = gaussValues[k];
  SolveCrout(TriangleGaussToNodes(), values);
  for (int k = 0; k < 3; ++k)
    nodalValues[k] = values[k];
}

}  // namespace strakon
