// Beam stiffness: the 12 x 12 Euler-Bernoulli matrix of a straight
// prismatic beam in its local axes (EA/L axial, GJ/L torsion, 12EI/L^3,
// 6EI/L^2, 4EI/L and 2EI/L in bending about each principal axis; Przemieniecki,
// 1968), as three 6 x 6 node blocks rotated by the element axes,
// K = T K_local T^T. For P-delta the consistent geometric stiffness of the
// axial force P is added in each bending plane,
//
//   K_G = P [6/(5L), 1/10; 1/10, 2L/15] on the node blocks, coupling -P L/30,
//
// and a first-node diagonal below the tolerance ends the run as a loss of
// stability. P is the mean of the axial end forces, the constant part of a
// linearly varying force N(x), which is what int N N'^T N' dx keeps of it in
// the constant-force matrix.
#include "strakon/elements/beamstiffness.h"

#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/massmatrix.h"
#include "strakon/model/elem.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

// Coefficients of the consistent geometric stiffness of a beam under axial
// force P (Przemieniecki, 1968): 6/5 P/L, P/10, 2/15 P L and P L/30. The 6/5
// is 12 x 0.1 as it rounds, one unit in the last place above 1.2; it is kept
// so that buckling and P-delta results keep their bits.
constexpr double kSixFifths = 1.2000000000000002;
constexpr double kTenth = 0.1;
constexpr double kTwoFifteenths = 0.13333333333333333;
constexpr double kThirtieth = 0.03333333333333333;

}  // namespace

void AddBeamGeometricStiffness(int32_t e, int32_t n, double L, const ReaVec& R, Matriu& K11, Matriu& K12, Matriu& K22)
{
  // P = (N2 - N1) / 2, tension positive: end 1 stores compression positive,
  // end 2 tension positive. Without span loads N2 = -N1 exactly, so P = -N1.
  const double P = 0.5 * (R[(2 * e + 1) * n] - R[2 * e * n]);
  const double s = kSixFifths * P / L;
  const double t = kTenth * P;
  const double u = kTwoFifteenths * P * L;
  const double w = kThirtieth * P * L;

  // Bending in the plane of deflection v and rotation r; c is the sign of
  // the couplings: + in the local x-y plane (v, theta z), - in the local x-z
  // plane (w, theta y).
  auto plane = [&](int32_t v, int32_t r, double c) {
    K11(v, v) += s;
    K11(v, r) += c * t;
    K11(r, v) += c * t;
    K11(r, r) += u;
    K12(v, v) -= s;
    K12(v, r) += c * t;
    K12(r, v) -= c * t;
    K12(r, r) -= w;
    K22(v, v) += s;
    K22(v, r) -= c * t;
    K22(r, v) -= c * t;
    K22(r, r) += u;
  };
  plane(2, 6, 1.0);
  plane(3, 5, -1.0);
}

void FormBeamBlocks(const Material& material, int32_t number, double L2, int32_t problemType, const ReaVec* endForces,
                    int32_t e, int32_t n, Matriu& K11, Matriu& K12, Matriu& K22)
{
  material.GiveAnyBeamPropsByMode(number, K11, K12, K22, L2, problemType, 11);
  if (!endForces)
    return;
  double tolerance = 0.0;
  for (int32_t i = 1; i <= 6; ++i)
    tolerance += K11(i, i);
  tolerance *= 1e-15 * 0.3333333333333333;
  AddBeamGeometricStiffness(e, n, std::sqrt(L2), *endForces, K11, K12, K22);
  for (int32_t i = 1; i <= 6; ++i) {
    if (K11(i, i) < tolerance)
      FatalMessage("Error when applying P-Delta method. Element ", number,
                   " is not stable due to excessive compression.\n");
  }
}

void RotateBeamBlock(const Matriu& T, Matriu& K)
{
  double tk[6][6];
  for (int32_t i = 1; i <= 6; ++i) {
    for (int32_t j = 1; j <= 6; ++j) {
      double sum = 0.0;
      for (int32_t m = 1; m <= 6; ++m)
        sum += T(i, m) * K(m, j);
      tk[i - 1][j - 1] = sum;
    }
  }
  for (int32_t i = 1; i <= 6; ++i) {
    for (int32_t j = 1; j <= 6; ++j) {
      double sum = 0.0;
      for (int32_t m = 1; m <= 6; ++m)
        sum += tk[i - 1][m - 1] * T(j, m);
      K(i, j) = sum;
    }
  }
}

void FillStiffnessBeams(Project& project, int meshIndex, Assambler& assambler, LinearSolver& solver,
                        const ReaVec* endForces)
{
  ForEachBeamBlocks(project, meshIndex, endForces, [&](const Elem& e, int32_t, BeamBlocks& b) {
    if (assambler.BeamEndsInBeamRotules(e))
      b.K11(4, 4) *= 1.0001;
    RotateBeamBlock(b.T, b.K11);
    RotateBeamBlock(b.T, b.K12);
    RotateBeamBlock(b.T, b.K22);
    assambler.AddBeamBlocks(e, solver, b.K11, b.K12, b.K22);
  });
}

void ForEachBeamBlocks(Project& project, int meshIndex, const ReaVec* endForces,
                       const std::function<void(const Elem&, int32_t, BeamBlocks&)>& f)
{
  ElemList& elems = project.Meshes[meshIndex]->GiveElems();
  const int32_t lowest = elems.Lowest();
  BeamBlocks b;
  for (int32_t i = lowest; i <= elems.Highest(); ++i) {
    const Elem* e = elems.Get(i);
    if (!e)
      continue;
    const double L2 = SquaredDistance(*e->Nodes[0], *e->Nodes[1]);
    const Material& m = GiveExistingMaterial(*e, project.Materials);
    const int32_t index = e->Number - lowest;
    FormBeamBlocks(m, e->Number, L2, project.ProblemType, endForces, index, project.DofsPerNode, b.K11, b.K12, b.K22);
    CalcTransfMatrixBeam(*e, b.T, &m, project.ProblemType);
    f(*e, index, b);
  }
}

}  // namespace strakon
