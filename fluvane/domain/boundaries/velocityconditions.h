#pragma once

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/linalg/solver.h"
#include "ground/base/bitvec.h"
#include "ground/base/intvec.h"
#include "ground/base/owningplex.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

// What the reconciliation of the velocity conditions met at one node reads
// and writes: the prescribed components with their values and start-of-step
// copies, the normal-velocity nodes with their normals and normal speeds,
// the direction nodes with their directions, the nodes whose u is a
// function, and the global numbers that the report names. The momentum and
// pressure steps read the same conditions through it. Nothing is owned.
struct VelocityConditionsView {
  int nodeCount;
  bool normalOrLine;                   // any normal or direction condition
  ReaVec* velocity[3];                 // u, v, w
  ReaVec* previous[3];                 // u^n, v^n, w^n
  BitVec* fixed[3];                    // prescribed components
  BitVec& normalNodes;                 // u . n = v_n
  BitVec& lineNodes;                   // u along the direction d
  const Plex<ReaVec>& normals;         // n
  const Plex<double>& normalVelocity;  // v_n
  const Plex<ReaVec>& lines;           // d
  const Plex<ReaVec>& wallVelocity;    // u_w of a moving wall
  const BitVec& functionX;             // u given by a function
  const IntVec& localToGlobal;         // for the report
};
// The domain's view.
VelocityConditionsView VelocityConditionsOf(FluidDomain& d);

// The velocity u of a line node along its unit direction d relative to
// the wall, u = u_w + ((u - u_w) . d) d, with u_w the moving wall's
// velocity at the node; without one the line runs through the origin,
// u = (u . d) d.
void KeepOnLine(const Plex<ReaVec>& wallVelocity, int node, const double (&d)[3], double (&u)[3]);

// Per node the first case that applies to its conditions (a full velocity
// overrides a normal or a direction, a direction and two components give
// the third, ...); the free components then take the remaining direction
// d (u = u_w + ((u - u_w) . d) d) or normal (u + (v_n - u . n) n). Conflicts are warned
// with their nodes' global numbers.
void CheckVelocityConditions(const VelocityConditionsView& v);

// What the smoothing of the initial velocity reads and writes: the
// velocity, its prescribed components, the normal-velocity and direction
// nodes, the Laplacian with the system matrix and the solver it is solved
// in, and a work vector for the right-hand side. Nothing is owned.
struct SmoothFieldView {
  int nodeCount;
  ReaVec* velocity[3];        // u, v, w
  const BitVec* fixed[3];     // prescribed components
  const BitVec& normalNodes;  // u . n = v_n
  const BitVec& lineNodes;    // u along a direction
  const SparseMatrix& laplacian;
  SystemSparseMatrix* system;  // written
  Solver* solver;
  ReaVec& rhs;  // written
};
// The domain's view.
SmoothFieldView SmoothFieldOf(FluidDomain& d);

// Each velocity component harmonic, L u = 0, at its free nodes; held where
// it is prescribed, where a normal or direction condition holds and at the
// far nodes.
void SmoothVelocity(const SmoothFieldView& v, const BitVec& far);

}  // namespace fluvane
