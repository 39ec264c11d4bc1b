/*
 * Ties a domain to a borrowed node container that its destructor leaves undeleted.
 */
#include "fluvane/domain/domain.h"

namespace fluvane {

Domain::Domain(Plex<Node>* geometryNodes) : GeometryNodes(geometryNodes) {}

Domain::~Domain() = default;

}  // namespace fluvane
