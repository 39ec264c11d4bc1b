#pragma once

#include "fluvane/domain/model/fluiddomain.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"
#include "ground/linalg/matrix.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

// What the viscous traction of a wall node and the velocity gradient of a
// node read: the gradient matrices with the inverse nodal volumes, the
// velocity, the kinematic viscosity and the wall normals. Rows of the
// matrices run 0..n-1 for nodes 1..n. Nothing is owned.
struct WallShearView {
  int dimension;                    // 2 or 3
  const SparseMatrix* gradient[3];  // D_x, D_y, D_z
  const ReaVec* velocity[3];        // u, v, w
  const ReaVec& invLumpedMass;      // M_L^-1
  const ReaVec& viscosity;          // nu
  const Plex<ReaVec>& normals;      // the normal of each wall node
};
// The domain's view.
WallShearView WallShearOf(const FluidDomain& d);

struct Traction {
  double x, y, z;
};
// The viscous traction of wall node i, t = nu (grad u + grad u^T) n, the
// derivatives (D_c u)_i / M_L,i; in 2D t_z = 0.
Traction WallTraction(const WallShearView& v, int i);
// The velocity gradient of node i, g_rc = (D_c u_r)_i / M_L,i, of the
// view's dimension.
Matrix VelocityGradientMatrix(const WallShearView& v, int i);

}  // namespace fluvane
