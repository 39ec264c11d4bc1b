// Projection tool: any text is read as a mesh and as a force file, and the
// mesh's nodes are projected onto its own elements; every input ends in
// results or in the tool's message, never in a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/catchfatal.h"
#include "strakon/base/messages.h"
#include "strakon/base/octtree.h"
#include "strakon/base/timetable.h"
#include "strakon/tools/projection.h"
#include "strakon/tools/tmesh.h"

namespace {

void Project(strakon::TMesh& mesh, const std::string& text)
{
  mesh.RemoveUnusedNodes();
  const int32_t n = mesh.Nodes.Highest();
  if (n == 0 || mesh.Elems.Highest() == 0 || (mesh.TElemType != 1 && mesh.TElemType != 2))
    return;
  std::vector<double> f(3 * static_cast<std::size_t>(n), 0.0), F(3 * static_cast<std::size_t>(n), 0.0);
  std::istringstream forces(text);
  strakon::ReadFluvaneForces(forces, f.data(), f.data() + n, f.data() + 2 * n, n);
  double box[6] = {1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
  int32_t cursor = 0;
  while (auto* node = static_cast<strakon::TNode*>(mesh.Nodes.Next(cursor))) {
    for (int a = 0; a < 3; ++a) {
      box[2 * a] = std::min(box[2 * a], (*node)[a]);
      box[2 * a + 1] = std::max(box[2 * a + 1], (*node)[a]);
    }
  }
  strakon::OctTree tree(box[0], box[1], box[2], box[3], box[4], box[5], nullptr);
  mesh.FillOctTree(tree);
  mesh.InterpolateForces(tree, f.data(), f.data() + n, f.data() + 2 * n, F.data(), F.data() + n, F.data() + 2 * n);
  std::ostringstream os;
  mesh.WriteForceLoads(os, F.data(), F.data() + n, F.data() + 2 * n);
  mesh.Write(os, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static std::FILE* sink = std::fopen("/dev/null", "w");
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  strakon::TheMessages().SetErrorFile(sink);
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A root timer per input: closing it resets the table after a failure.
  strakon::TimeTable root;
  root.Start("strakon_projection_fuzz");
  fuzzing::CatchFatal([&] {
    strakon::TMesh mesh(25, 25, 0, 0, 0);
    std::istringstream is(text);
    mesh.Read(is, 1);
    Project(mesh, text);
  });
  root.Stop();
  strakon::TheMessages().Error();
  return 0;
}
