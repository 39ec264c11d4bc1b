// Writes one small result file (a mesh of two triangles, a scalar and a
// vector result on its nodes) in the three forms into the current directory.
#include <cstdio>

#include "postfile/postinterface.h"

namespace {

using namespace postfile;

struct Node {
  int32_t number;
  double x, y;
};

// Corners of a 2 by 1 rectangle, split by kTriangles along the diagonal from node 1 to node 3.
constexpr Node kNodes[] = {{1, 0, 0}, {2, 2, 0}, {3, 2, 1}, {4, 0, 1}};
constexpr int32_t kTriangles[2][3] = {{1, 2, 3}, {1, 3, 4}};

int WriteDemo(const char* name, int format)
{
  // Statuses are or-ed, so one failure marks the whole run while the remaining calls still go on
  // to the close.
  int status = PostOpenResultFile(name, format);
  // With no mesh file open, the mesh goes into the result file.
  status |= PostBeginMesh("plate", 2, kPostTriangle, 3);
  status |= PostBeginCoordinates();
  for (const Node& node : kNodes)
    status |= PostWriteCoordinates(node.number, node.x, node.y, 0);
  status |= PostEndCoordinates();
  status |= PostBeginElements();
  for (int e = 0; e < 2; ++e)
    status |= PostWriteElement(e + 1, kTriangles[e]);
  status |= PostEndElements();
  status |= PostEndMesh();

  // Temperature rising along x; a shear flow.
  status |= PostBeginResult("Temperature", "Demo", 1, kPostScalar, kPostOnNodes, nullptr, nullptr, 0, nullptr);
  // Gives 20 at x = 0 and 30 at x = 2.
  for (const Node& node : kNodes)
    status |= PostWriteScalar(node.number, 20 + 5 * node.x);
  status |= PostEndResult();
  const char* const components[] = {"Vx", "Vy", "Vz"};
  status |= PostBeginResult("Velocity", "Demo", 1, kPostVector, kPostOnNodes, nullptr, nullptr, 3, components);
  // Node 3 at (2, 1) gets the vector (2, 1, 0).
  for (const Node& node : kNodes)
    status |= PostWriteVector(node.number, 1 + node.y, 0.5 * node.x, 0);
  status |= PostEndResult();
  // The operator | does not short-circuit, so the close runs even after a failure and frees the
  // slot for the next form.
  return status | PostCloseResultFile();
}

}  // namespace

int main()
{
  struct Form {
    const char* file;
    int format;
  };
  constexpr Form kForms[] = {
      {"demo.ascii.res", kPostAscii}, {"demo.zipped.res", kPostAsciiZipped}, {"demo.binary.res", kPostBinary}};
  for (const Form& form : kForms) {
    if (WriteDemo(form.file, form.format) != 0) {
      std::fprintf(stderr, "postfile_demo: writing %s failed\n", form.file);
      return 1;
    }
    std::printf("%s\n", form.file);
  }
  return 0;
}
