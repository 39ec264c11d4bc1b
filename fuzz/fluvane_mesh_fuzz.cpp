// Reads any text as a node list followed by an element set, then writes the
// set and builds its node graph and boundary.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fluvane/mesh/mesh.h"
#include "fluvane/mesh/meshfile.h"
#include "fluvane/mesh/nodegraph.h"
#include "fluvane/mesh/openedges.h"
#include "fuzz/catchfatal.h"
#include "ground/base/error.h"

namespace {

// Reads nodes and elements from one stream, so the element set starts where the node list stopped,
// then runs the mesh through output and graph building. Nodes owns the node objects and deletes
// them on scope exit, also after a fatal exit.
struct Nodes {
  fluvane::Plex<fluvane::Node> list{100, "All the Nodes"};
  ~Nodes()
  {
    int cursor = 0;
    while (fluvane::Node* node = list.Next(cursor))
      delete node;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fluvane::SetFatalHook(fuzzing::Silent);
  platform::SetFatalAction(platform::FatalAction::Throw);
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  // Declared outside the try so that the mesh, which is built from these nodes, is destroyed
  // before them.
  Nodes nodes;
  try {
    fluvane::ReadNodes(stream, nodes.list, 1.0, 3);
    auto mesh = fluvane::Mesh::ReadMeshFile(1, stream, nodes.list);
    std::ostringstream out;
    mesh->WritePostMesh(out, 1, 1, 1, 1);
    fluvane::CalcNodeElementsOfMesh(nodes.list, *mesh, 0);
    if (mesh->GiveElemType() >= 1 && mesh->GiveElemType() <= 5)
      fluvane::CalcBoundaryEdges(mesh->GiveElements());
    // Type 2 goes through both edge searches, type 5 only through the one above, type 0 through
    // neither.
    if (mesh->GiveElemType() == 2 || mesh->GiveElemType() == 3) {
      std::vector<fluvane::EdgeRecord> edges;
      fluvane::CollectOpenEdges(mesh->GiveElements(), edges);
    }
  } catch (const platform::FatalExit&) {
  }
  return 0;
}
