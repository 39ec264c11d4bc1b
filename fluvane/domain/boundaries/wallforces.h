#pragma once

#include "fluvane/domain/model/bodyreaction.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/bitvec.h"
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

// What the nodal wall loads of the bodies read and write beside the
// viscous traction: the bodies, the domain's numbering index, the density,
// pressure and k, the momentum step's wall-friction coefficient, the
// corner nodes and the recorded reactions; they leave the traction in
// traction[0..2], rho p at the wall in pressure and its hydrostatic part in
// hydrostatic. The run state gives the pressure origin and the wall-law
// switches. Nothing is owned.
struct WallForcesView {
  WallShearView shear;
  int nodeCount;
  const Plex<BodyMesh>& bodies;
  int domainNumber;
  bool moving;         // the mesh deforms: velocities relative to the bodies
  bool transpiration;  // the hydrostatic part above the origin only
  const ReaVec& density;
  const ReaVec& kinematicPressure;  // p
  const ReaVec& k;
  const ReaVec& wallCoefficient;  // f
  const ReaVec* wallShear[3];     // the laws' shear read off the wall (0 elsewhere)
  const BitVec& corners;
  const BodyReaction& reactions;
  ReaVec* traction[3];  // written
  ReaVec& pressure;     // written: rho p (0 at corners)
  ReaVec& hydrostatic;  // written
  RunState& run;
};
// The domain's view.
WallForcesView WallForcesOf(FluidDomain& d);

// Whether a body's wall shear comes from the recorded reactions: they are
// recorded at each of its nodes (numbered in domain k) and its shear is not
// the wall law's.
bool TakesReaction(const BodyReaction& reactions, const BodyMesh& body, int k, const RunState& run);
// The wall loads per body: the pressure rho p (each body from the plain
// pressure, so that a node shared by two carries it once) and the shear,
// the wall law's -rho f (u - u_wall), else -rho t with t
// the viscous traction, else the reaction's; corners carry no pressure.
void CalcNodalForces(const WallForcesView& v);
// The traction rho r_i / A_i of the reaction r at the nodes of the bodies
// that take it, A_i the node's share of their area.
void CalcReactionShear(const WallForcesView& v);

}  // namespace fluvane
