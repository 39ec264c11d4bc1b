/*
 * Stores the run state and geometry nodes it is given, owning neither.
 */
#include "fluvane/domain/model/domain.h"

namespace fluvane {

Domain::Domain(Plex<Node>* geometryNodes, RunState& state) : State(state), GeometryNodes(geometryNodes) {}

Domain::~Domain() = default;

}  // namespace fluvane
