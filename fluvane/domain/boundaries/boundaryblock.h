#pragma once

#include "fluvane/domain/model/fluiddomain.h"
#include "ground/base/bitvec.h"
#include "ground/base/owningplex.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"

namespace fluvane {

// What the conditions of the bodies read and write: the bodies with their
// wall types and motion, the index of the domain's numbering in a node,
// whether pressure and velocity are solved, the normals, and the
// conditions: an outflow's prescribed pressure, a wall's normal velocity
// and the velocity of a body that carries the fluid with it. Nothing is
// owned.
struct BodyConditionsView {
  const Plex<BodyMesh>& bodies;
  int domainNumber;
  bool pressure, velocity;  // solved
  const Plex<ReaVec>& normals;
  BitVec& fixedPressure;
  OwningPlex<double>& normalVelocity;
  BitVec& normalNodes;
  ReaVec* values[6];  // u, v, w and their start-of-step copies
  BitVec* fixed[3];   // prescribed u, v, w
};
// The domain's view.
BodyConditionsView BodyConditionsOf(FluidDomain& d);

// Per body node, with the body's velocity w = t + r x (x - c) (translation
// t, rotation r about the centre c): an outflow prescribes the pressure; a
// wall gives the normal velocity w . n where none is given; a body with a
// fixed velocity prescribes u = w.
void SetBodyConditions(const BodyConditionsView& v);

}  // namespace fluvane
