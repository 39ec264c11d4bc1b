#pragma once

#include "fluvane/domain/equations/nodalsystem.h"
#include "ground/base/bitvec.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

// What the temperature step reads beside its nodal system: the gradient
// matrices and each symmetry node's direction for the rows of a zero
// normal gradient, the prescribed and symmetry nodes, and for a solid's
// conduction the conductivity component of each Laplacian. Nothing is
// owned.
struct TemperatureView {
  NodalSystemView nodal;
  const SparseMatrix* gradient[3];  // D_x, D_y, D_z
  const Plex<ReaVec>& directions;   // the direction of each symmetry node
  const BitVec& fixed;              // prescribed temperature
  const BitVec& symmetry;           // zero gradient along the direction
  const ReaVec* conductivity[6];    // k_xx, k_xy, k_yy, k_xz, k_yz, k_zz
};

// The conditions of nodes 1..n: a prescribed node's row the identity with
// b its temperature T; another symmetry node's row the directional
// derivative n . grad T = 0.
void ImposeTemperatureConditions(const TemperatureView& v, const ReaVec& T, int n);
// The solid's conduction system of the nodal assembly:
//   A = c M/(theta dt) + sum_ij K(k_ij) + M_L diag(r)
//   b = c M T^n/(theta dt) + M q
// with c the heat capacity rho_s c_p, q the source, r its reaction and
// K(k_ij) the directional matrix L_ij in flux form (AddTensorDiffusion).
void BuildConductionSystem(const TemperatureView& v, const ReaVec& previous, const ReaVec& capacity,
                           const ReaVec& source, const ReaVec& reaction);

}  // namespace fluvane
