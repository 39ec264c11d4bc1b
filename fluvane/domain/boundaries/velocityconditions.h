#pragma once

#include "fluvane/domain/model/fluiddomain.h"
#include "ground/base/bitvec.h"
#include "ground/base/intvec.h"
#include "ground/base/owningplex.h"
#include "ground/base/reavec.h"

namespace fluvane {

// What the reconciliation of the velocity conditions met at one node reads
// and writes: the prescribed components with their values and start-of-step
// copies, the normal-velocity nodes with their normals and normal speeds,
// the direction nodes with their directions, the nodes whose u is a
// function, and the global numbers that the report names. Nothing is owned.
struct VelocityConditionsView {
  int nodeCount;
  ReaVec* velocity[3];                 // u, v, w
  ReaVec* previous[3];                 // u^n, v^n, w^n
  BitVec* fixed[3];                    // prescribed components
  BitVec& normalNodes;                 // u . n = v_n
  BitVec& lineNodes;                   // u along the direction d
  const Plex<ReaVec>& normals;         // n
  const Plex<double>& normalVelocity;  // v_n
  const Plex<ReaVec>& lines;           // d
  const BitVec& functionX;             // u given by a function
  const IntVec& localToGlobal;         // for the report
};
// The domain's view.
VelocityConditionsView VelocityConditionsOf(FluidDomain& d);

// Per node the first case that applies to its conditions (a full velocity
// overrides a normal or a direction, a direction and two components give
// the third, ...); the free components then take the remaining direction
// d (u = (u . d) d) or normal (u + (v_n - u . n) n). Conflicts are warned
// with their nodes' global numbers.
void CheckVelocityConditions(const VelocityConditionsView& v);

}  // namespace fluvane
