#pragma once

#include "fluvane/domain/equations/nodalsystem.h"
#include "fluvane/domain/model/fluidmesh.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"

namespace fluvane {

// What the coefficients of one Phi or species problem read: the fluid sets
// with their coefficient functions (the problem's entry in each set's
// lists), the numbering of the sets' nodes and the nodal volumes' inverse,
// and the solid's tensor size. Nothing is owned.
struct PhiCoefficientView {
  const Plex<FluidMesh>& sets;
  int domainNumber;
  const ReaVec& invLumpedMass;  // M_L^-1
  int index;                    // the problem's index
  bool species;
  bool space3;  // the solid's tensor with its z components
};

// The fluid coefficients F1t, F1c, F2, F3, F4 (and F5 of a species) over
// every set that has them all for the problem: f = M_L^-1 sum_sets F w,
// w the node's share of the set's volume.
void CollectFluidCoefficients(const PhiCoefficientView& v, ReaVec& f1t, ReaVec& f1c, ReaVec& f2, ReaVec& f3, ReaVec& f4,
                              ReaVec& f5);
// The solid coefficients F1, F2xx .. F2zz (the z components in 3D only),
// F3, F4 likewise; a species keeps at each node the last set's value.
void CollectSolidCoefficients(const PhiCoefficientView& v, ReaVec& f1, ReaVec& f2xx, ReaVec& f2xy, ReaVec& f2xz,
                              ReaVec& f2yy, ReaVec& f2yz, ReaVec& f2zz, ReaVec& f3, ReaVec& f4);
// The fluid (solid) functions of one set at its nodes; a missing one is
// fatal.
void BindFluidSetFunctions(const PhiCoefficientView& v, FluidMesh& set, ReaVec& f1t, ReaVec& f1c, ReaVec& f2,
                           ReaVec& f3, ReaVec& f4, ReaVec& f5);
void BindSolidSetFunctions(const PhiCoefficientView& v, FluidMesh& set, ReaVec& f1, ReaVec& f2xx, ReaVec& f2xy,
                           ReaVec& f2xz, ReaVec& f2yy, ReaVec& f2yz, ReaVec& f2zz, ReaVec& f3, ReaVec& f4);

// The solid's Phi system of the nodal assembly, with F1 scaled in place to
// F1/(theta dt):
//   A = F1/(theta dt) M + sum_ij K(F2_ij) + M_L diag(F3)
//   b = F1/(theta dt) M phi^n + M F4
// with K(F2_ij) the directional matrix L_ij in flux form
// (AddTensorDiffusion).
void BuildPhiDiffusionSystem(const NodalSystemView& v, const ReaVec& previous, ReaVec& f1, const ReaVec* const (&f2)[6],
                             const ReaVec& f3, const ReaVec& f4);

}  // namespace fluvane
