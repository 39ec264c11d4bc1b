#pragma once

#include "fluvane/domain/equations/nodalsystem.h"
#include "ground/base/reavec.h"

namespace fluvane {

// The solid's Phi system of the nodal assembly, with F1 scaled in place to
// F1/(theta dt):
//   A = F1/(theta dt) M + sum_ij F2_ij L_ij + M_L diag(F3)
//   b = F1/(theta dt) M phi^n + M F4
void BuildPhiDiffusionSystem(const NodalSystemView& v, const ReaVec& previous, ReaVec& f1, const ReaVec* const (&f2)[6],
                             const ReaVec& f3, const ReaVec& f4);

}  // namespace fluvane
