#include "strakon/elements/gausstonodes.h"

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/base/reavec.h"

namespace strakon {

namespace {

// Crout factors of the matrix whose row i holds the linear shape functions
// of the corners at Gauss point i of the three-point triangle rule.
const Matriu& TriangleGaussToNodes()
{
  static const Matriu lu = [] {
    Matriu m(3, 3);
    const double rows[3][3] = {{0.5, 0.5, 0.0}, {0.0, 0.5, 0.5}, {0.5, 0.0, 0.5}};
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j)
        m(i, j) = rows[i - 1][j - 1];
    }
    return Matriu(m.CroutDecomposition());
  }();
  return lu;
}

}  // namespace

void ConvertFromGaussToNodalValues(int32_t nGauss, int32_t nNodes, const double* gaussValues, double* nodalValues)
{
  if (nGauss == 1) {
    for (int32_t k = 0; k < nNodes; ++k)
      nodalValues[k] = gaussValues[0];
    return;
  }
  if (nGauss != nNodes)
    FatalMessage("error in ConvertFromGaussToNodalValues -1-\n");
  if (nGauss != 3)
    FatalMessage("error in ConvertFromGaussToNodalValues\n");
  ReaVec values(3);
  for (int k = 0; k < 3; ++k)
    values[k] = gaussValues[k];
  SolveCrout(TriangleGaussToNodes(), values);
  for (int k = 0; k < 3; ++k)
    nodalValues[k] = values[k];
}

}  // namespace strakon
