#include "fluvane/domain/model/domain.h"

namespace fluvane {

Domain::Domain(Plex<Node>* geometryNodes) : GeometryNodes(geometryNodes) {}

Domain::~Domain() = default;

}  // namespace fluvane
