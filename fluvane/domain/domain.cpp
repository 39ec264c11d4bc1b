#include "fluvane/domain/domain.h"

namespace fluvane {

Domain::Domain(Plex<Node>* geometryNodes) : GeometryNodes(geometryNodes) {}

Domain::~Domain()
{
  int cursor = 0;
  while (Mesh* mesh = Meshes.Next(cursor))
    delete mesh;
}

}  // namespace fluvane
