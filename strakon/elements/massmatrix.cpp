// Mass matrices of the model, M = sum_e int rho N^T N dV with the element
// interpolations: beams with the consistent cubic-Hermite matrix (Archer,
// 1963) plus the rotary inertias of the section and of the added masses, or
// half the mass at each end; face elements with rho t on the translations
// and rho t^3 / 12 on the rotations; solids with rho on the three
// translations; point masses at their nodes. In the direct integration the
// blocks also go, times a0 (and a1 alphaM for Rayleigh damping), into the
// effective system matrix. Lumped storage keeps the absolute row sums,
// scaled so that each element keeps its total mass.
#include "strakon/elements/massmatrix.h"

#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/shellmass.h"
#include "strakon/elements/solidmass.h"
#include "strakon/model/elem.h"
#include "strakon/model/masses.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"

namespace strakon {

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
      case Quadrilateral:
        FillShellMass(p, i, a, t);
        break;
      case Tetrahedra:
      case Hexahedra:
        FillSolidMass(p, i, a, t);
        break;
      default:
        FatalMessage("error: elemtype unknown\n");
    }
  }
}

void FillBeamMass(Project& p, int meshIndex, Assambler& a, const MassTargets& t)
{
  Matriu M11, M12, M22, T(6, 6), R11(6, 6), R12(6, 6), R22(6, 6);
  ElemList& elems = p.Meshes[meshIndex]->GiveElems();
  int32_t cursor = 0;
  while (const Elem* e = elems.Next(cursor)) {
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

}  // namespace strakon
